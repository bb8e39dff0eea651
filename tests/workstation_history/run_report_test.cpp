// A stored run turned into a protocol again gives the very replace-pair set
// that the run's copy gave when it ended.
#include "run_report.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>

#include "archive/archive_store.h"
#include "archive/run_snapshot.h"
#include "orvel/tdev.h"
#include "pressure_units.h"
#include "report_builder.h"
#include "run_protocol.h"
#include "support/record_qstring.h"
#include "support/user_folders.h"

class RunReportTest : public QObject {
    Q_OBJECT
  private slots:
    void storedRunGivesTheSameProtocolAsItsRecord();
    void reprintTakesTodaysTemplateAndReportsFolder();
    void reprintIsTheFirstProtocolAgain();
};

// Follows one snapshot along two ways: straight into a report input, and through the archive and
// back. Both inputs go through ReportBuilder, and the finished sets are compared, so a field lost
// or rounded in storage shows up if the protocol depends on it.
void RunReportTest::storedRunGivesTheSameProtocolAsItsRecord() {
    auto dev = std::make_unique<orvel::TDev>();
    std::memset(dev.get(), 0, sizeof(orvel::TDev));
    dev->analysisFactor = 0.7f;
    dev->tableDecimals = 3;
    dev->unitFactor = 0.001f;  // kPa -> MPa
    dev->isPeriodic = 1;
    ws::SetFieldText(dev->protocolNumber, sizeof dev->protocolNumber, "П-7");
    ws::SetFieldText(dev->ambientTemperature, sizeof dev->ambientTemperature, "21,5");
    // Channels 0 and 2 are used and 1 is left out, so code that takes a device's position in the
    // list for its channel number would be caught.
    for (int c : {0, 2}) {
        orvel::TDeviceUnderTest& d = dev->dut[c];
        d.enabled = 1;
        ws::SetFieldText(d.name, sizeof d.name, "Метран-150");
        ws::SetFieldText(d.serial, sizeof d.serial, c == 0 ? "12/3" : "45");
        ws::SetFieldText(d.unit, sizeof d.unit, "кПа");
        ws::SetFieldText(d.outputUnit, sizeof d.outputUnit, "мА");
        d.allowedError = 0.2f;
        d.upperLimit = d.upperLimitKpa = 600;
        d.outputLow = 4;
        d.outputHigh = 20;
        d.kpaFactor = 1;
    }
    for (int k = 0; k < 4; ++k) {
        orvel::ResultRow& row = dev->results[k];
        // Row 1 is marked unused while pointIndex below still counts all four rows, so three rows
        // must remain in the protocol.
        row.used = k == 1 ? 0 : 1;  // a row the operator deleted
        row.referencePressure = 150.0f * static_cast<float>(k) + 0.013f;
        for (int c : {0, 2}) {
            // The fifth value is the error: 0.05 is within the allowed 0.2, while channel index 2
            // gets 0.3 at the last row and fails because of it.
            row.channels[c] = {4.0f + 4.0f * static_cast<float>(k),
                               4.0f + 4.0f * static_cast<float>(k),
                               row.referencePressure,
                               row.referencePressure,
                               c == 2 && k == 3 ? 0.3f : 0.05f,
                               0.0123f};
        }
    }
    dev->pointIndex = 4;
    const std::vector<std::pair<QString, QString>> document = {{"&CD_ORG", "Лаборатория"},
                                                               {"&D1_SH_NUM", "x"}};

    dev->unitIndex = 1;
    dev->dialGaugeMode = 1;

    // The run's one copy, as the run view takes it when the run ends.
    archive::SnapshotContext context;
    context.documentFields = document;
    // The method document is looked up when the snapshot is taken and then travels with the run.
    context.methodDocument = [](const QString& name) { return "МИ для " + name; };
    const archive::RunRecord ended = archive::SnapshotRun(*dev, context);
    report::ReportInput atTheEnd = report::InputFromRun(ended);
    QCOMPARE(atTheEnd.displayUnit, arm::DisplayUnitName(1));
    // The record holds a float, and 0.001f widened to double is not equal to the double 0.001, so
    // the expected value is widened the same way.
    QCOMPARE(atTheEnd.unitFactor, double(0.001f));
    QVERIFY(atTheEnd.dialGaugeMode);
    QCOMPARE(atTheEnd.devices[2].methodDocument, QString("МИ для Метран-150"));
    QCOMPARE(atTheEnd.documentPairs, document);

    QTemporaryDir dir;
    archive::ArchiveStore store;
    QVERIFY(store.Open(archive::ArchiveLocation::SQLiteFile(dir.filePath("a.sqlite"))));
    // Written from a copy, so ended stays as the snapshot gave it.
    archive::RunRecord run = ended;
    QVERIFY(store.WriteRun(run));
    const std::optional<archive::RunRecord> stored = store.LoadRun(run.id);
    QVERIFY(stored.has_value());
    report::ReportInput fromArchive = report::InputFromRun(*stored);

    // A run does not carry the template path or the reports folder. Both inputs get the same ones,
    // or the report paths compared below would differ for that reason alone.
    for (report::ReportInput* in : {&atTheEnd, &fromArchive}) {
        in->templatePath = dir.filePath("Протокол поверки.xls");
        in->reportsFolder = dir.path();
    }
    report::ReportBuilder a(atTheEnd), b(fromArchive);
    QCOMPARE(a.BuildReport(), 0);
    QCOMPARE(b.BuildReport(), 0);
    QCOMPARE(b.set().pairs(), a.set().pairs());
    QCOMPARE(b.set().hiddenSheets(), a.set().hiddenSheets());
    // Four rows were measured and one of them was deleted.
    QCOMPARE(b.set().valueCount(), 3);
    QCOMPARE(b.set().columns().size(), a.set().columns().size());
    // The sizes are compared first, so the index is valid in both lists.
    for (std::size_t i = 0; i < a.set().columns().size(); ++i) {
        QCOMPARE(b.set().columns()[i].key, a.set().columns()[i].key);
        QCOMPARE(b.set().columns()[i].values, a.set().columns()[i].values);
    }
    QCOMPARE(b.set().reportPath(), a.set().reportPath());
    // Channel 3 failed at its last point, in both.
    QVERIFY(a.ChannelPassed(0) && !a.ChannelPassed(2));
    QVERIFY(b.ChannelPassed(0) && !b.ChannelPassed(2));
}

// Separates what a reprint takes from today's session, the template and the reports folder, from
// what it keeps from the run: the unit, its factor and the method document.
void RunReportTest::reprintTakesTodaysTemplateAndReportsFolder() {
    archive::RunRecord run;
    run.job.displayUnit = "МПа";
    run.job.unitFactor = 0.001;
    run.devices.push_back({});
    // The one device stands at position 0 of the list but belongs to channel 1, so the report
    // input must enable entry 1 and leave entry 0 off.
    run.devices[0].channel = 1;
    run.devices[0].name = "Метран-150";
    run.devices[0].methodDocument = "МИ 4212-012";
    arm::SessionState session;
    session.setup.templatePath = [] { return QString("/opt/t/Протокол поверки.xls"); };
    // Today's methods list says otherwise: the protocol keeps what the run
    // was verified under.
    session.setup.methodDocument = [](const QString&) { return QString("МИ 1997"); };
    const report::ReportInput in = arm::ReprintInput({run, {}, {}}, session);
    QCOMPARE(in.templatePath, QString("/opt/t/Протокол поверки.xls"));
    QCOMPARE(in.reportsFolder, ws::ReportsFolder());
    QCOMPARE(in.displayUnit, QString("МПа"));
    QCOMPARE(in.unitFactor, 0.001);
    QVERIFY(in.devices[1].enabled && !in.devices[0].enabled);
    QCOMPARE(in.devices[1].methodDocument, QString("МИ 4212-012"));
    // No set-up view: no template, which the writer refuses with its text.
    QVERIFY(arm::ReprintInput({run, {}, {}}, arm::SessionState{}).templatePath.isEmpty());
}

// Printed again, a run shows what its first protocol showed: the revision
// of its table and the document fields that protocol was written with.
void RunReportTest::reprintIsTheFirstProtocolAgain() {
    archive::StoredRun stored;
    archive::RunRecord& run = stored.run;
    run.uid = "run-1";
    run.job.documentFields = {{"&CD_ORG", "при запуске"}};
    run.devices.push_back({});
    for (int k = 0; k < 3; ++k) {
        archive::RunPoint p;
        p.row = k;
        p.referenceKpa = 100.0 * k;
        run.points.push_back(p);
    }
    const arm::SessionState session;
    // No protocol yet: the run's own table and fields.
    report::ReportInput in = arm::ReprintInput(stored, session);
    // With no revisions and no protocols, all three measured rows are printed.
    QCOMPARE(in.rows.size(), std::size_t(3));
    QCOMPARE(in.documentPairs, run.job.documentFields);

    // Row 2 deleted, protocol written; then row 3 deleted, protocol again.
    std::optional<archive::RunRevision> first =
        archive::ReviseRun(run, run.points, {run.points[0], run.points[2]}, 1);
    QVERIFY(first.has_value());
    // removedRows counts from zero, so the 1 is the second row of the table.
    QCOMPARE(first->removedRows, std::vector<int>{1});
    // The second revision starts from the points the first one left, rows 0 and 2, and keeps row 0
    // alone.
    std::optional<archive::RunRevision> second =
        archive::ReviseRun(run, first->points, {run.points[0]}, 2);
    stored.revisions = {*first, *second};
    // The third value is the number of the revision the protocol was printed from: 1 for the first
    // protocol and 2 for the second.
    stored.protocols.push_back(
        {"p1", "run-1", 1, {}, "pc", "", "/r/1.xls", "", {{"&CD_ORG", "А"}}});
    stored.protocols.push_back(
        {"p2", "run-1", 2, {}, "pc", "", "/r/2.xls", "", {{"&CD_ORG", "Б"}}});
    in = arm::ReprintInput(stored, session);
    // The first protocol decides, not the latest: its revision has two rows, at 0 and 200 kPa, and
    // its fields say "А". Taking the latest one would give a single row and "Б".
    QCOMPARE(in.rows.size(), std::size_t(2));
    QCOMPARE(in.rows[1].referenceKpa, 200.0);
    QCOMPARE(in.documentPairs, (std::vector<std::pair<QString, QString>>{{"&CD_ORG", "А"}}));
}

QTEST_MAIN(RunReportTest)
#include "run_report_test.moc"
