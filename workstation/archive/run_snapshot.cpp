#include "archive/run_snapshot.h"

#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <cmath>

#include "archive/pass_rule.h"
#include "orvel/tdev.h"
#include "support/record_qstring.h"

namespace archive {

QString NewRecordUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

namespace {

// NaN stays NaN: the archive stores it as "no value".
double Value(float v) {
    return static_cast<double>(v);
}

QString CalibratorSettings(const orvel::TDev& dev) {
    return QStringLiteral(
               "unit=%1;pressureType=%2;averaging=%3;decimals=%4;corridor1=%5;corridor2=%6;"
               "source=%7;unitFactor=%8")
        .arg(dev.unitIndex)
        .arg(dev.pressureType)
        .arg(dev.averaging)
        .arg(dev.decimals)
        .arg(static_cast<double>(dev.readinessCorridor1))
        .arg(static_cast<double>(dev.readinessCorridor2))
        .arg(dev.pressureSource)
        .arg(static_cast<double>(dev.unitFactor), 0, 'g', 17);
}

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
    job.tableDecimals = dev.tableDecimals;
    job.rangeBase = Value(dev.rangeBase);
    job.rangeSpan = Value(dev.rangeSpan);
    job.family = dev.family;
    job.calibratorSerial = ws::FieldText(dev.serialNumber);
    job.calibratorModel = dev.family == 1 ? ws::FieldText(dev.model.modelText)
                                          : QString::number(dev.model.brask.modelCode);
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

RunRecord SnapshotRun(const orvel::TDev& dev, const SnapshotContext& context) {
    RunRecord run;
    run.uid = NewRecordUid();
    const bool relayCheck = dev.runMode == 1;
    run.kind = relayCheck          ? RunKind::RelayCheck
               : dev.isCalibration ? RunKind::Calibration
                                   : RunKind::Verification;
    run.stopped = context.stopped;
    run.endedAt =
        context.endedAt.isValid() ? context.endedAt.toUTC() : QDateTime::currentDateTimeUtc();
    run.workstation =
        context.workstation.isEmpty() ? QSysInfo::machineHostName() : context.workstation;
    run.protocolPath = context.protocolPath;
    run.job = Job(dev);
    run.job.documentFields = context.documentFields;

    for (int c = 0; c < 4; ++c)
        if (dev.dut[c].enabled != 0) run.devices.push_back(Device(dev.dut[c], c));

    if (!relayCheck) {
        // Rows 0..pointIndex-1 were recorded; a row the operator deleted
        // keeps its place with its used flag cleared.
        const int rows = std::clamp(dev.pointIndex, 0, orvel::kMaxPoints);
        for (int k = 0; k < rows; ++k) {
            const orvel::ResultRow& row = dev.results[k];
            if (row.used == 0) continue;
            for (const RunDevice& d : run.devices) {
                const orvel::TResultChannel& r = row.channels[d.channel];
                RunPoint p;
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
                run.points.push_back(p);
            }
        }
        for (RunDevice& d : run.devices)
            d.passed = ChannelPassed(run.points, d.channel, d.allowedError, run.job.analysisFactor);
    } else {
        for (const RunDevice& d : run.devices) {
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

}  // namespace archive
