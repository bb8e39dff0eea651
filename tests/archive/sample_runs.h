// Runs to store in tests: every field set, NaN where the record may hold
// "no value", Cyrillic texts.
#ifndef ORVEL_TESTS_ARCHIVE_SAMPLE_RUNS_H
#define ORVEL_TESTS_ARCHIVE_SAMPLE_RUNS_H

#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <limits>

#include "archive/run_record.h"

namespace testing_archive {

// Builds a run with two devices, on channels 0 and 2, and `rows` points for each. The gap at
// channel 1 exposes code that takes a device's index for its channel. With 0 rows the run has
// devices but no points. The default time has 250 ms, so a store that cuts times to whole seconds
// fails the comparison.
inline archive::RunRecord SampleRun(const QString& serial, int rows = 5,
                                    const QDateTime& at = QDateTime(QDate(2026, 3, 14),
                                                                    QTime(10, 30, 15, 250),
                                                                    Qt::UTC)) {
    archive::RunRecord run;
    // A new uid on each call, so two sample runs with the same serial are still different runs.
    run.uid = archive::NewRecordUid();
    run.kind = archive::RunKind::Verification;
    run.endedAt = at;
    run.workstation = "стенд-1";
    run.protocolPath = "/home/op/Протокол поверки ДД №№ " + serial + " .xls";
    run.trace = {"Петрова А. В.", "arm_brask 1.0.0.0", "liborvel.so sha256:0123456789abcdef",
                 QDate(2026, 11, 30), "/opt/orvel/template_xml/Протокол поверки.xls"};
    archive::RunJob& j = run.job;
    j.protocolNumber = "П-17/3";
    j.protocolDate = "14.03.2026";
    j.isPeriodic = true;
    j.ambientTemperature = "21,5";
    j.ambientHumidity = "45";
    j.ambientPressure = "748";
    j.referenceEquipment = "Brask № 1207, Tulm № 33";
    j.readyTime = 5;
    j.readyCorridor = 0.05;
    j.analysisFactor = 0.7;
    j.tableDecimals = 3;
    j.rangeBase = 0;
    j.rangeSpan = 600;
    j.calibratorSerial = "1207";
    j.calibratorModel = "41";
    j.externalSerial = 33;
    // This text says unit=0 and names no factor, while the two fields below hold МПа and 0.001. A
    // store that worked them out of the text instead of keeping them would be noticed.
    j.calibratorSettings = "unit=0;averaging=5";
    j.displayUnit = "МПа";
    j.unitFactor = 0.001;
    j.dialGauge = true;
    j.relay1Nominal = std::numeric_limits<double>::quiet_NaN();
    j.documentFields = {{"&CD_ORG", "ООО «Поверка»"}, {"&CD_VERIF", "Иванов И. И."}};
    for (int c : {0, 2}) {
        archive::RunDevice d;
        d.channel = c;
        d.name = "Метран-150";
        d.model = "150TG";
        // Given "A100", channel 0 gets "A100" and channel 2 "A100-b", so a search for the exact
        // serial finds one device of the run.
        d.serial = c == 0 ? serial : serial + "-b";
        d.inventory = "инв. 5";
        d.owner = "ООО «Поверка»";
        d.allowedError = 0.2;
        d.lowerLimit = 0;
        d.upperLimit = 0.6;
        d.lowerLimitKpa = 0;
        d.upperLimitKpa = 600;
        d.unit = "МПа";
        d.outputLow = 4;
        d.outputHigh = 20;
        d.outputUnit = "мА";
        // Turns the device's unit into kPa: the upper limit of 0.6 times 1000 is the 600 in
        // upperLimitKpa.
        d.kpaFactor = 1000;
        // Set by hand and not worked out from the points, so each run has one passed and one
        // failed device.
        d.passed = c == 0;
        d.methodDocument = "МИ 4212-012";
        run.devices.push_back(d);
    }
    // Points go in by row and then by channel. ExpectSameRun compares them by index, so a store
    // has to give them back in this order.
    for (int k = 0; k < rows; ++k) {
        for (int c : {0, 2}) {
            archive::RunPoint p;
            p.row = k;
            p.channel = c;
            // The default five rows run from 0 to 100 % in steps of 25.
            p.percent = 25.0 * k;
            p.referenceKpa = 150.0 * k + 0.01;
            // 4 to 20 over five rows. Channel 2 is shifted by 0.002, so points swapped between
            // channels do not compare equal.
            p.electrical = 4 + 4.0 * k + 0.001 * c;
            p.idealElectrical = 4 + 4.0 * k;
            p.pressure = 0.15 * k;
            p.pressureKpa = 150.0 * k + 0.3;
            // Gives both signs: row 3 has 0.15 on channel 0 and -0.05 on channel 2.
            p.reducedError = 0.05 * k - 0.1 * c;
            // The first row has no uncertainty, so each run with points also tests that NaN
            // survives storage.
            p.uncertainty = k == 0 ? std::numeric_limits<double>::quiet_NaN() : 0.012;
            run.points.push_back(p);
        }
    }
    return run;
}

// Equal, with NaN equal to NaN.
inline void ExpectSame(double a, double b, const char* what) {
    // EXPECT_DOUBLE_EQ fails for two NaNs, since NaN equals nothing, so they are handled first.
    // NaN on one side only is a failure.
    if (std::isnan(a) || std::isnan(b))
        EXPECT_TRUE(std::isnan(a) && std::isnan(b)) << what << ": " << a << " vs " << b;
    else
        EXPECT_DOUBLE_EQ(a, b) << what;
}

// Compares field by field, so a failure names the field that differs. Runs are matched by uid; the
// database id is not compared.
inline void ExpectSameRun(const archive::RunRecord& a, const archive::RunRecord& b) {
    EXPECT_EQ(a.uid, b.uid);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.stopped, b.stopped);
    EXPECT_EQ(a.endedAt, b.endedAt);
    EXPECT_EQ(a.workstation, b.workstation);
    EXPECT_EQ(a.protocolPath, b.protocolPath);
    EXPECT_EQ(a.trace.operatorName, b.trace.operatorName);
    EXPECT_EQ(a.trace.programVersion, b.trace.programVersion);
    EXPECT_EQ(a.trace.libraryVersion, b.trace.libraryVersion);
    EXPECT_EQ(a.trace.calibratorDue, b.trace.calibratorDue);
    EXPECT_EQ(a.trace.templatePath, b.trace.templatePath);
    EXPECT_EQ(a.job.protocolNumber, b.job.protocolNumber);
    EXPECT_EQ(a.job.ambientTemperature, b.job.ambientTemperature);
    EXPECT_EQ(a.job.referenceEquipment, b.job.referenceEquipment);
    EXPECT_EQ(a.job.isPeriodic, b.job.isPeriodic);
    EXPECT_EQ(a.job.externalSerial, b.job.externalSerial);
    EXPECT_EQ(a.job.calibratorSettings, b.job.calibratorSettings);
    EXPECT_EQ(a.job.documentFields, b.job.documentFields);
    EXPECT_EQ(a.job.displayUnit, b.job.displayUnit);
    ExpectSame(a.job.unitFactor, b.job.unitFactor, "unitFactor");
    EXPECT_EQ(a.job.dialGauge, b.job.dialGauge);
    EXPECT_EQ(a.job.tableDecimals, b.job.tableDecimals);
    ExpectSame(a.job.analysisFactor, b.job.analysisFactor, "analysisFactor");
    ExpectSame(a.job.relay1Nominal, b.job.relay1Nominal, "relay1Nominal");
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
    // function, and the calling test goes on.
    ASSERT_EQ(a.devices.size(), b.devices.size());
    for (size_t i = 0; i < a.devices.size(); ++i) {
        EXPECT_EQ(a.devices[i].channel, b.devices[i].channel);
        EXPECT_EQ(a.devices[i].serial, b.devices[i].serial);
        EXPECT_EQ(a.devices[i].name, b.devices[i].name);
        EXPECT_EQ(a.devices[i].owner, b.devices[i].owner);
        EXPECT_EQ(a.devices[i].unit, b.devices[i].unit);
        EXPECT_EQ(a.devices[i].passed, b.devices[i].passed);
        EXPECT_EQ(a.devices[i].methodDocument, b.devices[i].methodDocument);
        ExpectSame(a.devices[i].kpaFactor, b.devices[i].kpaFactor, "kpaFactor");
        ExpectSame(a.devices[i].upperLimitKpa, b.devices[i].upperLimitKpa, "upperLimitKpa");
    }
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i) {
        const archive::RunPoint& p = a.points[i];
        const archive::RunPoint& q = b.points[i];
        EXPECT_EQ(p.row, q.row);
        EXPECT_EQ(p.channel, q.channel);
        ExpectSame(p.percent, q.percent, "percent");
        ExpectSame(p.referenceKpa, q.referenceKpa, "reference");
        ExpectSame(p.electrical, q.electrical, "electrical");
        ExpectSame(p.idealElectrical, q.idealElectrical, "ideal");
        ExpectSame(p.pressure, q.pressure, "pressure");
        ExpectSame(p.pressureKpa, q.pressureKpa, "pressureKpa");
        ExpectSame(p.reducedError, q.reducedError, "reducedError");
        ExpectSame(p.uncertainty, q.uncertainty, "uncertainty");
    }
    // A run without relays passes here with both lists empty; a test that wants relays compared
    // has to add them itself.
    ASSERT_EQ(a.relays.size(), b.relays.size());
    for (size_t i = 0; i < a.relays.size(); ++i) {
        EXPECT_EQ(a.relays[i].relay1Active, b.relays[i].relay1Active);
        ExpectSame(a.relays[i].relay1On, b.relays[i].relay1On, "relay1On");
        ExpectSame(a.relays[i].relay2Off, b.relays[i].relay2Off, "relay2Off");
    }
}

}  // namespace testing_archive

#endif
