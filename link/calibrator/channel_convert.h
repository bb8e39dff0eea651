// Turning the measuring channels' signals into what the devices under test
// report, and the relay word into switching pressures. Pure: record in,
// record out.
#ifndef ORVEL_CALIBRATOR_CHANNEL_CONVERT_H
#define ORVEL_CALIBRATOR_CHANNEL_CONVERT_H

#include "orvel/tdev.h"

namespace orvel {

// Sensor-type codes of the measuring channels.
constexpr int32_t kSensorTypeCurrent = 8;
// Voltage: the module reports the signal ten times too large.
constexpr int32_t kSensorTypeVoltage = 6;

// For every channel: the signal, the pressure in the device's unit and in
// kPa, the deviation from the reference in % of span; feeds both statistics.
// A channel with a zero signal span, pressure span or unit factor gets NaN
// and feeds nothing.
void ConvertChannels(TDev& dev);

// Relay states from the relay word (a relay is active while its bit is 0):
// channel i has relay 1 on bit 2i and relay 2 on bit 2i+1. Every bit that
// changed since `before` records the reference pressure as the relay's
// activation or release pressure.
void ApplyRelayWord(TDev& dev, int32_t word, int32_t before);

}  // namespace orvel

#endif
