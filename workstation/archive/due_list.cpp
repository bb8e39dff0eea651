/*
 * Reads a device's verification interval out of a run's document fields, and words the warning for
 * an overdue calibrator. Text that gives no usable number of months falls back to the caller's
 * default.
 */
#include "archive/due_list.h"

#include <QRegularExpression>

namespace archive {

std::optional<int> IntervalMonths(const QString& text) {
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    // Zero, a number above 1200 and digits too long for an int all count as no interval.
    if (!ok || value <= 0 || value > 1200) return std::nullopt;
    const QString lower = text.toLower();
    const bool years =
        lower.contains(QStringLiteral("год")) || lower.contains(QStringLiteral("лет"));
    // "5 лет" gives 5 x 12 = 60, a bare "12" stays 12.
    return years ? value * 12 : value;
}

int DeviceIntervalMonths(const std::vector<std::pair<QString, QString>>& documentFields,
                         int channel, int defaultMonths) {
    // Channels count from 0 but field names from 1: channel 0 reads "&D1_FINTERVAL".
    const QString key = QStringLiteral("&D%1_FINTERVAL").arg(channel + 1);
    for (const auto& [name, text] : documentFields) {
        if (name != key) continue;
        // Unusable text does not end the search; a later field of the same name may still answer.
        if (const std::optional<int> months = IntervalMonths(text)) return *months;
    }
    return defaultMonths;
}

QString CalibratorDueWarning(const QDate& due, const QDate& today) {
    // The due day itself still counts as in date; the warning starts the day after.
    if (!due.isValid() || due >= today) return {};
    return QStringLiteral(
               "Срок поверки (калибровки) калибратора истёк %1. Результаты, полученные с ним, "
               "не могут считаться прослеживаемыми: поверьте калибратор и укажите новую дату "
               "в настройках (раздел [Lab], CalibratorDue).")
        .arg(due.toString("dd.MM.yyyy"));
}

}  // namespace archive
