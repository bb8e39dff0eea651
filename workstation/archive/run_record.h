// One finished run as the archive keeps it: the job, the devices under
// test, every used result row and the relay records, copied out of the
// shared record when the run ends. Plain data: the archive, its queue file
// and the history view pass it around; nothing here reads the record.
#ifndef ARM_ARCHIVE_RUN_RECORD_H
#define ARM_ARCHIVE_RUN_RECORD_H

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "orvel/orvel_api.h"

namespace archive {

enum class RunKind : int { Verification = 0, Calibration = 1, RelayCheck = 2 };

// The job block and what the operator had set for the run.
struct RunJob {
    QString protocolNumber;
    QString protocolDate;
    bool isCalibration = false;
    bool isPeriodic = false;
    QString ambientTemperature;
    QString ambientHumidity;
    QString ambientPressure;
    QString referenceEquipment;
    int readyTime = 0;  // s
    double readyCorridor = 0;
    double analysisFactor = 0;
    bool strictMode = false;
    int tableDecimals = 3;
    // The calibrator's display unit the protocol's reference column is
    // written in, and its factor from kPa.
    QString displayUnit;
    double unitFactor = 1;
    // Every channel's reading is taken by eye (a dial gauge among the
    // devices): the protocol shows no electrical signal.
    bool dialGauge = false;
    double rangeBase = 0;  // kPa
    double rangeSpan = 0;  // kPa
    // The calibrator and its external reference module.
    int family = ORVEL_FAMILY_BRASK;
    QString calibratorSerial;
    QString calibratorModel;
    int externalSerial = 0;  // 0: no external module in use
    // Settings of the calibrator the operator sees (display unit, pressure
    // type, averaging, readiness corridor), as "key=value" pairs.
    QString calibratorSettings;
    // Relay check settings.
    bool relay1Selected = false;
    bool relay2Selected = false;
    double relay1Nominal = 0, relay2Nominal = 0;
    double relay1Hysteresis = 0, relay2Hysteresis = 0;
    // The protocol's document fields ("&KEY", text): organisation,
    // verifier, head and the like, as the set-up offered them.
    std::vector<std::pair<QString, QString>> documentFields;
};

// A device under test on one channel (0..3) as it was during the run.
struct RunDevice {
    int channel = 0;
    QString name;
    QString model;
    QString serial;
    QString inventory;
    QString owner;
    double allowedError = 0;  // % of span
    double damping = 0;
    int transferFunction = 0;
    double lowerLimit = 0, upperLimit = 0;  // device unit
    double lowerLimitKpa = 0, upperLimitKpa = 0;
    QString unit;
    double outputLow = 0, outputHigh = 0;
    QString outputUnit;
    int signalType = ORVEL_SIGNAL_4_20_MA;
    double kpaFactor = 1;
    // The document the device was verified under (the methods list).
    QString methodDocument;
    bool passed = false;
};

// One channel of one recorded point. NaN where the run had no value.
struct RunPoint {
    int row = 0;  // index in the result table
    int channel = 0;
    double percent = 0;  // of the run's range
    double referenceKpa = 0;
    double electrical = 0;
    double idealElectrical = 0;
    double pressure = 0;  // device unit
    double pressureKpa = 0;
    double reducedError = 0;  // % of span
    double uncertainty = 0;   // device unit
};

// What a relay check found on one channel.
struct RunRelay {
    int channel = 0;
    bool relay1Active = false;
    double relay1On = 0, relay1Off = 0;  // kPa
    bool relay2Active = false;
    double relay2On = 0, relay2Off = 0;
};

// Who made the run and with what: the questions an auditor asks of every
// record. The calibrator (model, serial), its reference module, the
// ambient conditions and each device's method live in the job and the
// devices.
struct RunTrace {
    QString operatorName;    // the name in the program settings, else the login name
    QString programVersion;  // the program that made the run
    QString libraryVersion;  // the link library that ran it
    QDate calibratorDue;     // the calibrator's own calibration due date; invalid: not set
    QString templatePath;    // the protocol template chosen for the run
};

struct RunRecord {
    qint64 id = 0;  // given by the archive; 0 before the run is stored
    // Unique for every run ever made, so that a run written again (from the
    // queue after a lost reply, say) is recognised and not stored twice.
    QString uid;
    RunKind kind = RunKind::Verification;
    bool stopped = false;  // the operator stopped it before its end
    QDateTime endedAt;     // UTC
    QString workstation;   // host name of the bench's PC
    QString protocolPath;  // empty when no protocol was written
    RunTrace trace;
    RunJob job;
    std::vector<RunDevice> devices;  // enabled channels only, in channel order
    std::vector<RunPoint> points;    // in row order, then channel order
    std::vector<RunRelay> relays;    // relay checks only
};

// Rows the operator deleted or added by hand after the run: a revision of
// the run's table, kept beside the run, which stays as it was recorded.
struct RunRevision {
    QString uid;
    QString runUid;
    int number = 0;    // 1, 2, ... in the order made; 0 is the run's own table
    QDateTime madeAt;  // UTC
    QString workstation;
    QString operatorName;
    std::vector<int> removedRows;  // result-table rows gone since the table before
    std::vector<int> addedRows;    // rows new since then
    std::vector<RunPoint> points;  // the whole table after the change
};

// A protocol written for a stored run: the revision of the run's table it
// shows, the document fields it was written with and the SHA-256 of the
// file as written.
struct ProtocolRecord {
    QString uid;
    QString runUid;
    int revision = 0;     // 0: the table as the run recorded it
    QDateTime writtenAt;  // UTC
    QString workstation;
    QString operatorName;
    QString path;
    QString sha256;  // hex; empty when the file could not be read
    std::vector<std::pair<QString, QString>> documentFields;
};

// A HART operation that changed a transmitter.
struct HartOperationRecord {
    QString uid;
    QDateTime at;  // UTC
    QString workstation;
    QString operation;  // "zero trim", "current trim", ...
    int channel = 0;    // 0..3
    QString serial;
    bool ok = false;
    QString detail;
};

// A new unique identifier for a run or an operation.
QString NewRecordUid();

}  // namespace archive

#endif
