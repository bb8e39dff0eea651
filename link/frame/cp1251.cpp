#include "frame/cp1251.h"

#include <cstdint>

namespace orvel {
namespace {

// Code points of bytes 0x80..0xBF; from 0xC0 on the code page is the
// contiguous Russian alphabet А..я (U+0410..U+044F). 0 marks the one
// unassigned byte, 0x98.
constexpr uint16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char EncodeCodePoint(uint32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
    for (unsigned i = 0; i < 64; ++i) {
        if (kUpperHalf[i] != 0 && kUpperHalf[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Decodes one UTF-8 sequence at `s`; sets `length` to the bytes it takes
// (at least 1) and returns the code point, or 0xFFFFFFFF when malformed.
uint32_t DecodeUtf8(const unsigned char* s, size_t& length) {
    const unsigned char lead = s[0];
    int extra = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07u;
    } else {
        length = 1;
        return 0xFFFFFFFFu;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) {  // also stops at the terminator
            length = static_cast<size_t>(i);
            return 0xFFFFFFFFu;
        }
        cp = (cp << 6) | (s[i] & 0x3Fu);
    }
    length = static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

size_t Utf8ToCp1251(const char* utf8, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    size_t written = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8 != nullptr ? utf8 : "");
    while (*s != 0 && written + 1 < size) {
        size_t length = 1;
        const uint32_t cp = DecodeUtf8(s, length);
        out[written++] = cp == 0xFFFFFFFFu ? '?' : EncodeCodePoint(cp);
        s += length;
    }
    out[written] = 0;
    return written;
}

size_t Cp1251ToUtf8(const char* cp1251, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    size_t written = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(cp1251 != nullptr ? cp1251 : "");
    for (; *s != 0; ++s) {
        uint32_t cp = *s;
        if (cp >= 0xC0) {
            cp = 0x0410 + (cp - 0xC0);
        } else if (cp >= 0x80) {
            cp = kUpperHalf[cp - 0x80];
            if (cp == 0) cp = '?';
        }
        char buf[3];
        size_t n = 0;
        if (cp < 0x80) {
            buf[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        if (written + n + 1 > size) break;
        for (size_t i = 0; i < n; ++i) out[written++] = buf[i];
    }
    out[written] = 0;
    return written;
}

}  // namespace orvel
