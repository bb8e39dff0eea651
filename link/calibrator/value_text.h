// The short texts of the shared record (pressure, barometer, speed,
// set-point): 20 bytes each, so at most 19 characters.
#ifndef ORVEL_CALIBRATOR_VALUE_TEXT_H
#define ORVEL_CALIBRATOR_VALUE_TEXT_H

#include <cstddef>

namespace orvel {

// Shown where a value is not available.
constexpr const char* kNoValueText = "- - - -";

// Copies `text` into a field of `size` bytes, cut to size - 1 characters.
void SetFieldText(char* field, size_t size, const char* text);

// `value` printed with `decimals` decimals ("%.<decimals>f"). A value below
// -9e30 becomes a single tab (the calibrator's blank). A NaN, or a number
// too long for the field, becomes the placeholder: a number cut short would
// read as a different value.
void FormatValueText(char* field, size_t size, float value, int decimals);

template <size_t N>
void SetFieldText(char (&field)[N], const char* text) {
    SetFieldText(field, N, text);
}
template <size_t N>
void FormatValueText(char (&field)[N], float value, int decimals) {
    FormatValueText(field, N, value, decimals);
}

}  // namespace orvel

#endif
