// The texts of a protocol that follow from the data: file and sheet names,
// range and signal texts, and whether a channel passed.
#ifndef WS_REPORT_REPORT_TEXTS_H
#define WS_REPORT_REPORT_TEXTS_H

#include <QString>
#include <QStringList>
#include <vector>

#include "report_input.h"

namespace report {

// "Протокол поверки ДД №№ 1234 5678 .xls": a space after each serial of an
// enabled channel, "\" and "/" in a serial turned into "_".
QString ReportFileName(bool isCalibration, const QStringList& serials, const QString& extension);

// A sheet name from a format holding "%s" (serial) and "%d" (channel).
// Characters a sheet name may not hold become "_", and a long serial is
// shortened so that the name keeps its " (к.N)" ending within 31 characters.
QString SheetNameText(const QString& format, const QString& serial, int channel);

// "0.00...1.60": 3 decimals, 2 above 1, 1 above 10, 0 above 100.
QString RangeText(double lower, double upper);

// Signal text of the device's electrical output ("4...20 мА",
// "0.00...10.00 В"); "---" on a dial gauge.
QString SignalText(const ReportDevice& device, bool dialGaugeMode);
QString SignalUnitsText(const ReportDevice& device, bool dialGaugeMode);

// A channel passes when it has at least one used row and every row's
// reduced error is a number within allowedError x analysisFactor (equal to
// the limit passes).
bool ChannelPassed(const std::vector<ReportRow>& rows, int channel, double allowedError,
                   double analysisFactor);

}  // namespace report

#endif
