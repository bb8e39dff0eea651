// Everything a protocol needs, made from the copy of the run taken when it
// ended (run_protocol.h). The library keeps stepping while the helper
// works, so the report never reads the record itself.
#ifndef WS_REPORT_REPORT_INPUT_H
#define WS_REPORT_REPORT_INPUT_H

#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "orvel/orvel_api.h"

namespace report {

constexpr int kChannels = 4;

struct ReportDevice {
    bool enabled = false;
    QString name, model, serial, inventory, owner, unit, outputUnit, methodDocument;
    int signalType = ORVEL_SIGNAL_4_20_MA;
    double allowedError = 0, lowerLimit = 0, upperLimit = 0, outputLow = 0, outputHigh = 0;
};

struct ReportRowChannel {
    double electrical = 0, idealElectrical = 0, pressure = 0, reducedError = 0, uncertainty = 0;
};

struct ReportRow {
    double referenceKpa = 0;
    std::array<ReportRowChannel, kChannels> channels{};
};

struct ReportInput {
    QString templatePath;
    QString reportsFolder;
    bool isCalibration = false;
    bool isPeriodic = false;
    bool dialGaugeMode = false;
    QString referenceEquipment, ambientTemperature, ambientHumidity, ambientPressure;
    QString protocolNumber, protocolDate;
    double analysisFactor = 1;
    int tableDecimals = 3;
    double unitFactor = 1;  // kPa -> display unit
    QString displayUnit;
    std::array<ReportDevice, kChannels> devices{};
    // The used rows among the recorded ones, in table order.
    std::vector<ReportRow> rows;
    // The document fields ("&KEY", text), as the set-up offers them.
    std::vector<std::pair<QString, QString>> documentPairs;
};

}  // namespace report

#endif
