// Small text helpers shared by the commands.
#ifndef ORVELCTL_TEXT_FORMAT_H
#define ORVELCTL_TEXT_FORMAT_H

#include <cmath>
#include <cstdio>
#include <string>

#include "host/record_text.h"

namespace orvelctl {

// Texts of the record are Windows-1251: a zero-terminated text (a field or
// one the library points to).
inline std::string Utf8(const char* cp1251) {
    return host::LibraryTextToUtf8(cp1251);
}

// A fixed-width field of the record that need not be zero-terminated,
// without its trailing blanks.
inline std::string Utf8Field(const char* cp1251, size_t width) {
    std::string text = host::RecordTextToUtf8(cp1251, width);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

inline std::string Number(float value, int decimals) {
    if (std::isnan(value)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return text;
}

}  // namespace orvelctl

#endif
