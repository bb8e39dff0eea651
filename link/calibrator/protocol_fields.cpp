#include "link/calibrator/protocol_fields.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "link/calibrator/protocol_codec.h"

namespace orvel {
namespace {

// End of the field starting at `field`: its ';' or the payload's end.
const char* FieldEnd(const char* field, const char* end) {
    const void* sep = memchr(field, ';', static_cast<size_t>(end - field));
    return sep != nullptr ? static_cast<const char*>(sep) : end;
}

// The number at the start of [first, last), as scanf reads it: an optional
// sign, then digits (and for floats a fraction and exponent).
template <typename T>
bool ParseNumber(const char* first, const char* last, T& value) {
    if (first < last && *first == '+') {
        ++first;
        if (first < last && *first == '-') return false;  // "+-1" is no number
    }
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc{};
}

template <typename T>
int32_t FieldNumber(const char* text, size_t length, int index, T* out) {
    if (out == nullptr) return -1;
    const char* field = FindPayloadField(text, length, index);
    if (field == nullptr) return -1;
    T value{};
    if (!ParseNumber(field, FieldEnd(field, text + length), value)) return -1;
    *out = value;
    return 0;
}

// Decodes 4 bytes into `bits` (least significant byte first).
int32_t FieldHex32(const char* text, size_t length, int index, uint32_t& bits) {
    if (index < 0) return -1;
    const char* field = FindPayloadField(text, length, index);
    if (field == nullptr) {
        bits = 0xFFFFFFFFu;
        return 0;
    }
    uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                        static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    DecodeHexText(field, static_cast<size_t>(text + length - field), bytes, 4);
    bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return 0;
}

}  // namespace

const char* FindPayloadField(const char* text, size_t length, int index) {
    if (text == nullptr || index < 0) return nullptr;
    const char* p = text;
    const char* end = text + length;
    for (int i = 0; i < index && p < end; ++i) p = FieldEnd(p, end) + 1;
    // Only a field that is closed by its ';' exists.
    if (p >= end || memchr(p, ';', static_cast<size_t>(end - p)) == nullptr) return nullptr;
    return p;
}

int32_t PayloadFieldText(const char* text, size_t length, int index, char* dest, size_t size) {
    if (dest == nullptr || size == 0) return -1;
    dest[0] = 0;
    if (index < 0) return -1;
    if (text == nullptr) return -2;
    if (length > 0 && text[0] == ';') {
        ++text;
        --length;
    }
    const char* field = FindPayloadField(text, length, index);
    if (field == nullptr) return -2;
    size_t n = static_cast<size_t>(FieldEnd(field, text + length) - field);
    if (n > size - 1) n = size - 1;
    memcpy(dest, field, n);
    dest[n] = 0;
    return 0;
}

int32_t PayloadFieldInt(const char* text, size_t length, int index, int32_t* out) {
    return FieldNumber(text, length, index, out);
}

int32_t PayloadFieldFloat(const char* text, size_t length, int index, float* out) {
    return FieldNumber(text, length, index, out);
}

int32_t PayloadFieldHexFloat(const char* text, size_t length, int index, float* out) {
    if (out == nullptr) return -1;
    auto bits = std::bit_cast<uint32_t>(*out);
    const int32_t result = FieldHex32(text, length, index, bits);
    if (result == 0) *out = std::bit_cast<float>(bits);
    return result;
}

int32_t PayloadFieldHexInt(const char* text, size_t length, int index, int32_t* out) {
    if (out == nullptr) return -1;
    auto bits = static_cast<uint32_t>(*out);
    const int32_t result = FieldHex32(text, length, index, bits);
    if (result == 0) *out = static_cast<int32_t>(bits);
    return result;
}

}  // namespace orvel
