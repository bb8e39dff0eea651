// The connection task: find the calibrator on a COM port, identify its
// family, put it into remote mode, read its settings, configure the
// measuring channels, then hand over to the measurement loop. Re-entered by
// itself whenever the link is lost, so the search goes on until a
// calibrator answers. (Connect, Connect_NotFound and Connect_LinkReset are
// declared with the task table.)
#ifndef ORVEL_CALIBRATOR_CONNECTION_H
#define ORVEL_CALIBRATOR_CONNECTION_H

#include <cstdint>

namespace orvel {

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
