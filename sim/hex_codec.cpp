#include "sim/hex_codec.h"

#include <bit>
#include <cstring>

namespace sim {

uint16_t Crc16(std::string_view bytes) {
    uint16_t crc = 0xFFFF;
    for (unsigned char byte : bytes) {
        crc = static_cast<uint16_t>(crc ^ byte);
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (crc & 1u) != 0;
            crc = static_cast<uint16_t>(crc >> 1);
            if (carry) crc = static_cast<uint16_t>(crc ^ 0xA001u);
        }
    }
    return crc;
}

namespace {

const char kDigits[] = "0123456789ABCDEF";

int NibbleValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The four bytes of a 32-bit pattern, least significant first, whatever the
// host's own byte order.
std::string HexWord(uint32_t word) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
    return HexBytes(bytes);
}

}  // namespace

std::string HexBytes(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

std::string HexFloat(float value) {
    return HexWord(std::bit_cast<uint32_t>(value));
}

std::string HexInt32(int32_t value) {
    return HexWord(static_cast<uint32_t>(value));
}

std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = NibbleValue(text[i]);
        const int lo = NibbleValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return out;
}

std::optional<float> ParseHexFloat(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    const auto bytes = ParseHexBytes(text);
    if (!bytes) return std::nullopt;
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<uint32_t>((*bytes)[static_cast<size_t>(i)]) << (8 * i);
    return std::bit_cast<float>(word);
}

std::optional<long> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
        if (text.size() == 1) return std::nullopt;
    }
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace sim
