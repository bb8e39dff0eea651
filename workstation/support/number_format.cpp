#include "number_format.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ws {

namespace {

// Removes trailing zeros of a fraction, and the point when nothing is left.
QString StripFraction(QString text) {
    if (!text.contains(QLatin1Char('.'))) return text;
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

}  // namespace

QString FormatValue(float value, int decimals) {
    if (std::isnan(value) || value < -kNoValueMagnitude || value > kNoValueMagnitude) {
        return QStringLiteral(" ");
    }
    // QString::asprintf does not follow the C locale's decimal separator.
    return QString::asprintf("%.*f", std::clamp(decimals, 0, 20), static_cast<double>(value));
}

QString FormatGeneral(float value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0f) return QStringLiteral("0");
    const double v = value;
    // Rounding to 5 significant digits first decides the exponent, so that
    // 99999.7 counts as the six-digit 100000.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4e", v);
    const char* e = std::strchr(buffer, 'e');
    const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    if (exponent >= -5 && exponent <= 4) {
        return StripFraction(QString::asprintf("%.*f", 4 - exponent, v));
    }
    const QString mantissa =
        StripFraction(QString::fromLatin1(buffer, e != nullptr ? e - buffer : -1));
    return mantissa + QLatin1Char('E') + QString::number(exponent);
}

QString FormatPlain(float value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0f) return QStringLiteral("0");
    const double v = value;
    // Rounding to 7 significant digits first decides the exponent.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6e", v);
    const char* e = std::strchr(buffer, 'e');
    const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    if (exponent < 6) {
        // Below about 1e-20 nothing of the value is left to show.
        const QString text =
            StripFraction(QString::asprintf("%.*f", std::min(6 - exponent, 20), v));
        return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
    }
    // Large values: the rounded digits, then zeros, rather than the digits
    // of the float's binary value.
    QString digits;
    for (const char* p = buffer; p != e; ++p)
        if (*p >= '0' && *p <= '9') digits += QLatin1Char(*p);
    digits += QString(exponent - 6, QLatin1Char('0'));
    return (v < 0 ? QStringLiteral("-") : QString()) + digits;
}

float TextToFloat(const QString& text) {
    const QByteArray s = text.toLatin1();
    const char* p = s.constData();
    const char* const end = p + s.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // from_chars would also read "inf" and "nan"; only digits start a number.
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return 0.0f;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0f;
    if (r.ec == std::errc::result_out_of_range) {
        const std::string_view matched(p, static_cast<size_t>(r.ptr - p));
        const size_t e = matched.find_first_of("eE");
        const bool tiny =
            e != std::string_view::npos && e + 1 < matched.size() && matched[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    const auto f = static_cast<float>(value);
    return negative ? -f : f;
}

std::optional<double> ParseDecimal(const QString& text) {
    static const QLocale strict = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace ws
