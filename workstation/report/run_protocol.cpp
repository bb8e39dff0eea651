#include "run_protocol.h"

#include <algorithm>
#include <map>

namespace report {

ReportInput InputFromRun(const archive::RunRecord& run,
                         const std::vector<archive::RunPoint>* points) {
    const archive::RunJob& job = run.job;
    ReportInput in;
    in.isCalibration = job.isCalibration;
    in.isPeriodic = job.isPeriodic;
    in.dialGaugeMode = job.dialGauge;
    in.referenceEquipment = job.referenceEquipment;
    in.ambientTemperature = job.ambientTemperature;
    in.ambientHumidity = job.ambientHumidity;
    in.ambientPressure = job.ambientPressure;
    in.protocolNumber = job.protocolNumber;
    in.protocolDate = job.protocolDate;
    in.analysisFactor = job.analysisFactor;
    in.tableDecimals = std::clamp(job.tableDecimals, 0, 9);
    in.unitFactor = job.unitFactor > 0 ? job.unitFactor : 1.0;
    in.displayUnit = job.displayUnit;
    in.documentPairs = job.documentFields;
    for (const archive::RunDevice& d : run.devices) {
        if (d.channel < 0 || d.channel >= kChannels) continue;
        ReportDevice& out = in.devices[static_cast<std::size_t>(d.channel)];
        out.enabled = true;
        out.name = d.name;
        out.model = d.model;
        out.serial = d.serial;
        out.inventory = d.inventory;
        out.owner = d.owner;
        out.unit = d.unit;
        out.outputUnit = d.outputUnit;
        out.methodDocument = d.methodDocument;
        out.signalType = d.signalType;
        out.allowedError = d.allowedError;
        out.lowerLimit = d.lowerLimit;
        out.upperLimit = d.upperLimit;
        out.outputLow = d.outputLow;
        out.outputHigh = d.outputHigh;
    }
    // Points come channel by channel for each row of the result table.
    std::map<int, ReportRow> rows;
    for (const archive::RunPoint& p : points != nullptr ? *points : run.points) {
        if (p.channel < 0 || p.channel >= kChannels) continue;
        ReportRow& row = rows[p.row];
        row.referenceKpa = p.referenceKpa;
        row.channels[static_cast<std::size_t>(p.channel)] = {
            p.electrical, p.idealElectrical, p.pressure, p.reducedError, p.uncertainty};
    }
    for (const auto& [index, row] : rows) in.rows.push_back(row);
    return in;
}

}  // namespace report
