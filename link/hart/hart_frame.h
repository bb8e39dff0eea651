// HART request frames and the byte encodings of their data. Pure functions:
// bytes in, bytes out, no I/O.
#ifndef ORVEL_HART_FRAME_H
#define ORVEL_HART_FRAME_H

#include <cstddef>
#include <cstdint>

#include "link/core/hart_block.h"

namespace orvel {

constexpr size_t kHartPreambleLength = 5;
constexpr size_t kHartShortFrameLength = 11;
// A long frame carries at most 9 data bytes here (command 35).
constexpr size_t kHartMaxDataLength = 9;
constexpr size_t kHartMaxRequestLength = 15 + kHartMaxDataLength;

constexpr uint8_t kHartDelimiterShortRequest = 0x02;
constexpr uint8_t kHartDelimiterLongRequest = 0x82;
constexpr uint8_t kHartPrimaryMaster = 0x80;

// Builder results besides a frame length.
constexpr int kHartNoBuffer = -1;
constexpr int kHartBadCommand = -2;
constexpr int kHartBadPollingAddress = -2;
constexpr int kHartBadData = -3;
constexpr int kHartInvalidBlock = -100;

// Longitudinal parity: XOR of every byte.
uint8_t Hart_Checksum(const uint8_t* bytes, size_t count);

// Data bytes of one request, in the order they are sent.
struct HartData {
    uint8_t bytes[kHartMaxDataLength];
    int count;
};

HartData HartNoData();
HartData HartByte(uint8_t value);
HartData HartTwoBytes(uint8_t first, uint8_t second);
HartData HartFloat(float value);
HartData HartTwoFloats(float first, float second);
HartData HartByteTwoFloats(uint8_t code, float first, float second);
HartData HartThreeBytesFloat(uint8_t first, uint8_t second, uint8_t third, float value);

// Multi-byte values travel most significant byte first.
void HartPutFloat(uint8_t* out, float value);
float HartGetFloat(const uint8_t* in);
uint16_t HartGetU16(const uint8_t* in);
uint32_t HartGetU24(const uint8_t* in);

// Command 0 to a polling address (0..63), short form: 11 bytes written.
// Returns 11, kHartNoBuffer when out is null or capacity is short, or
// kHartBadPollingAddress.
int Hart_BuildShortCmd0(uint8_t* out, size_t capacity, int pollingAddress);

// Long-form request to `longAddress` (5 bytes). Returns the frame length
// (15 + count), kHartNoBuffer (no buffer, or capacity too small),
// kHartBadCommand (outside 0..255) or kHartBadData (negative count, or data
// missing for a non-zero count).
int Hart_BuildLongFrame(uint8_t* out, size_t capacity, const uint8_t* longAddress, int command,
                        const uint8_t* data, int count);

// Long-form request addressed from a device block; kHartInvalidBlock when the
// block's validity marks are wrong.
int Hart_BuildRequest(uint8_t* out, size_t capacity, const THartDev* block, int command,
                      const HartData& data);

}  // namespace orvel

#endif
