// The checksum of the calibrator protocol: CRC-16 with the reflected
// polynomial 0xA001, start value 0xFFFF and no final inversion (the
// CRC-16/MODBUS algorithm). Frames carry it as decimal text, so no byte
// order is involved.
#ifndef ORVEL_PROTOCOL_CRC_H
#define ORVEL_PROTOCOL_CRC_H

#include <cstddef>
#include <cstdint>

namespace orvel {

constexpr uint16_t kCrcStart = 0xFFFF;

// Folds one byte into `crc`.
uint16_t Crc16ModbusStep(uint16_t crc, uint8_t byte);

// CRC of `count` bytes, continuing from `crc`.
uint16_t Crc16Modbus(const void* bytes, size_t count, uint16_t crc = kCrcStart);

}  // namespace orvel

#endif
