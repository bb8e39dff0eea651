// The spreadsheet helper against a real headless office: one helper (one
// office start) serves every test here; each result is read back by having
// the same office save it as flat XML.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#if defined(ORVELCTL)
#include "archive/archive_store.h"
#endif
#include "fods_reader.h"
#include "report_builder.h"
#include "report_job.h"
#include "spreadsheet_helper.h"
#include "support/text_codec.h"

using namespace report;

namespace {

// Runs complete report jobs through a real office and checks the workbooks that come out.
// OneChannelInput makes a run snapshot, ReportBuilder turns it into a set of replacements, and Run
// saves that set as a job file, submits it to the shared helper and waits for the answer. ReadBack
// sends the finished workbook through the same helper again, so that sheet names, visibility and
// cell texts can be compared. Reports gather in one folder across tests, so some tests for refused
// jobs compare its listing before and after. The last test runs orvelctl and checks its protocol
// and archive entry.
ReportInput OneChannelInput(const QString& templatePath, const QString& folder, double error) {
    ReportInput in;
    in.templatePath = templatePath;
    in.reportsFolder = folder;
    in.tableDecimals = 3;
    in.unitFactor = 1;
    in.displayUnit = "кПа";
    in.analysisFactor = 1;
    ReportDevice& d = in.devices[0];
    d.enabled = true;
    // The slash stays in cell texts ("12/3") but becomes "_" in file and sheet names ("12_3"), so
    // the tests can tell the two uses apart.
    d.serial = "12/3";
    d.outputUnit = "мА";
    d.signalType = 1;
    d.outputLow = 4;
    d.outputHigh = 20;
    d.upperLimit = 100;
    // With analysisFactor 1 the limit stays 0.2, so an error of 0.1 passes and 0.3 fails.
    d.allowedError = 0.2;
    for (int i = 0; i < 5; ++i) {
        ReportRow row;
        row.referenceKpa = 25.0 * i;
        // The extra 0.00049 is less than half of the third decimal: 4.00049 must read 4.000 in the
        // table, and 20.00049 must read 20.000.
        row.channels[0].electrical = 4 + 4.0 * i + 0.00049;
        row.channels[0].reducedError = error;
        in.rows.push_back(row);
    }
    // The short key comes first on purpose: the replace set refuses a longer key after one it
    // contains, so the builder has to reorder these two.
    in.documentPairs = {{"&CD_VERIF", "Иванов"}, {"&CD_VERIF_POS", "инженер"}};
    return in;
}

// Matches the whole name, double spaces included, and gives null when no sheet has it. The pointer
// leads into the caller's vector and is good only while that vector lives unchanged.
const ReadSheet* Sheet(const std::vector<ReadSheet>& sheets, const QString& name) {
    for (const auto& s : sheets) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

}  // namespace

class CalcOfficeTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls initTestCase before the first test and cleanupTestCase after the last, and
    // runs the tests in the order declared here. A slot ending in _data supplies the rows for the
    // test of the same name.
    void initTestCase();
    void cleanupTestCase();
    void fillsTheTemplate_data();
    void fillsTheTemplate();
    void ownTemplateLeavesNoPlaceholder();
    void missingTemplateLeavesNoFile();
    void whatIsNotASpreadsheetIsRefused_data();
    void whatIsNotASpreadsheetIsRefused();
    void failureAfterTheCopyLeavesNoCopy();
    void orvelctlWritesTheProtocolOfItsRun();

  private:
    HelperResult Run(const ReportJob& job);
    std::vector<ReadSheet> ReadBack(const QString& workbook);

    // Null until initTestCase makes it and again after cleanupTestCase.
    std::unique_ptr<SpreadsheetHelper> helper_;
    // Holds job files, flat copies, made-up templates and the reports folder; its destructor
    // removes them together.
    QTemporaryDir dir_;
    QString reports_;
};

void CalcOfficeTest::initTestCase() {
    helper_ = std::make_unique<SpreadsheetHelper>(QStringLiteral(ARM_CALC));
    // Spaces, "#" and Cyrillic in the folder: the file URL must carry them.
    reports_ = dir_.filePath("отчёты #1 x");
    // The folder must exist before the first job, since the reports are written straight into it.
    QVERIFY(QDir().mkpath(reports_));
}

void CalcOfficeTest::cleanupTestCase() {
    // Members are destroyed in reverse order, so dir_ would go before helper_. Resetting here ends
    // the helper while its files still exist.
    helper_.reset();
}

// Submits one job and blocks until the helper reports back. Code -100 marks a failure on the
// test's own side (job not saved, not accepted, or no answer within 120 s), apart from the codes
// the tests expect from the helper.
HelperResult CalcOfficeTest::Run(const ReportJob& job) {
    static int count = 0;
    // The static counter gives each job its own file (job1.json, job2.json), so a later job does
    // not overwrite an earlier one.
    const QString path = dir_.filePath(QString("job%1.json").arg(++count));
    if (!SaveJobFile(job, path)) return {-100, {}, {}, "job not saved", {}};
    // The spy must be listening before Submit, or a quick answer could be missed and the wait
    // would run to its limit.
    QSignalSpy spy(helper_.get(), &SpreadsheetHelper::finished);
    if (!helper_->Submit(path) || !spy.wait(120000)) return {-100, {}, {}, "no answer", {}};
    return spy.takeFirst().at(0).value<HelperResult>();
}

// Has the helper convert the workbook to flat XML and parses that. The conversion's own result is
// not looked at: without a flat file ReadFods returns no sheets, and the callers' sheet counts
// fail.
std::vector<ReadSheet> CalcOfficeTest::ReadBack(const QString& workbook) {
    // The flat copy goes into dir_, not reports_, so it does not disturb the tests that compare
    // the listing of the reports folder.
    const QString flat = dir_.filePath(QFileInfo(workbook).completeBaseName() + ".fods");
    QSignalSpy spy(helper_.get(), &SpreadsheetHelper::finished);
    if (!helper_->SubmitConvert(workbook, flat) || !spy.wait(120000)) return {};
    return ReadFods(flat);
}

// One row on each side of the 0.2 limit. The document that applies is found under its new name,
// while the other is found under its key, because a hidden sheet is not renamed.
void CalcOfficeTest::fillsTheTemplate_data() {
    QTest::addColumn<double>("error");
    QTest::addColumn<QString>("shownDocument");
    QTest::addColumn<QString>("hiddenSheet");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("passed") << 0.1 << "свидетельство 12_3 (к.1)"
                            << "&DEV_VER_1"
                            << "положительные";
    QTest::newRow("failed") << 0.3 << "извещение 12_3 (к.1)"
                            << "&DEV_VCR_1"
                            << "отрицательные";
}

void CalcOfficeTest::fillsTheTemplate() {
    QFETCH(double, error);
    QFETCH(QString, shownDocument);
    QFETCH(QString, hiddenSheet);
    QFETCH(QString, verdict);
    ReportBuilder builder(OneChannelInput(TEST_TEMPLATE, reports_, error));
    QCOMPARE(builder.BuildReport(), 0);
    // The second member asks for a PDF beside the workbook; the tests that pass false get an empty
    // pdfPath or do not look at it.
    ReportJob job{builder.set(), true};
    const HelperResult result = Run(job);
    QVERIFY2(result.code == 0, qPrintable(result.errorText + " " + result.detail));
    QCOMPARE(result.reportPath, builder.set().reportPath());
    QVERIFY(QFileInfo(result.reportPath).fileName().contains("12_3"));
    QVERIFY(result.reportPath.endsWith(".xls"));
    // QFileInfo gives size 0 for a missing file too, so this one check covers both a missing and
    // an empty PDF.
    QVERIFY(QFileInfo(result.pdfPath).size() > 0);

    const auto sheets = ReadBack(result.reportPath);
    // Hidden sheets count as well: the protocol, the shown document, the hidden document and
    // "plain".
    QCOMPARE(sheets.size(), size_t(4));
    const ReadSheet* protocol = Sheet(sheets, "Протокол 12_3  (к.1)");
    QVERIFY(protocol);
    QVERIFY(protocol->visible);
    // Longer keys replaced before the shorter keys they contain.
    QCOMPARE(protocol->rows.value(0), "12/3|мА|4...20 мА");
    // Had &CD_VERIF been replaced first, &CD_VERIF_POS would have turned into "Иванов_POS".
    QCOMPARE(protocol->rows.value(1), "инженер Иванов");
    // Five rows: four inserted above the marker's row, values to 3 decimals.
    const QString e = QString::number(error, 'f', 3);
    // The leading bar is the empty first column. The five rows start at index 2, after the two
    // heading rows.
    QCOMPARE(protocol->rows.mid(2, 5),
             (QStringList{"|0.000|4.000|" + e, "|25.000|8.000|" + e, "|50.000|12.000|" + e,
                          "|75.000|16.000|" + e, "|100.000|20.000|" + e}));
    // Index 7 is 2 + 5: the line below the table moved down with the inserted rows, and its key
    // was still replaced.
    QCOMPARE(protocol->rows.value(7), "end " + verdict);

    const ReadSheet* shown = Sheet(sheets, shownDocument);
    QVERIFY(shown && shown->visible);
    // Dropping the text up to the first space leaves the serial, so one expectation serves both
    // kinds of document.
    QCOMPARE(shown->rows.value(0).section(' ', 1), "12/3");
    const ReadSheet* hidden = Sheet(sheets, hiddenSheet);
    QVERIFY(hidden && !hidden->visible);
    QVERIFY(hidden->rows.value(0).contains("&D1_SERIAL"));  // a hidden sheet is left alone
    // A sheet without the table marker keeps its column keys; a key inside
    // a formula is replaced there and the formula computes with it.
    const ReadSheet* plain = Sheet(sheets, "plain");
    QVERIFY(plain);
    QCOMPARE(plain->rows, (QStringList{"&ET_REFF_I", "12/3", "S/N 12/3"}));
}

void CalcOfficeTest::ownTemplateLeavesNoPlaceholder() {
    ReportInput in = OneChannelInput(PROTOCOL_TEMPLATE, reports_, 0.1);
    // The five rows grow to 20 by repeating the last one.
    in.rows.resize(20, in.rows.back());
    // The remaining channels copy the first and get serials S2, S3 and S4, which keeps their sheet
    // names distinct.
    for (int c = 1; c < kChannels; ++c) {
        in.devices[c] = in.devices[0];
        in.devices[c].serial = QString("S%1").arg(c + 1);
    }
    in.documentPairs.clear();
    for (const char* key :
         {"&D1_SH_NUM", "&CD_DATE", "&CD_ORG", "&CD_CRT_NUM", "&CD_ADDRESS", "&CD_VERIF_POS",
          "&CD_VERIF", "&CD_CHEF_POS", "&CD_CHEF", "&CD_VRCOEFF"}) {
        // The value has no "&", so an "&" found later in a visible sheet can only be a key that
        // was not replaced.
        in.documentPairs.emplace_back(key, "x");
    }
    ReportBuilder builder(in);
    QCOMPARE(builder.BuildReport(), 0);
    const HelperResult result = Run({builder.set(), false});
    QVERIFY2(result.code == 0, qPrintable(result.errorText + " " + result.detail));
    QVERIFY(result.pdfPath.isEmpty());
    const auto sheets = ReadBack(result.reportPath);
    // Four sheets for each of four channels. One per channel is hidden, which leaves the 12
    // visible ones counted below.
    QCOMPARE(sheets.size(), size_t(16));
    int visible = 0;
    for (const ReadSheet& sheet : sheets) {
        // Hidden sheets keep their keys by design, so they are left out of the placeholder check.
        if (!sheet.visible) continue;
        ++visible;
        QVERIFY2(!sheet.name.startsWith('&'), qPrintable(sheet.name));
        for (const QString& row : sheet.rows)
            QVERIFY2(!row.contains('&'), qPrintable(sheet.name + ": " + row));
    }
    QCOMPARE(visible, 12);  // every channel passed: its notice is hidden
    // 20 table rows, each with the range text of the channel.
    QCOMPARE(Sheet(sheets, "Протокол S4  (к.4)")->rows.filter("|0.0...100.0|").size(), 20);
}

void CalcOfficeTest::missingTemplateLeavesNoFile() {
    ReportBuilder builder(OneChannelInput(dir_.filePath("нет такого.xls"), reports_, 0.1));
    // Building succeeds although the template is missing: the builder does not need the file, and
    // the helper is the one to answer -16.
    QCOMPARE(builder.BuildReport(), 0);
    const QStringList before = QDir(reports_).entryList(QDir::Files);
    const HelperResult result = Run({builder.set(), false});
    QCOMPARE(result.code, -16);
    QCOMPARE(result.errorText, "Файл шаблона не существует");
    // Earlier tests left reports here, so the listing is compared with its former state rather
    // than with an empty one.
    QCOMPARE(QDir(reports_).entryList(QDir::Files), before);
}

void CalcOfficeTest::whatIsNotASpreadsheetIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QFile real(QStringLiteral(TEST_TEMPLATE));
    QVERIFY(real.open(QIODevice::ReadOnly));
    const QByteArray workbook = real.readAll();
    QByteArray noise(3000, '\0');
    // A fixed formula rather than random bytes: 13 for i = 0, 151 for i = 1, and the same sequence
    // on each run.
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    QTest::newRow("text") << QByteArray("a note, not a workbook\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("noise") << noise;
    // Half a workbook still begins like a real one, so it has to be refused for more than its
    // first bytes.
    QTest::newRow("truncated workbook") << workbook.left(workbook.size() / 2);
}

// The office reads any bytes as a text table; a template must be a workbook
// of its own format, or it is refused with the office's words and no
// protocol file is left.
void CalcOfficeTest::whatIsNotASpreadsheetIsRefused() {
    QFETCH(QByteArray, bytes);
    const QString name =
        dir_.filePath(QStringLiteral("шаблон %1.xls").arg(QTest::currentDataTag()));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out buffered bytes before the office opens the file.
    file.close();
    ReportBuilder builder(OneChannelInput(name, reports_, 0.1));
    QCOMPARE(builder.BuildReport(), 0);
    const QStringList before = QDir(reports_).entryList(QDir::Files);
    const HelperResult result = Run({builder.set(), false});
    QCOMPARE(result.code, -5);
    QVERIFY(!result.errorText.isEmpty());
    QVERIFY2(!result.detail.isEmpty(), qPrintable(result.errorText));
    QCOMPARE(QDir(reports_).entryList(QDir::Files), before);
}

void CalcOfficeTest::failureAfterTheCopyLeavesNoCopy() {
    // The workbook is filled but its PDF cannot be written (a folder holds
    // the name): no file named like a protocol may stay behind.
    ReportBuilder builder(OneChannelInput(TEST_TEMPLATE, reports_, 0.1));
    QCOMPARE(builder.BuildReport(), 0);
    const QString report = builder.set().reportPath();
    // Cutting "xls" but not the dot gives the PDF's name beside the report; a folder of that name
    // makes the PDF impossible to write.
    QVERIFY(QDir().mkpath(report.chopped(3) + "pdf"));
    const HelperResult result = Run({builder.set(), true});
    QCOMPARE(result.code, -19);
    QCOMPARE(result.errorText, "Невозможно создать файла потокола");
    QVERIFY(!QFileInfo::exists(report));
}

void CalcOfficeTest::orvelctlWritesTheProtocolOfItsRun() {
#if defined(ORVELCTL)
    // The document fields come from the controls a project file saved.
    const QString project = dir_.filePath("проект.aip");
    QFile file(project);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        ws::ToCp1251("[_FormMain_Frame_Mode_3_Param1_]\r\namp_CD_ORG=ООО Поверка\r\n"
                     "amp_CD_VERIF=Петров\r\namp_CD_VERIF_POS=поверитель\r\n"));
    file.close();
    QProcess orvelctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With HOME moved and XDG_CONFIG_HOME removed, orvelctl works under the temporary folder
    // instead of the user's own settings and reports.
    env.insert("HOME", dir_.filePath("home"));
    env.remove("XDG_CONFIG_HOME");
    orvelctl.setProcessEnvironment(env);
    const QString archiveFile = dir_.filePath("archive.sqlite");
    orvelctl.start(ORVELCTL, {"--simulate", "brask", "--virtual-clock", "--archive", archiveFile,
                              "verify", "--channels", "1,2", "--points", "0,50,100", "--protocol",
                              PROTOCOL_TEMPLATE, "--project", project});
    QVERIFY(orvelctl.waitForFinished(180000));
    const QString notes = QString::fromUtf8(orvelctl.readAllStandardError());
    QVERIFY2(orvelctl.exitCode() == 0, qPrintable(notes));
    // Takes the rest of the line after the first "protocol: " in the error output. Without such a
    // line the path is empty and the next check fails, showing the whole output.
    const QString path = notes.section("protocol: ", 1).section('\n', 0, 0);
    QVERIFY2(path.startsWith(dir_.filePath("home")), qPrintable(notes));
    const auto sheets = ReadBack(path);
    QCOMPARE(sheets.size(), size_t(16));
    const ReadSheet* protocol = nullptr;
    for (const auto& sheet : sheets) {
        // The serial is not known in advance, so the sheet is found by the start and end of its
        // name.
        if (sheet.name.startsWith("Протокол") && sheet.name.endsWith("(к.1)")) protocol = &sheet;
    }
    QVERIFY(protocol);
    QCOMPARE(protocol->rows.filter("Организация: ООО Поверка").size(), 1);
    QVERIFY(protocol->rows.contains("Поверитель: поверитель Петров"));
    QCOMPARE(protocol->rows.filter("|0...600|").size(), 3);  // three points
    // The archive keeps the protocol's path with the run.
    archive::ArchiveStore store;
    QVERIFY(store.Open(archive::ArchiveLocation::SQLiteFile(archiveFile)));
    const std::vector<archive::RunListEntry> runs = store.FindRuns({});
    QVERIFY(!runs.empty());
    // The archive file was named for this test alone, so the first run listed is the one just
    // made. Protocols are then looked up by the run's uid, not by runId.
    const std::optional<archive::RunRecord> run = store.LoadRun(runs.front().runId);
    QVERIFY(run);
    const std::vector<archive::ProtocolRecord> written = store.Protocols(run->uid);
    QCOMPARE(written.size(), size_t(1));
    QCOMPARE(written.front().path, path);
#else
    // Without ORVELCTL the test is reported as skipped, not as passed.
    QSKIP("orvelctl is not built");
#endif
}

QTEST_GUILESS_MAIN(CalcOfficeTest)
#include "calc_office_test.moc"
