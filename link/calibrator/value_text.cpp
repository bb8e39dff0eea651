#include "link/calibrator/value_text.h"

#include <cmath>
#include <cstdio>

namespace orvel {

void SetFieldText(char* field, size_t size, const char* text) {
    if (field == nullptr || size == 0) return;
    size_t i = 0;
    if (text != nullptr) {
        for (; i + 1 < size && text[i] != '\0'; ++i) field[i] = text[i];
    }
    field[i] = '\0';
}

void FormatValueText(char* field, size_t size, float value, int decimals) {
    if (value < -9e30f) {
        SetFieldText(field, size, "\t");
        return;
    }
    if (std::isnan(value)) {
        SetFieldText(field, size, kNoValueText);
        return;
    }
    // The calibrator offers 0 to 5 decimals; anything else in the record is
    // kept within what a printf precision can take.
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    if (length < 0 || static_cast<size_t>(length) + 1 > size) {
        SetFieldText(field, size, kNoValueText);
        return;
    }
    SetFieldText(field, size, text);
}

}  // namespace orvel
