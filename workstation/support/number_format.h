// Numbers as the operator sees and types them. The decimal separator is "."
// everywhere, whatever the system's regional settings say. Qt Core only
// (the numbers of edits and labels: control_numbers.h).
#ifndef WS_SUPPORT_NUMBER_FORMAT_H
#define WS_SUPPORT_NUMBER_FORMAT_H

#include <QString>
#include <optional>

namespace ws {

// Beyond this magnitude a value is taken as "no value" on screen.
constexpr float kNoValueMagnitude = 1e27f;

// The value with exactly `decimals` decimals (fixed notation); a single
// space when the value is NaN or beyond +-1e27. Decimals are limited to
// 0..20.
QString FormatValue(float value, int decimals);

// The value rounded to 5 significant digits without trailing zeros: fixed
// notation when the integer part has at most 5 digits and the magnitude is
// at least 0.00001 (or the value is 0), otherwise scientific notation in the
// form "1.2346E5" / "1E-6". NaN gives "NAN", infinities "INF" / "-INF".
QString FormatGeneral(float value);

// The value with up to 7 significant digits (what a float holds) in fixed
// notation, never with an exponent, without trailing zeros: 100000 stays
// "100000" and 1.6 "1.6", so that a cell showing it reads back as the same
// value. NaN gives "NAN", infinities "INF" / "-INF".
QString FormatPlain(float value);

// The longest leading decimal number of the text (leading blanks skipped,
// "." as separator, optional exponent); 0 when the text does not start with
// a number. Words such as "nan" or "inf" are not numbers here.
float TextToFloat(const QString& text);
// The whole text (blanks around it allowed) as a decimal number with "."
// as separator and an optional exponent; no value for anything else, group
// separators, "nan" and "inf" included.
std::optional<double> ParseDecimal(const QString& text);

}  // namespace ws

#endif
