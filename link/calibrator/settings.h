// Settings exchange: the read task (settings, range, identity in three
// requests; at every connection and on the host's request) and the write
// task (one settings text, the set-point, then a read). ReadSettings and
// WriteSettings are declared with the task table.
#ifndef ORVEL_CALIBRATOR_SETTINGS_H
#define ORVEL_CALIBRATOR_SETTINGS_H

#include <cstdint>

namespace orvel {

int32_t ReadSettings_2();
int32_t ReadSettings_3();
int32_t ReadSettings_4();
int32_t WriteSettings_2();
int32_t WriteSettings_3();
int32_t WriteSettings_4();

}  // namespace orvel

#endif
