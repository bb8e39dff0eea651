#include "link/hart/hart_frame.h"

#include <cstring>

namespace orvel {

uint8_t Hart_Checksum(const uint8_t* bytes, size_t count) {
    uint8_t parity = 0;
    for (size_t i = 0; i < count; ++i) parity = static_cast<uint8_t>(parity ^ bytes[i]);
    return parity;
}

void HartPutFloat(uint8_t* out, float value) {
    uint32_t bits = 0;
    memcpy(&bits, &value, sizeof bits);
    out[0] = static_cast<uint8_t>(bits >> 24);
    out[1] = static_cast<uint8_t>(bits >> 16);
    out[2] = static_cast<uint8_t>(bits >> 8);
    out[3] = static_cast<uint8_t>(bits);
}

float HartGetFloat(const uint8_t* in) {
    uint32_t bits = (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
                    (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
    float value = 0;
    memcpy(&value, &bits, sizeof value);
    return value;
}

uint16_t HartGetU16(const uint8_t* in) {
    return static_cast<uint16_t>((in[0] << 8) | in[1]);
}

uint32_t HartGetU24(const uint8_t* in) {
    return (static_cast<uint32_t>(in[0]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[2];
}

HartData HartNoData() {
    return HartData{{}, 0};
}

HartData HartByte(uint8_t value) {
    HartData data{{}, 1};
    data.bytes[0] = value;
    return data;
}

HartData HartTwoBytes(uint8_t first, uint8_t second) {
    HartData data{{}, 2};
    data.bytes[0] = first;
    data.bytes[1] = second;
    return data;
}

HartData HartFloat(float value) {
    HartData data{{}, 4};
    HartPutFloat(data.bytes, value);
    return data;
}

HartData HartTwoFloats(float first, float second) {
    HartData data{{}, 8};
    HartPutFloat(data.bytes, first);
    HartPutFloat(data.bytes + 4, second);
    return data;
}

HartData HartByteTwoFloats(uint8_t code, float first, float second) {
    HartData data{{}, 9};
    data.bytes[0] = code;
    HartPutFloat(data.bytes + 1, first);
    HartPutFloat(data.bytes + 5, second);
    return data;
}

HartData HartThreeBytesFloat(uint8_t first, uint8_t second, uint8_t third, float value) {
    HartData data{{}, 7};
    data.bytes[0] = first;
    data.bytes[1] = second;
    data.bytes[2] = third;
    HartPutFloat(data.bytes + 3, value);
    return data;
}

int Hart_BuildShortCmd0(uint8_t* out, size_t capacity, int pollingAddress) {
    if (out == nullptr || capacity < kHartShortFrameLength) return kHartNoBuffer;
    if (pollingAddress < 0 || pollingAddress > 63) return kHartBadPollingAddress;
    memset(out, 0xFF, kHartPreambleLength);
    out[5] = kHartDelimiterShortRequest;
    out[6] = static_cast<uint8_t>(kHartPrimaryMaster | pollingAddress);
    out[7] = 0;  // command 0
    out[8] = 0;  // no data
    out[9] = Hart_Checksum(out + 5, 4);
    out[10] = 0xFF;
    return static_cast<int>(kHartShortFrameLength);
}

int Hart_BuildLongFrame(uint8_t* out, size_t capacity, const uint8_t* longAddress, int command,
                        const uint8_t* data, int count) {
    if (out == nullptr || longAddress == nullptr) return kHartNoBuffer;
    if (command < 0 || command > 255) return kHartBadCommand;
    if (count < 0 || (count > 0 && data == nullptr) || count > 255) return kHartBadData;
    const size_t length = 15 + static_cast<size_t>(count);
    if (capacity < length) return kHartNoBuffer;
    memset(out, 0xFF, kHartPreambleLength);
    out[5] = kHartDelimiterLongRequest;
    memcpy(out + 6, longAddress, 5);
    out[11] = static_cast<uint8_t>(command);
    out[12] = static_cast<uint8_t>(count);
    if (count > 0) memcpy(out + 13, data, static_cast<size_t>(count));
    out[13 + count] = Hart_Checksum(out + 5, 8 + static_cast<size_t>(count));
    out[14 + count] = 0xFF;
    return static_cast<int>(length);
}

int Hart_BuildRequest(uint8_t* out, size_t capacity, const THartDev* block, int command,
                      const HartData& data) {
    if (!HartBlockValid(block)) return kHartInvalidBlock;
    uint8_t address[5];
    memcpy(address, block->longAddress, sizeof address);
    return Hart_BuildLongFrame(out, capacity, address, command, data.bytes, data.count);
}

}  // namespace orvel
