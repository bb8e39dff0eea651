/*
 * Copies a run that has ended out of the device record into a self-contained RunRecord, and works
 * out what changed when its table is edited later. SnapshotRun() sets the order: job, then the
 * enabled devices, then the points or relays read for those devices, and last the pass verdicts,
 * which need the points. RecordedPoints() reads the result table, and ReviseRun() compares two
 * such tables row by row. Numbers are widened from float to double on the way, and NaN is carried
 * along as "no value".
 */
#include "archive/run_snapshot.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <map>

#include "archive/pass_rule.h"
#include "host/pressure_units.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "support/record_qstring.h"

namespace archive {

// A random UUID in its 36-character form, so several programs can make identifiers without asking
// one another.
QString NewRecordUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The first name that is not blank wins: the setting, then the environment variables in the order
// listed, then the account of the effective user. A setting of spaces only counts as unset. The
// result is empty when none of them gives a name.
QString OperatorName(const QString& fromSettings) {
    if (!fromSettings.trimmed().isEmpty()) return fromSettings.trimmed();
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty()) return name;
    }
    const passwd* entry = getpwuid(geteuid());
    // getpwuid() hands out storage that a later call may overwrite, so the name is copied at once.
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

namespace {

// The program's name and version (the build's when the program set none).
QString ProgramVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return QCoreApplication::applicationName() + " " +
           (version.isEmpty() ? QStringLiteral(ORVEL_BUILD_VERSION) : version);
}

// The link library loaded into this process, named by its file and the
// start of its SHA-256: a build of the library is known by its content,
// whatever its file is called. Empty when the library is linked in (tests)
// or not loaded. Read once: the library stays loaded while runs are made.
QString LinkLibraryVersion() {
    // The lambda runs on the first call only, and an empty result is kept as well. The library
    // must therefore be loaded before the first run is recorded, or its version stays empty for
    // the life of the process.
    static const QString version = [] {
        QFile maps("/proc/self/maps");
        if (!maps.open(QIODevice::ReadOnly)) return QString();
        for (const QByteArray& line : maps.readAll().split('\n')) {
            // In a line of the maps file the path comes last, after addresses and flags that
            // contain no slash, so it starts at the first one. Mappings without a file path are
            // skipped.
            const qsizetype slash = line.indexOf('/');
            if (slash < 0 || !line.contains("/liborvel.so")) continue;
            const QString path = QString::fromLocal8Bit(line.mid(slash).trimmed());
            QFile file(path);
            // With the file unreadable, the name alone still says something about the library.
            if (!file.open(QIODevice::ReadOnly)) return QFileInfo(path).fileName();
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&file);
            // 16 hex digits are the first 8 of the hash's 32 bytes. Both texts are given to one
            // arg() call, so a "%2" within the file name is not taken for a placeholder.
            return QStringLiteral("%1 sha256:%2")
                .arg(QFileInfo(path).fileName(),
                     QString::fromLatin1(hash.result().toHex().left(16)));
        }
        return QString();
    }();
    return version;
}

// NaN stays NaN: the archive stores it as "no value".
double Value(float v) {
    // Widening is exact but shows the float's rounding: 0.1f becomes about 0.100000001.
    return static_cast<double>(v);
}

// The settings are kept as the raw numbers of the record, an index for the unit and not its name.
QString CalibratorSettings(const orvel::TDev& dev) {
    return QStringLiteral(
               "unit=%1;pressureType=%2;averaging=%3;decimals=%4;corridor1=%5;corridor2=%6;"
               "source=%7")
        .arg(dev.unitIndex)
        .arg(dev.pressureType)
        .arg(dev.averaging)
        .arg(dev.decimals)
        .arg(static_cast<double>(dev.readinessCorridor1))
        .arg(static_cast<double>(dev.readinessCorridor2))
        .arg(dev.pressureSource);
}

// Flags in the record are integers, and any value other than zero counts as set. `documentFields`
// is not filled here; SnapshotRun() adds it from its context.
RunJob Job(const orvel::TDev& dev) {
    RunJob job;
    job.protocolNumber = ws::FieldText(dev.protocolNumber);
    job.protocolDate = ws::FieldText(dev.protocolDate);
    job.isCalibration = dev.isCalibration != 0;
    job.isPeriodic = dev.isPeriodic != 0;
    job.ambientTemperature = ws::FieldText(dev.ambientTemperature);
    job.ambientHumidity = ws::FieldText(dev.ambientHumidity);
    job.ambientPressure = ws::FieldText(dev.ambientPressure);
    job.referenceEquipment = ws::FieldText(dev.referenceEquipment);
    job.readyTime = dev.readyTime;
    job.readyCorridor = Value(dev.readyCorridor);
    job.analysisFactor = Value(dev.analysisFactor);
    job.strictMode = dev.strictMode != 0;
    // Holds the number of decimals within 0..9: 12 becomes 9 and -1 becomes 0.
    job.tableDecimals = std::clamp(dev.tableDecimals, 0, 9);
    const host::PressureUnit* unit = host::PressureUnitAt(dev.unitIndex);
    job.displayUnit = unit != nullptr ? QString::fromUtf8(unit->name) : QString();
    // Zero, a negative factor and NaN all fail the comparison and give 1, so the stored factor can
    // be divided by.
    job.unitFactor = dev.unitFactor > 0 ? Value(dev.unitFactor) : 1.0;
    job.dialGauge = dev.dialGaugeMode != 0;
    job.rangeBase = Value(dev.rangeBase);
    job.rangeSpan = Value(dev.rangeSpan);
    job.family = dev.family;
    job.calibratorSerial = ws::FieldText(dev.serialNumber);
    // The family decides which part of `model` is read: a text for one, a numeric code written in
    // decimal for the others.
    job.calibratorModel = dev.family == ORVEL_FAMILY_ORVEL
                              ? ws::FieldText(dev.model.modelText)
                              : QString::number(dev.model.brask.modelCode);
    // The serial counts only while the module is identified; otherwise 0 is stored, which the job
    // defines as no external module.
    job.externalSerial = dev.extIdentified != 0 ? dev.extSerial : 0;
    job.calibratorSettings = CalibratorSettings(dev);
    job.relay1Selected = dev.relay1Selected != 0;
    job.relay2Selected = dev.relay2Selected != 0;
    job.relay1Nominal = Value(dev.relay1Nominal);
    job.relay2Nominal = Value(dev.relay2Nominal);
    job.relay1Hysteresis = Value(dev.relay1Hysteresis);
    job.relay2Hysteresis = Value(dev.relay2Hysteresis);
    return job;
}

// Leaves `methodDocument` and `passed` at their defaults, because both need more than the device's
// own block; SnapshotRun() sets them afterwards.
RunDevice Device(const orvel::TDeviceUnderTest& dut, int channel) {
    RunDevice d;
    d.channel = channel;
    d.name = ws::FieldText(dut.name);
    d.model = ws::FieldText(dut.model);
    d.serial = ws::FieldText(dut.serial).trimmed();
    d.inventory = ws::FieldText(dut.inventory);
    d.owner = ws::FieldText(dut.owner);
    d.allowedError = Value(dut.allowedError);
    d.damping = Value(dut.damping);
    d.transferFunction = dut.transferFunction;
    d.lowerLimit = Value(dut.lowerLimit);
    d.upperLimit = Value(dut.upperLimit);
    d.lowerLimitKpa = Value(dut.lowerLimitKpa);
    d.upperLimitKpa = Value(dut.upperLimitKpa);
    d.unit = ws::FieldText(dut.unit);
    d.outputLow = Value(dut.outputLow);
    d.outputHigh = Value(dut.outputHigh);
    d.outputUnit = ws::FieldText(dut.outputUnit);
    d.signalType = dut.signalType;
    d.kpaFactor = Value(dut.kpaFactor);
    return d;
}

}  // namespace

// Each call gives the run a new uid, so taking a second snapshot of the same run makes a second
// run for the archive. Take one and pass it on.
RunRecord SnapshotRun(const orvel::TDev& dev, const SnapshotContext& context) {
    RunRecord run;
    run.uid = NewRecordUid();
    const bool relayCheck = dev.runMode == ORVEL_RUN_RELAY_CHECK;
    // The run mode is tested first, so a relay check made with the calibration flag set is still
    // filed as a relay check.
    run.kind = relayCheck          ? RunKind::RelayCheck
               : dev.isCalibration ? RunKind::Calibration
                                   : RunKind::Verification;
    run.stopped = context.stopped;
    // Without a valid end time in the context, the moment of the snapshot is used.
    run.endedAt =
        context.endedAt.isValid() ? context.endedAt.toUTC() : QDateTime::currentDateTimeUtc();
    run.workstation =
        context.workstation.isEmpty() ? QSysInfo::machineHostName() : context.workstation;
    run.protocolPath = context.protocolPath;
    run.trace = context.trace;
    // The context's trace is copied whole, then its gaps are filled: the operator by
    // OperatorName(), the two versions only when they are empty.
    run.trace.operatorName = OperatorName(context.trace.operatorName);
    if (run.trace.programVersion.isEmpty()) run.trace.programVersion = ProgramVersion();
    if (run.trace.libraryVersion.isEmpty()) run.trace.libraryVersion = LinkLibraryVersion();
    run.job = Job(dev);
    run.job.documentFields = context.documentFields;

    for (int c = 0; c < 4; ++c) {
        // Skipping disabled channels means that an index into `devices` is not a channel number:
        // with channels 0 and 2 enabled, devices[1] is channel 2. The ascending loop also gives
        // the points their channel order.
        if (dev.dut[c].enabled == 0) continue;
        run.devices.push_back(Device(dev.dut[c], c));
        if (context.methodDocument)
            run.devices.back().methodDocument = context.methodDocument(run.devices.back().name);
    }

    if (!relayCheck) {
        // The points come first, since ChannelPassed() judges each device by them. In a relay
        // check no verdict is made and `passed` stays false.
        run.points = RecordedPoints(dev, run.devices);
        for (RunDevice& d : run.devices)
            d.passed = ChannelPassed(run.points, d.channel, d.allowedError, run.job.analysisFactor);
    } else {
        for (const RunDevice& d : run.devices) {
            // Indexed by channel, not by position in `devices`. Every enabled device gets a
            // record, even when neither relay is active.
            const orvel::TRelayRecord& r = dev.relays[d.channel];
            RunRelay relay;
            relay.channel = d.channel;
            relay.relay1Active = r.relay1Active != 0;
            relay.relay1On = Value(r.relay1OnPressure);
            relay.relay1Off = Value(r.relay1OffPressure);
            relay.relay2Active = r.relay2Active != 0;
            relay.relay2On = Value(r.relay2OnPressure);
            relay.relay2Off = Value(r.relay2OffPressure);
            run.relays.push_back(relay);
        }
    }
    return run;
}

namespace {

// NaN never equals itself, so without the second test each row holding a "no value" would look
// changed in every comparison.
bool SameValue(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Compares exactly, with no tolerance: an untouched row is a copy of the same numbers, and the
// smallest difference means an edit.
bool SamePoint(const RunPoint& a, const RunPoint& b) {
    return a.row == b.row && a.channel == b.channel && SameValue(a.percent, b.percent) &&
           SameValue(a.referenceKpa, b.referenceKpa) && SameValue(a.electrical, b.electrical) &&
           SameValue(a.idealElectrical, b.idealElectrical) && SameValue(a.pressure, b.pressure) &&
           SameValue(a.pressureKpa, b.pressureKpa) && SameValue(a.reducedError, b.reducedError) &&
           SameValue(a.uncertainty, b.uncertainty);
}

// The points of each row of a table.
std::map<int, std::vector<RunPoint>> ByRow(const std::vector<RunPoint>& points) {
    // The map sorts by row number, while the points within a row keep the order they had in the
    // list.
    std::map<int, std::vector<RunPoint>> rows;
    for (const RunPoint& p : points) rows[p.row].push_back(p);
    return rows;
}

}  // namespace

// Gives nothing when the tables are equal, so no empty revision arises. Example: with rows 0, 1, 2
// before and 0, 2, 3 now, where row 2 has new values, removedRows is 1, 2 and addedRows is 2, 3.
std::optional<RunRevision> ReviseRun(const RunRecord& run, const std::vector<RunPoint>& before,
                                     const std::vector<RunPoint>& now, int number) {
    const auto was = ByRow(before), is = ByRow(now);
    RunRevision revision;
    for (const auto& [row, points] : was) {
        const auto found = is.find(row);
        // The sizes are compared first because this form of std::equal reads as many points from
        // the second list as the first one has.
        const bool same =
            found != is.end() && found->second.size() == points.size() &&
            std::equal(points.begin(), points.end(), found->second.begin(), SamePoint);
        if (!same) revision.removedRows.push_back(row);
        // A changed row is listed as both removed and added.
        if (!same && found != is.end()) revision.addedRows.push_back(row);
    }
    for (const auto& [row, points] : is)
        if (was.find(row) == was.end()) revision.addedRows.push_back(row);
    if (revision.removedRows.empty() && revision.addedRows.empty()) return std::nullopt;
    // Changed rows were added before wholly new ones, so with row 5 changed and row 2 new the list
    // reads 5, 2 until sorted. removedRows is in order already, as it follows the map.
    std::sort(revision.addedRows.begin(), revision.addedRows.end());
    revision.uid = NewRecordUid();
    revision.runUid = run.uid;
    revision.number = number;
    revision.madeAt = QDateTime::currentDateTimeUtc();
    revision.workstation = QSysInfo::machineHostName();
    // The whole table is kept, not just the difference. `operatorName` is not set here.
    revision.points = now;
    return revision;
}

// Gives one point per used row and listed device. With pointIndex 5, row 2 deleted and two
// devices, that is 4 x 2 = 8 points.
std::vector<RunPoint> RecordedPoints(const orvel::TDev& dev,
                                     const std::vector<RunDevice>& devices) {
    std::vector<RunPoint> points;
    // Rows 0..pointIndex-1 were recorded; a row the operator deleted keeps
    // its place with its used flag cleared.
    const int rows = std::clamp(dev.pointIndex, 0, orvel::kMaxPoints);
    for (int k = 0; k < rows; ++k) {
        const orvel::ResultRow& row = dev.results[k];
        if (row.used == 0) continue;
        for (const RunDevice& d : devices) {
            const orvel::TResultChannel& r = row.channels[d.channel];
            RunPoint p;
            // The table index is kept and gaps are not closed, so the rows after a deleted one
            // keep their numbers and ReviseRun() can match them between tables.
            p.row = k;
            p.channel = d.channel;
            p.percent = Value(dev.points[k].percent);
            p.referenceKpa = Value(row.referencePressure);
            p.electrical = Value(r.electrical);
            p.idealElectrical = Value(r.idealElectrical);
            p.pressure = Value(r.pressure);
            p.pressureKpa = Value(r.pressureKpa);
            p.reducedError = Value(r.reducedError);
            p.uncertainty = Value(r.uncertainty);
            points.push_back(p);
        }
    }
    return points;
}

}  // namespace archive
