// When each transmitter is due for verification: its interval (the months
// of the run's "&D<n>_FINTERVAL" document field when given, else the lab's
// default) counted from its last passing verification.
#ifndef ARM_ARCHIVE_DUE_LIST_H
#define ARM_ARCHIVE_DUE_LIST_H

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace archive {

struct DueEntry {
    QString serial;
    QString name;
    QString model;
    QDateTime lastVerified;  // UTC, the last passing verification
    int intervalMonths = 0;
    QDate due;
    qint64 daysLeft = 0;  // negative: overdue
};

// The interval a document field gives, in months: "12", "12 мес.",
// "1 год", "2 года", "5 лет"; none when the text gives no whole number.
// A bare number counts in months.
std::optional<int> IntervalMonths(const QString& text);

// The interval of the device on `channel` (0..3) among the run's document
// fields, else `defaultMonths`.
int DeviceIntervalMonths(const std::vector<std::pair<QString, QString>>& documentFields,
                         int channel, int defaultMonths);

// The warning the workstation gives when the calibrator is past its own
// due date; empty when it is not (or no date is set).
QString CalibratorDueWarning(const QDate& due, const QDate& today);

}  // namespace archive

#endif
