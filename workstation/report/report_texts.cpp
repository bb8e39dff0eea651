#include "report_texts.h"

#include <cmath>

#include "orvel/orvel_api.h"

namespace report {

QString ReportFileName(bool isCalibration, const QStringList& serials, const QString& extension) {
    QString name = isCalibration ? QStringLiteral("Протокол калибовки ДД №№ ")
                                 : QStringLiteral("Протокол поверки ДД №№ ");
    for (QString serial : serials) {
        // A separator would put the protocol into another folder; a line
        // break or a tab makes a name that is printed, stored and typed as
        // something else than the file.
        for (QChar& ch : serial)
            if (ch == '\\' || ch == '/' || ch.category() == QChar::Other_Control) ch = '_';
        name += serial + ' ';
    }
    return name + '.' + extension;
}

QString SheetNameText(const QString& format, const QString& serial, int channel) {
    constexpr qsizetype kMaxSheetName = 31;
    static const QString kForbidden = QStringLiteral("\\/:?*[]");
    QString clean = serial;
    for (QChar& ch : clean) {
        if (kForbidden.contains(ch)) ch = '_';
    }
    QString shape = format;
    shape.replace(QStringLiteral("%d"), QString::number(channel));
    const qsizetype room = kMaxSheetName - (shape.size() - 2);
    if (clean.size() > room) clean.truncate(std::max<qsizetype>(room, 0));
    return shape.replace(QStringLiteral("%s"), clean).left(kMaxSheetName);
}

QString RangeText(double lower, double upper) {
    int k = 3;
    if (upper > 100)
        k = 0;
    else if (upper > 10)
        k = 1;
    else if (upper > 1)
        k = 2;
    return QString::number(lower, 'f', k) + QStringLiteral("...") + QString::number(upper, 'f', k);
}

// Whole part of a limit; a value that is not a number counts as 0.
static long long WholePart(double x) {
    return std::isfinite(x) && std::fabs(x) < 1e15 ? static_cast<long long>(std::trunc(x)) : 0;
}

QString SignalText(const ReportDevice& device, bool dialGaugeMode) {
    if (dialGaugeMode) return QStringLiteral("---");
    if (device.signalType == ORVEL_SIGNAL_VOLTAGE) {
        return QStringLiteral("%1...%2 %3")
            .arg(QString::number(device.outputLow, 'f', 2),
                 QString::number(device.outputHigh, 'f', 2), device.outputUnit);
    }
    return QStringLiteral("%1...%2 %3")
        .arg(WholePart(device.outputLow))
        .arg(WholePart(device.outputHigh))
        .arg(device.outputUnit);
}

QString SignalUnitsText(const ReportDevice& device, bool dialGaugeMode) {
    return dialGaugeMode ? QStringLiteral(" ") : device.outputUnit;
}

bool ChannelPassed(const std::vector<ReportRow>& rows, int channel, double allowedError,
                   double analysisFactor) {
    if (rows.empty()) return false;
    const double limit = allowedError * analysisFactor;
    for (const ReportRow& row : rows) {
        const double error = row.channels[channel].reducedError;
        if (!std::isfinite(error) || std::fabs(error) > limit) return false;
    }
    return true;
}

}  // namespace report
