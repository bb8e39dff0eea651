// Small text helpers shared by the commands.
#ifndef ORVELCTL_TEXT_FORMAT_H
#define ORVELCTL_TEXT_FORMAT_H

#include <cmath>
#include <cstdio>
#include <string>

#include "host/record_text.h"

namespace orvelctl {

// Texts of the record are Windows-1251.
inline std::string Utf8(const char* cp1251) {
    char out[512];
    host::RecordTextToUtf8(cp1251 != nullptr ? cp1251 : "", out, sizeof out);
    return out;
}

// A fixed-width field of the record that need not be zero-terminated.
inline std::string Utf8Field(const char* cp1251, size_t width) {
    std::string raw(cp1251, width);
    raw = raw.substr(0, raw.find('\0'));
    while (!raw.empty() && raw.back() == ' ') raw.pop_back();
    return Utf8(raw.c_str());
}

inline std::string Number(float value, int decimals) {
    if (std::isnan(value)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return text;
}

}  // namespace orvelctl

#endif
