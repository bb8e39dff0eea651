// The measuring-channel module (address 3): the channel read of every
// measurement pass, the status read of the HART tasks and the sensor-type
// write. Its data is a small memory read and written with open (40), set
// address (41), read (42), write (43) and finish (44). SetSensorType is
// declared with the task table.
#ifndef ORVEL_CALIBRATOR_CHANNEL_MODULE_H
#define ORVEL_CALIBRATOR_CHANNEL_MODULE_H

#include <cstdint>

#include "link/calibrator/channel_convert.h"

namespace orvel {

// Channel read; continuation pair "measuring-channel read".
int32_t Velt_StartRead();
int32_t Velt_Read_1();
int32_t Velt_Read_2();
int32_t Velt_Read_3();
int32_t Velt_Read_4();
int32_t Velt_repErr();
int32_t Velt_DataToDev();
int32_t measChDataToDev();
int32_t relayDataToDev();

// Status read (channels' two status bits); continuation pair
// "measuring-channel error read". Started by the HART tasks.
int32_t Velt_ReadErrorOpenFile();
int32_t Velt_ReadErrorSetAdr();
int32_t Velt_ReadError_RqErr();
int32_t Velt_ReadError_AcErr();

// Sensor-type write; continuation pair "sensor type".
int32_t SetSensorType_1();
int32_t SetSensorType_2();
int32_t SetSensorType_3();
int32_t SetSensorType_4();

// The 23-byte sensor-type record for `type` (its first byte is the type).
void BuildSensorTypeRecord(int32_t type, uint8_t (&record)[23]);

}  // namespace orvel

#endif
