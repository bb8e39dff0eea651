// The connection task: find the calibrator on a COM port, identify its
// family, put it into remote mode, read its settings, configure the
// measuring channels, then hand over to the measurement loop. Re-entered by
// itself whenever the link is lost, so the search goes on until a
// calibrator answers. (Connect, Connect_NotFound and Connect_LinkReset are
// declared with the task table.)
#ifndef ORVEL_CALIBRATOR_CONNECTION_H
#define ORVEL_CALIBRATOR_CONNECTION_H

#include <cstdint>

#include "orvel/tdev.h"

namespace orvel {

// The record as no calibrator leaves it: no channel values and no pressure
// (NaN), empty channel statistics, the HART device blocks empty and valid,
// no current-check results. Start-up sets it, and so does every failed
// search or lost link, so that a host never shows a vanished calibrator's
// last values as measurements.
void ResetToNoCalibrator(TDev& dev);

int32_t Connect_2_AllTxRqType();
int32_t Connect_2_AllRxRqType();
int32_t Connect_Found();
int32_t Connect_Found_2();
int32_t Connect_ChannelsFailed();
int32_t Connect_Found_3();

// Whether an identification type code belongs to the family asked for.
bool TypeMatchesFamily(int type);

}  // namespace orvel

#endif
