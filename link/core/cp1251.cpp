#include "link/core/cp1251.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

namespace orvel {
namespace {

// Code points of CP1251 bytes 0x80..0xBF. The one byte the code page leaves
// unassigned (0x98) stands for the control character U+0098, as Qt's
// converter (the workstation's file codec) reads it, so every byte of a text
// survives a conversion there and back: a device name read from a project
// goes into the record and back into the project unchanged.
// From 0xC0 on the code page is the Russian alphabet А..я in order.
constexpr uint16_t kHighHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

uint32_t CodePointOf(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return 0x0410u + (byte - 0xC0u);
    return kHighHalf[byte - 0x80];
}

int ByteOf(uint32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(0xC0 + (cp - 0x0410));
    for (int i = 0; i < 64; ++i) {
        if (kHighHalf[i] == cp) return 0x80 + i;
    }
    return -1;
}

// Decodes one UTF-8 sequence at s; returns its length (at least 1) and the
// code point, or 0xFFFFFFFF for a malformed sequence.
size_t DecodeUtf8(const unsigned char* s, uint32_t* cp) {
    const unsigned char c = s[0];
    size_t length = 0;
    uint32_t value = 0;
    if (c < 0x80) {
        *cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        length = 2;
        value = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        value = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        value = c & 0x07u;
    } else {
        *cp = 0xFFFFFFFFu;
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) {  // also stops at the terminator
            *cp = 0xFFFFFFFFu;
            return i;
        }
        value = (value << 6) | (s[i] & 0x3Fu);
    }
    *cp = value;
    return length;
}

}  // namespace

size_t Utf8ToCp1251(const char* utf8, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8 != nullptr ? utf8 : "");
    while (*s != 0 && n + 1 < size) {
        uint32_t cp = 0;
        s += DecodeUtf8(s, &cp);
        const int byte = ByteOf(cp);
        out[n++] = static_cast<char>(byte < 0 ? '?' : byte);
    }
    out[n] = '\0';
    return n;
}

size_t Cp1251ToUtf8(const char* cp1251, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(cp1251 != nullptr ? cp1251 : "");
    for (; *s != 0; ++s) {
        const uint32_t cp = CodePointOf(*s);
        char buffer[3];
        size_t length = 0;
        if (cp < 0x80) {
            buffer[length++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            buffer[length++] = static_cast<char>(0xC0 | (cp >> 6));
            buffer[length++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            buffer[length++] = static_cast<char>(0xE0 | (cp >> 12));
            buffer[length++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buffer[length++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        if (n + length + 1 > size) break;
        std::memcpy(out + n, buffer, length);
        n += length;
    }
    out[n] = '\0';
    return n;
}

const char* Cp1251(const char* utf8) {
    // Keyed by the literal's address: the library converts a few dozen fixed
    // texts, each once. Values of an unordered_map never move.
    static std::unordered_map<const char*, std::string> converted;
    auto found = converted.find(utf8);
    if (found != converted.end()) return found->second.c_str();
    std::string text(std::strlen(utf8) + 1, '\0');
    text.resize(Utf8ToCp1251(utf8, text.data(), text.size()));
    return converted.emplace(utf8, std::move(text)).first->second.c_str();
}

}  // namespace orvel
