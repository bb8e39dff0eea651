#include "link/calibrator/protocol_codec.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "link/calibrator/protocol_crc.h"

namespace orvel {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void EncodeHexBytes(const uint8_t* bytes, size_t count, char* out) {
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
    }
    out[2 * count] = 0;
}

void EncodeHexFloat(float value, char* out) {
    const auto bits = std::bit_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    EncodeHexBytes(bytes, 4, out);
}

uint8_t DecodeHexPair(char high, char low) {
    const int h = HexValue(high);
    const int l = HexValue(low);
    if (h < 0 || l < 0) return 0xFF;
    return static_cast<uint8_t>(h * 16 + l);
}

size_t DecodeHexText(const char* text, size_t length, uint8_t* out, size_t count) {
    if (text == nullptr || out == nullptr) return 0;
    size_t n = 0;
    for (; n < count && 2 * n + 1 < length; ++n)
        out[n] = DecodeHexPair(text[2 * n], text[2 * n + 1]);
    return n;
}

int32_t BuildRequestText(int address, int command, const char* data, char* out, size_t size) {
    if (out == nullptr || size == 0) return -1;
    const unsigned a = static_cast<unsigned>(address) & 0xFFu;
    const unsigned c = static_cast<unsigned>(command) & 0xFFu;
    const int n = data != nullptr ? snprintf(out, size, "%u;%u;%s;", a, c, data)
                                  : snprintf(out, size, "%u;%u;", a, c);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = 0;
        return -1;
    }
    return n;
}

int32_t BuildRequestFrame(const char* text, size_t length, uint8_t* out, size_t size) {
    if (text == nullptr || out == nullptr) return -1;
    char crc[8];
    const int digits =
        snprintf(crc, sizeof crc, "%u", static_cast<unsigned>(Crc16Modbus(text, length)));
    const size_t total = 2 + length + static_cast<size_t>(digits) + 1;
    if (total > size) return -1;
    out[0] = 0xFF;
    out[1] = ':';
    memcpy(out + 2, text, length);
    memcpy(out + 2 + length, crc, static_cast<size_t>(digits));
    out[total - 1] = '\r';
    return static_cast<int32_t>(total);
}

}  // namespace orvel
