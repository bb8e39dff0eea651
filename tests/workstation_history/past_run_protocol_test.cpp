// A run from the archive printed again through the spreadsheet helper and a
// real headless office: the protocol lands in the per-user reports folder
// and carries the stored run's device, rows and document fields.
#include "past_run_protocol.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "archive/archive_store.h"
#include "fods_reader.h"
#include "spreadsheet_helper.h"
#include "support/user_folders.h"

class PastRunProtocolTest : public QObject {
    Q_OBJECT
  private slots:
    void storedRunIsPrintedAgain();
};

// Stores a run, prints it through PastRunProtocol, then converts the result to flat XML so that
// its cells can be read as text.
void PastRunProtocolTest::storedRunIsPrintedAgain() {
    QTemporaryDir dir;
    // The reports folder is derived from the user's home, so this must be set before anything asks
    // for it. The check on ReportsFolder() below makes sure the protocol landed inside the
    // temporary folder.
    qputenv("HOME", dir.filePath("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("home/.config").toUtf8());

    archive::RunRecord run;
    run.uid = archive::NewRecordUid();
    run.endedAt = QDateTime::currentDateTimeUtc().addYears(-1);
    run.job.analysisFactor = 1;
    run.job.tableDecimals = 3;
    run.job.documentFields = {{"&CD_VERIF", "Иванов"}, {"&CD_VERIF_POS", "инженер"}};
    archive::RunDevice device;
    device.serial = "77/1";
    device.outputUnit = "мА";
    device.signalType = 1;
    device.outputLow = 4;
    device.outputHigh = 20;
    device.upperLimit = 100;
    device.allowedError = 0.2;
    run.devices.push_back(device);
    for (int k = 0; k < 3; ++k) {
        archive::RunPoint point;
        point.row = k;
        point.referenceKpa = 50.0 * k;
        // The points lie exactly on the 4...20 mA line: 0, 50 and 100 kPa give 4, 12 and 20 mA.
        point.electrical = 4 + 8.0 * k;
        point.reducedError = 0.05;
        run.points.push_back(point);
    }
    archive::ArchiveStore store;
    QVERIFY(store.Open(archive::ArchiveLocation::SQLiteFile(dir.filePath("a.sqlite"))));
    QVERIFY(store.WriteRun(run));
    // run.id is not set by hand; it is read only after WriteRun() has stored the run.
    const std::optional<archive::StoredRun> stored = store.LoadStoredRun(run.id);
    QVERIFY(stored);

    arm::SessionState session;
    session.setup.templatePath = [] { return QStringLiteral(TEST_TEMPLATE); };
    arm::PastRunProtocol protocol(session, QStringLiteral(ARM_CALC));
    QStringList errors;
    // Error texts are gathered here, so a failed print shows its reason in the check below.
    protocol.Writer().showError = [&](const QString&, const QString& text) { errors << text; };
    // The spy is connected before Write(), so the signal cannot be missed.
    QSignalSpy spy(&protocol, &arm::PastRunProtocol::finished);
    QVERIFY(protocol.Write(*stored));
    // No events are processed between the two calls, so the first job is still open and the second
    // must be refused.
    QVERIFY(!protocol.Write(*stored));  // one at a time
    QVERIFY(spy.wait(120000));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // The signal carries the run's uid, the path of the protocol and a message for the operator,
    // in that order.
    const QList<QVariant> answer = spy.takeFirst();
    QCOMPARE(answer.at(0).toString(), run.uid);
    const QString path = answer.at(1).toString();
    QCOMPARE(QFileInfo(path).path(), ws::ReportsFolder());
    QVERIFY(ws::ReportsFolder().startsWith(dir.path()));
    // The serial 77/1 has a slash, which cannot stand in a file name, so it becomes 77_1 there and
    // in the sheet name.
    QVERIFY(QFileInfo(path).fileName().contains("77_1"));
    QVERIFY(answer.at(2).toString().contains(path));

    report::SpreadsheetHelper helper(QStringLiteral(ARM_CALC));
    QSignalSpy converted(&helper, &report::SpreadsheetHelper::finished);
    const QString flat = dir.filePath("protocol.fods");
    QVERIFY(helper.SubmitConvert(path, flat) && converted.wait(120000));
    const ReadSheet* sheet = nullptr;
    const std::vector<ReadSheet> sheets = ReadFods(flat);
    for (const ReadSheet& s : sheets)
        if (s.name == "Протокол 77_1  (к.1)") sheet = &s;
    QVERIFY(sheet);
    QCOMPARE(sheet->rows.value(0), "77/1|мА|4...20 мА");
    QCOMPARE(sheet->rows.value(1), "инженер Иванов");
    // The numbers have three decimals because tableDecimals is 3; the cell before them is empty.
    QCOMPARE(sheet->rows.mid(2, 3),
             (QStringList{"|0.000|4.000|0.050", "|50.000|12.000|0.050", "|100.000|20.000|0.050"}));
    QCOMPARE(sheet->rows.value(5), "end положительные");
}

QTEST_MAIN(PastRunProtocolTest)
#include "past_run_protocol_test.moc"
