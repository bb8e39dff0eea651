// The bench that the hosts' `--simulate` puts behind their ports: the same
// equipment for the workstation and for orvelctl, so what a trainee does in
// one can be repeated in the other. Four HART transmitters, each different
// in range, unit or output, so that every path of the set-up, the run and
// the protocol meets a device:
//
//   channel 1  100001  0..600 kPa   4-20 mA   +0.05 % of span at zero
//   channel 2  100002  0..6 bar     4-20 mA   -0.08 % + 0.06 % x load
//   channel 3  100003  0..250 kPa   0-5 mA    +0.12 % - 0.04 % x load
//   channel 4  100004  0..0.4 MPa   20-4 mA   +0.05 % x load (reverse acting)
//
// (load: the pressure as a fraction of the range.) Channels 1 and 2 span the
// same pressures in different units, so they can be verified in one run; the
// others show the set-up's refusal of ranges that differ. A `Brask` bench has
// its external reference module on a port of its own.
#ifndef SIM_TRAINING_BENCH_H
#define SIM_TRAINING_BENCH_H

#include "sim/bench.h"

namespace sim {

BenchConfig TrainingBench(Family family);

}  // namespace sim

#endif
