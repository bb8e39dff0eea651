/*
 * Builds the training configuration by starting from the family's default bench and putting one
 * transmitter from a fixed table on each of four channels.
 */
#include "sim/training_bench.h"

#include <cstdint>

namespace sim {

namespace {

struct Wired {
    uint32_t id;
    uint8_t units;  // HART unit code of the range
    double upper;   // in `units`
    int output;     // HART output type: 0 0-5 mA, 1 4-20, 3 20-4
    double zero_pct, span_pct;
};

constexpr uint8_t kKpa = 12, kBar = 7, kMpa = 237;

// Zero and span errors add up along the range: the second row is off by -0.08 % at 0 bar and by
// -0.02 % at 6 bar.
constexpr Wired kWired[4] = {
    {100001, kKpa, 600.0, 1, 0.05, 0.0},
    {100002, kBar, 6.0, 1, -0.08, 0.06},
    {100003, kKpa, 250.0, 0, 0.12, -0.04},
    {100004, kMpa, 0.4, 3, 0.0, 0.05},
};

}  // namespace

BenchConfig TrainingBench(Family family) {
    BenchConfig config = family == Family::Orvel ? BenchConfig::Orvel() : BenchConfig::Brask();
    if (family == Family::Brask) config.tulm.link = TulmLink::OwnPort;
    for (size_t c = 0; c < 4; ++c) {
        const Wired& w = kWired[c];
        TransmitterConfig t;
        // Address 0 keeps the loop current following the pressure; any other would park it at 4
        // mA.
        t.polling_address = 0;
        t.device_id = w.id;
        t.units = w.units;
        t.lower_range = 0.0;
        t.upper_range = w.upper;
        t.output_type = w.output;
        t.zero_error_pct = w.zero_pct;
        t.span_error_pct = w.span_pct;
        config.channels[c] = {t};
    }
    return config;
}

}  // namespace sim
