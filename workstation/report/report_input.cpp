#include "report_input.h"

#include <algorithm>

#include "orvel/tdev.h"
#include "support/record_qstring.h"

namespace report {

#define REPORT_FIELD(field) ws::FieldText(field, sizeof(field))

ReportInput SnapshotRecord(const orvel::TDev& dev, const QString& displayUnit,
                           const MethodDocumentFn& methodDocument) {
    ReportInput in;
    in.isCalibration = dev.isCalibration != 0;
    in.isPeriodic = dev.isPeriodic != 0;
    in.dialGaugeMode = dev.dialGaugeMode != 0;
    in.referenceEquipment = REPORT_FIELD(dev.referenceEquipment);
    in.ambientTemperature = REPORT_FIELD(dev.ambientTemperature);
    in.ambientHumidity = REPORT_FIELD(dev.ambientHumidity);
    in.ambientPressure = REPORT_FIELD(dev.ambientPressure);
    in.protocolNumber = REPORT_FIELD(dev.protocolNumber);
    in.protocolDate = REPORT_FIELD(dev.protocolDate);
    in.analysisFactor = dev.analysisFactor;
    in.tableDecimals = std::clamp(dev.tableDecimals, 0, 9);
    in.unitFactor = dev.unitFactor;
    in.displayUnit = displayUnit;
    for (int c = 0; c < kChannels; ++c) {
        const orvel::TDeviceUnderTest& d = dev.dut[c];
        ReportDevice& out = in.devices[c];
        out.enabled = d.enabled != 0;
        out.name = REPORT_FIELD(d.name);
        out.model = REPORT_FIELD(d.model);
        out.serial = REPORT_FIELD(d.serial);
        out.inventory = REPORT_FIELD(d.inventory);
        out.owner = REPORT_FIELD(d.owner);
        out.unit = REPORT_FIELD(d.unit);
        out.outputUnit = REPORT_FIELD(d.outputUnit);
        out.signalType = d.signalType;
        out.allowedError = d.allowedError;
        out.lowerLimit = d.lowerLimit;
        out.upperLimit = d.upperLimit;
        out.outputLow = d.outputLow;
        out.outputHigh = d.outputHigh;
        if (methodDocument) out.methodDocument = methodDocument(out.name);
    }
    const int recorded = std::clamp(dev.pointIndex, 0, orvel::kMaxPoints);
    for (int i = 0; i < recorded; ++i) {
        const orvel::ResultRow& row = dev.results[i];
        if (!row.used) continue;
        ReportRow out;
        out.referenceKpa = row.referencePressure;
        for (int c = 0; c < kChannels; ++c) {
            const orvel::TResultChannel& ch = row.channels[c];
            out.channels[c] = {ch.electrical, ch.idealElectrical, ch.pressure, ch.reducedError,
                               ch.uncertainty};
        }
        in.rows.push_back(out);
    }
    return in;
}

}  // namespace report
