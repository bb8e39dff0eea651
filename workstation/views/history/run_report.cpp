#include "run_report.h"

#include <QStringList>
#include <algorithm>
#include <map>

#include "orvel/orvel_api.h"
#include "pressure_units.h"
#include "support/user_folders.h"

namespace arm {

namespace {

// One "key=value" of the run's calibrator settings text.
QString Setting(const QString& settings, const QString& key) {
    for (const QString& item : settings.split(';')) {
        const qsizetype equals = item.indexOf('=');
        if (equals > 0 && item.left(equals) == key) return item.mid(equals + 1);
    }
    return {};
}

}  // namespace

report::ReportInput ReportInputFromRun(const archive::RunRecord& run,
                                       const DisplayUnitFn& displayUnit,
                                       const report::MethodDocumentFn& methodDocument) {
    const archive::RunJob& job = run.job;
    report::ReportInput in;
    in.isCalibration = job.isCalibration;
    in.isPeriodic = job.isPeriodic;
    in.referenceEquipment = job.referenceEquipment;
    in.ambientTemperature = job.ambientTemperature;
    in.ambientHumidity = job.ambientHumidity;
    in.ambientPressure = job.ambientPressure;
    in.protocolNumber = job.protocolNumber;
    in.protocolDate = job.protocolDate;
    in.analysisFactor = job.analysisFactor;
    in.tableDecimals = std::clamp(job.tableDecimals, 0, 9);
    bool ok = false;
    const double factor = Setting(job.calibratorSettings, "unitFactor").toDouble(&ok);
    in.unitFactor = ok && factor > 0 ? factor : 1.0;
    const int unit = Setting(job.calibratorSettings, "unit").toInt();
    in.displayUnit = displayUnit ? displayUnit(unit) : QString();
    in.documentPairs = job.documentFields;
    for (const archive::RunDevice& d : run.devices) {
        if (d.channel < 0 || d.channel >= report::kChannels) continue;
        report::ReportDevice& out = in.devices[static_cast<std::size_t>(d.channel)];
        out.enabled = true;
        out.name = d.name;
        out.model = d.model;
        out.serial = d.serial;
        out.inventory = d.inventory;
        out.owner = d.owner;
        out.unit = d.unit;
        out.outputUnit = d.outputUnit;
        out.signalType = d.signalType;
        out.allowedError = d.allowedError;
        out.lowerLimit = d.lowerLimit;
        out.upperLimit = d.upperLimit;
        out.outputLow = d.outputLow;
        out.outputHigh = d.outputHigh;
        if (methodDocument) out.methodDocument = methodDocument(d.name);
        // A dial gauge on any channel puts the whole run in that mode.
        in.dialGaugeMode = in.dialGaugeMode || d.signalType == ORVEL_SIGNAL_DIAL_GAUGE;
    }
    std::map<int, report::ReportRow> rows;
    for (const archive::RunPoint& p : run.points) {
        if (p.channel < 0 || p.channel >= report::kChannels) continue;
        report::ReportRow& row = rows[p.row];
        row.referenceKpa = p.referenceKpa;
        row.channels[static_cast<std::size_t>(p.channel)] = {
            p.electrical, p.idealElectrical, p.pressure, p.reducedError, p.uncertainty};
    }
    for (const auto& [index, row] : rows) in.rows.push_back(row);
    return in;
}

report::ReportInput ReprintInput(const archive::RunRecord& run, const SessionState& session) {
    report::ReportInput in = ReportInputFromRun(
        run, [](int unit) { return DisplayUnitName(unit); }, session.setup.methodDocument);
    in.templatePath = session.setup.templatePath ? session.setup.templatePath() : QString();
    in.reportsFolder = ws::ReportsFolder();
    return in;
}

}  // namespace arm
