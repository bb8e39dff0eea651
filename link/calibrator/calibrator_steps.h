// The steps of the calibrator tasks that others start: the first step of
// each task the host can start, and the steps chains continue with (the
// measurement loop, the connection and its reset).
#ifndef ORVEL_CALIBRATOR_STEPS_H
#define ORVEL_CALIBRATOR_STEPS_H

#include <cstdint>

namespace orvel {

int32_t Meas();
int32_t Connect();
int32_t Connect_NotFound();
int32_t Connect_LinkReset();
int32_t MeasControl_1();
int32_t Control();
int32_t ReadSettings();
int32_t WriteSettings();
int32_t SetSensorType();
int32_t Zero_Start();
int32_t VerifyStart();

}  // namespace orvel

#endif
