// The endless measurement loop: pressure, the control exchange (outputs,
// switches, set-point), the measuring channels, and again. Every task ends
// back here. Also the zero adjustment. (Meas, MeasControl_1, Control and
// Zero_Start are declared with the task table.)
#ifndef ORVEL_CALIBRATOR_MEASUREMENT_H
#define ORVEL_CALIBRATOR_MEASUREMENT_H

#include <cstdint>

namespace orvel {

int32_t MeasControl_ExtTulmstate_Orvel_2();
int32_t MeasControl_15();
int32_t MeasControl_2();
int32_t MeasControl_25();
int32_t MeasControl_3();

int32_t Control_1();
int32_t Control_2();
int32_t Control_3();

int32_t Zero_Request();
int32_t Zero_Finish();

// Starts one measurement pass that ends in `ok` or `fail` (the measurement
// pair): how the relay check and the verification drive the loop.
void StartMeasurePass(int32_t (*ok)(), int32_t (*fail)());

}  // namespace orvel

#endif
