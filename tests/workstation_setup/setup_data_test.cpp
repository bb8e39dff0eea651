// The set-up's data: project files, point edits, the methods list, model
// codes and the ambient meter plug-in.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "ambient_meter.h"
#include "device_grid.h"
#include "device_project.h"
#include "methods_list.h"
#include "model_codes.h"
#include "orvel/tdev.h"
#include "point_list.h"
#include "point_sets.h"
#include "setup_view.h"
#include "support/dialogs.h"
#include "support/ini_file.h"
#include "support/labeled_edit.h"
#include "support/record_qstring.h"
#include "support/table_cell_editor.h"
#include "support/text_codec.h"

namespace {

// Drives a SetupView through project files, point edits, the methods list, model codes and an
// ambient reading, then compares what the grid, the record and the message dialog hold. Each test
// writes its input to a temporary folder or straight into an object, triggers one load, save or
// edit, and reads the result back. The bench owns the record, the session and the view; the view
// refers to the other two, so it is declared last and destroyed first. Its task function does
// nothing and returns 0, so no device is needed. Modal questions are answered by a runner shared
// by all tests, so a test that replaces it must put it back.
struct Bench {
    std::unique_ptr<orvel::TDev> dev = std::make_unique<orvel::TDev>();
    arm::SessionState session;
    std::unique_ptr<arm::SetupView> view;

    explicit Bench(const QString& programFolder) {
        // The data folder is the program folder here, so one temporary directory holds everything
        // a test looks up by default, such as the template path.
        session.programFolder = programFolder;
        session.dataFolder = session.programFolder;
        view = std::make_unique<arm::SetupView>(
            arm::ViewContext{*dev, [](uint32_t, uint32_t*) { return 0; }, session}, nullptr);
        view->InitView();
    }
};

// Text in the record sits in fixed-size char arrays. The size is passed separately because the
// array's length is lost once it becomes a pointer.
QString Field(const char* field, size_t size) {
    return ws::FieldText(field, size);
}

}  // namespace

// Qt Test runs initTestCase first, then the slots in the order declared. A slot ending in _data
// supplies the rows for the slot of the same name, which then runs once per row.
class ParamDataTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void projectRoundTrip();
    void projectWithoutDevicesLoadsDefaults();
    void projectValuesAreBroughtIntoTheTables();
    void projectValuesNobodyCouldTypeAreRefused_data();
    void projectValuesNobodyCouldTypeAreRefused();
    void largeRangeSurvivesLoadAndSave();
    void pointEdits_data();
    void pointEdits();
    void valueTypedIntoAPointThatIsOffTicksIt();
    void pointAboveRangeIsAskedFor();
    void documentFor_data();
    void documentFor();
    void methodsFileLivesInTheUserFolder();
    void modelCodeFor_data();
    void modelCodeFor();
    void ambientMeter_data();
    void ambientMeter();
    void templateMustBeASpreadsheetFile();

  private:
    // A member rather than a local, so the configuration folder outlives each single test and is
    // removed with the test object.
    QTemporaryDir home_;
};

// Runs before a view exists, so no bench can pick up the real user's methods file.
void ParamDataTest::initTestCase() {
    // mp.ini lives in the user's configuration folder: keep it in the test's.
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toLocal8Bit());
    // A modal dialog would wait for a user for ever, so every question is answered No unless a
    // test installs a runner of its own.
    ws::SetModalRunner([](QDialog&) { return ws::kModalNo; });
}

// Loads a full project, checks the values the run depends on, saves it and compares the two files
// key by key. LoadSaveProject takes false to load and true to save, and returns 0 on success.
void ParamDataTest::projectRoundTrip() {
    QTemporaryDir dir;
    QFile fixture(QFINDTESTDATA("data/job.aip"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QByteArray bytes = fixture.readAll();
    // The template's folder is known only at run time, so the fixture carries a placeholder. The
    // path goes in as encoded file-name bytes because the project is handled as raw bytes here.
    bytes.replace("@TEMPLATE_DIR@", QFile::encodeName(dir.path()));
    // An empty file is enough, since only the template's path is compared.
    QFile templ(dir.filePath(QStringLiteral("Протокол поверки.ods")));
    QVERIFY(templ.open(QIODevice::WriteOnly));
    templ.close();
    // Two identical files: the view loads and overwrites the copy, while the original stays
    // untouched as the reference.
    const QString original = dir.filePath("job.aip");
    const QString copy = dir.filePath("copy.aip");
    for (const QString& name : {original, copy}) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file closes at the end of each pass, which flushes the bytes before the view reads
        // them.
        f.write(bytes);
    }

    Bench b(dir.path());
    b.session.projectFileName = copy;
    QCOMPARE(b.view->LoadSaveProject(false), 0);
    // What the run reads is in the record.
    const orvel::TDeviceUnderTest& d0 = b.dev->dut[0];
    QCOMPARE(Field(d0.name, sizeof d0.name), QStringLiteral("Метран-150"));
    QCOMPARE(d0.upperLimitKpa, 1600.0f);
    QCOMPARE(b.dev->dut[1].transferFunction, 1);
    QVERIFY(!b.dev->dut[2].enabled);
    QCOMPARE(b.dev->readyTime, 12);
    QCOMPARE(b.dev->analysisFactor, 0.8f);
    QCOMPARE(b.dev->strictMode, 1);
    QCOMPARE(b.dev->tableDecimals, 2);
    QCOMPARE(b.dev->isPeriodic, 1);
    QCOMPARE(b.dev->relay1Nominal, 250.0f);
    QCOMPARE(Field(b.dev->ambientPressure, sizeof b.dev->ambientPressure), QStringLiteral("751"));
    QCOMPARE(b.view->TemplatePath(), dir.filePath(QStringLiteral("Протокол поверки.ods")));
    QCOMPARE(b.session.setup.copyPointsToDevice(), 2);  // points 1 and 3 of set 0
    QVERIFY(b.session.setup.parametersValid());
    // Filling the widgets from a file must not count as an edit, or every project just opened
    // would look unsaved.
    QVERIFY(!b.session.projectChanged);

    QCOMPARE(b.view->LoadSaveProject(true), 0);
    const ws::IniFile before(original);
    const ws::IniFile after(copy);
    for (const QString& section : before.Sections())
        for (const QString& key : before.Keys(section))
            QVERIFY2(
                after.ReadString(section, key, "<none>") == before.ReadString(section, key, ""),
                qPrintable(section + "/" + key + " = " + after.ReadString(section, key, "<none>")));
    // Still Windows-1251 on disk.
    QFile saved(copy);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Searches the raw bytes, because reading the file back through the decoder would not show
    // which encoding was written.
    QVERIFY(saved.readAll().contains(ws::ToCp1251(QStringLiteral("name=Метран-150"))));
}

// The file has one section header and no device keys, so every device value checked below must
// come from the defaults and not from the state left in the view.
void ParamDataTest::projectWithoutDevicesLoadsDefaults() {
    QTemporaryDir dir;
    const QString name = dir.filePath("empty.aip");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[XmlTemplate]\r\n");
    // The text may still be in the file's buffer; closing it puts it on disk before the load.
    f.close();
    Bench b(dir.path());
    // The grid shows a channel on; the project has it off.
    b.view->deviceGrid->editor()->Click(0, 0);
    // Confirms that the click really switched the channel on. Without this, the 0 expected after
    // the load would prove nothing.
    QCOMPARE(b.dev->dut[0].enabled, 1);
    // The project before this one had other decimals.
    b.view->cb_cDigits->setCurrentIndex(5);
    b.session.projectFileName = name;
    QCOMPARE(b.view->LoadSaveProject(false), 0);
    QCOMPARE(b.view->cb_cDigits->currentText(), QStringLiteral("3"));
    QCOMPARE(b.dev->tableDecimals, 3);
    // All channels are checked, not just the one clicked, since the missing sections must reset
    // each of them.
    for (const orvel::TDeviceUnderTest& d : b.dev->dut) {
        QCOMPARE(d.enabled, 0);
        QCOMPARE(d.lowerLimitKpa, 0.0f);
        QCOMPARE(d.upperLimitKpa, 600.0f);
        QCOMPARE(d.allowedError, 0.2f);
        QCOMPARE(d.outputLow, 4.0f);
        QCOMPARE(d.outputHigh, 20.0f);
        QCOMPARE(Field(d.unit, sizeof d.unit), QStringLiteral("кПа"));
        QCOMPARE(Field(d.name, sizeof d.name), QString());  // not a unit
    }
    // The grid is addressed by row and channel: row 0 is the on/off cell and row 1 the name. The
    // cells must follow the record after a load.
    QCOMPARE(b.view->deviceGrid->editor()->GetText(0, 0), QStringLiteral("нет"));
    QCOMPARE(b.view->deviceGrid->editor()->GetText(1, 0), QString());
    // With no template in the project, the path falls back to one under the program folder.
    QCOMPARE(b.view->TemplatePath(),
             dir.path() + QStringLiteral("/template_xml/Протокол поверки.xls"));
}

// Calls LoadDevice without a view, to see how unusable factors, units and choice numbers are
// replaced rather than refused.
void ParamDataTest::projectValuesAreBroughtIntoTheTables() {
    ws::IniFile ini;
    ini.SetContent(
        ws::ToCp1251(QStringLiteral("[Device_ch_0]\nenabled=1\nMax=1.6\nUnit=МПа\n"
                                    "toKpaMul=0\nelTypeSignal=9\nfnCode=-3\n"
                                    "[Device_ch_1]\nUnit=атм\ntoKpaMul=nan\n")));
    // The same record takes both channels, so values left from the first load would show if the
    // second did not overwrite them.
    orvel::TDeviceUnderTest d{};
    arm::param::LoadDevice(ini, 0, d);
    // A factor of 0 is unusable, so the unit decides: МПа gives 1000, and Max=1.6 becomes 1.6 *
    // 1000 = 1600 kPa.
    QCOMPARE(d.kpaFactor, 1000.0f);  // from the unit
    QCOMPARE(d.upperLimitKpa, 1600.0f);
    // Choice 9 is past the end of its table and -3 is before the start of the other; both become
    // entry 0.
    QCOMPARE(d.signalType, 0);
    QCOMPARE(d.transferFunction, 0);
    arm::param::LoadDevice(ini, 1, d);
    // The unit is not in the table and the factor is not a number, so the channel ends in kPa with
    // factor 1.
    QCOMPARE(Field(d.unit, sizeof d.unit), QStringLiteral("кПа"));
    QCOMPARE(d.kpaFactor, 1.0f);
}

// Each row adds keys to one enabled channel. A non-empty second column is a fragment the refusal
// message must contain: the caption seen in the grid together with the key in the file.
void ParamDataTest::projectValuesNobodyCouldTypeAreRefused_data() {
    QTest::addColumn<QString>("device");  // keys of Device_ch_1 (channel 2), enabled
    QTest::addColumn<QString>("named");   // what the message names; empty: loaded
    QTest::newRow("inverted range") << "Min=100\nMax=-100"
                                    << "канал 2, «Pн» (Min)";
    // Only Min is given, so Max takes its default of 600, and 700 > 600 is refused. The check
    // therefore has to run after defaults are filled in.
    QTest::newRow("lower limit above the default upper") << "Min=700"
                                                         << "«Pн» (Min): Pн = 700 больше Pв = 600";
    QTest::newRow("upper limit not a number") << "Max=nan"
                                              << "«Pв» (Max): «nan» не число";
    QTest::newRow("lower limit infinite") << "Min=-inf"
                                          << "«Pн» (Min)";
    QTest::newRow("negative damping") << "tDamp=-100"
                                      << "«Время демпф.» (tDamp)";
    QTest::newRow("negative tolerance") << "errOk=-0.5"
                                        << "«Допуск, %» (errOk)";
    // The accepted side of the limits: a negative lower limit is fine while it stays below the
    // upper one, and a damping of exactly 0 is allowed.
    QTest::newRow("usable values") << "Min=-100\nMax=100\ntDamp=0\nerrOk=0.25"
                                   << "";
}

void ParamDataTest::projectValuesNobodyCouldTypeAreRefused() {
    QFETCH(QString, device);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString name = dir.filePath("values.aip");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The name is there as a marker: it appears in the record after a good load and must be absent
    // after a refusal.
    f.write(ws::ToCp1251("[Device_ch_1]\nenabled=1\nname=Проект\n" + device + "\n"));
    f.close();
    Bench b(dir.path());
    // The dialog is shared between rows. Emptying it first keeps an earlier row's message from
    // satisfying the text check.
    ws::ZDialog()->ShowMessageText(QString(), false);
    // Whatever the case, the next test's question gets the dialog of its own.
    const auto hideMessage = qScopeGuard([] { ws::ZDialog()->hide(); });
    b.session.projectFileName = name;
    const int loaded = b.view->LoadSaveProject(false);
    if (named.isEmpty()) {
        QCOMPARE(loaded, 0);
        QCOMPARE(Field(b.dev->dut[1].name, sizeof b.dev->dut[1].name), QStringLiteral("Проект"));
        return;
    }
    // A refused project returns -1, unlike the 0 of a load that went through.
    QCOMPARE(loaded, -1);
    QVERIFY2(ws::ZDialog()->text().contains(named), qPrintable(ws::ZDialog()->text()));
    // Nothing of it was taken.
    QCOMPARE(b.dev->dut[1].enabled, 0);
    // A partly loaded project would leave the marker name here even though the call reported
    // failure.
    QCOMPARE(Field(b.dev->dut[1].name, sizeof b.dev->dut[1].name), QString());
}

// Follows a limit of 100000 from file to record to grid and back to file. The grid must show plain
// digits, not an exponent form such as 1e+05.
void ParamDataTest::largeRangeSurvivesLoadAndSave() {
    QTemporaryDir dir;
    const QString name = dir.filePath("p100.aip");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Device_ch_0]\r\nenabled=1\r\nMin=0\r\nMax=100000\r\nerrOk=0.5\r\n");
    f.close();
    Bench b(dir.path());
    b.session.projectFileName = name;
    QCOMPARE(b.view->LoadSaveProject(false), 0);
    // The file names no unit, so the default kPa applies and the limit equals its kPa value.
    QCOMPARE(b.dev->dut[0].upperLimit, 100000.0f);
    QCOMPARE(b.dev->dut[0].upperLimitKpa, 100000.0f);
    QCOMPARE(b.view->deviceGrid->editor()->GetText(6, 0), QStringLiteral("100000"));
    QVERIFY(b.session.setup.parametersValid());
    QCOMPARE(b.view->LoadSaveProject(true), 0);
    const ws::IniFile saved(name);
    // The fallback is 0, so a key missing from the saved file fails the comparison.
    QCOMPARE(saved.ReadFloat(QStringLiteral("Device_ch_0"), QStringLiteral("Max"), 0), 100000.0);
}

// Percent and pressure are two views of one point: percent = (pressure - lower) / (upper - lower)
// * 100. Each row types into one column and expects the stored percent and the pressure shown.
void ParamDataTest::pointEdits_data() {
    QTest::addColumn<float>("lower");
    QTest::addColumn<float>("upper");
    QTest::addColumn<int>("column");  // 1 percent, 2 pressure
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("percent");
    QTest::addColumn<QString>("shownPressure");
    QTest::newRow("400 of 0..1000") << 0.f << 1000.f << 2 << "400" << 40.f << "400";
    // The lower limit has to be subtracted first: (400 - 100) / 1000 gives 30 %, not 40 %.
    QTest::newRow("400 of 100..1100") << 100.f << 1100.f << 2 << "400" << 30.f << "400";
    // Empty text and text that is no number both store 0 % instead of keeping the old value.
    QTest::newRow("cleared percent") << 0.f << 1000.f << 1 << "" << 0.f << "0";
    QTest::newRow("not a number") << 0.f << 1000.f << 1 << "abc" << 0.f << "0";
    // With equal limits the formula would divide by zero, so the table works with 0..600 instead:
    // 50 % shows as 300.
    QTest::newRow("span 0 shows 0..600") << 50.f << 50.f << 1 << "50" << 50.f << "300";
    // The same substitute range applies in the other direction: 150 / 600 = 25 %.
    QTest::newRow("pressure, span 0") << 50.f << 50.f << 2 << "150" << 25.f << "150";
}

void ParamDataTest::pointEdits() {
    QFETCH(float, lower);
    QFETCH(float, upper);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(float, percent);
    QFETCH(QString, shownPressure);
    arm::PointList points(nullptr);
    // SetRange takes the upper limit first, the reverse of the order in the rows.
    points.SetRange(upper, lower);
    ws::TableCellEditor* ed = points.editor();
    // The click selects the cell that OpenEditor then works on, so it has to come first.
    QVERIFY(ed->Click(1, column));
    auto* box = qobject_cast<QLineEdit*>(ed->OpenEditor());
    QVERIFY(box);
    box->setText(typed);
    ed->Commit();
    QCOMPARE(points.Sets().At(1).valuePrc, percent);
    QCOMPARE(ed->GetText(1, 2), shownPressure);
    orvel::TDev dev{};
    // The initial set has 9 active points, and editing the value of one that is already on leaves
    // the count alone.
    QCOMPARE(points.CopyToDevice(dev), 9);
    QCOMPARE(dev.points[1].percent, percent);
}

// Row 9 lies just past the 9 points that are on at the start. Typing a value must also switch the
// point on, otherwise the operator's value would not reach the record.
void ParamDataTest::valueTypedIntoAPointThatIsOffTicksIt() {
    arm::PointList points(nullptr);
    points.SetRange(1000, 0);
    ws::TableCellEditor* ed = points.editor();
    QVERIFY(!points.Sets().At(9).exists);
    QVERIFY(ed->Click(9, 1));
    qobject_cast<QLineEdit*>(ed->OpenEditor())->setText("30");
    ed->Commit();
    QVERIFY(points.Sets().At(9).exists);
    QCOMPARE(ed->GetText(9, 0), QStringLiteral("v"));
    QCOMPARE(ed->GetText(9, 1), QStringLiteral("30"));
    // 30 % of 0..1000 is 300, so the pressure column follows the typed percent.
    QCOMPARE(ed->GetText(9, 2), QStringLiteral("300"));
    orvel::TDev dev{};
    QCOMPARE(points.CopyToDevice(dev), 10);
    QCOMPARE(dev.points[9].percent, 30.0f);
}

// 1200 in a range of 0..1000 is 120 %, which is stored only if the operator confirms it.
void ParamDataTest::pointAboveRangeIsAskedFor() {
    arm::PointList points(nullptr);
    points.SetRange(1000, 0);
    ws::TableCellEditor* ed = points.editor();
    // No has to come before Yes: after a refusal the point still holds its initial 50 %, which
    // could not be checked once 120 % had been stored.
    for (int answer : {ws::kModalNo, ws::kModalYes}) {
        QString asked;
        // The runner captures locals of this loop by reference, so it may be used only while the
        // loop pass is running.
        ws::SetModalRunner([&](QDialog&) {
            asked = ws::ZDialog()->text();
            return answer;
        });
        QVERIFY(ed->Click(2, 2));
        qobject_cast<QLineEdit*>(ed->OpenEditor())->setText("1200");
        ed->Commit();
        QVERIFY(asked.contains("120"));
        QCOMPARE(points.Sets().At(2).valuePrc, answer == ws::kModalYes ? 120.f : 50.f);
    }
    // Restores the plain No answer, as the runner above refers to variables that no longer exist.
    ws::SetModalRunner([](QDialog&) { return ws::kModalNo; });
}

// Expected documents follow from the rows filled in documentFor. Commas and semicolons separate
// names there, while a space is part of a name.
void ParamDataTest::documentFor_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("document");
    // P-20 is in the first two rows, and the later one overrides, which gives МИ 2.
    QTest::newRow("last matching row wins") << "P-20"
                                            << "МИ 2";
    // P-20 is the beginning of P-200, so a match on part of the text would pick the wrong
    // document.
    QTest::newRow("whole names only") << "P-200"
                                      << "МИ 3";
    QTest::newRow("in no row") << "P-40"
                               << "";
    // The rows left blank in the list must not count as a match for a blank name.
    QTest::newRow("empty name") << ""
                                << "";
    QTest::newRow("a name with a space") << "Promag 53"
                                         << "МИ 4";
    QTest::newRow("part of a name with a space") << "Promag"
                                                 << "";
    // The name asked for is trimmed before the comparison.
    QTest::newRow("blanks around the name") << " P-30 "
                                            << "МИ 1";
}

void ParamDataTest::documentFor() {
    QFETCH(QString, name);
    QFETCH(QString, document);
    arm::param::MethodsList list;
    list.Rows()[0] = {"P-20, P-30", "МИ 1"};
    list.Rows()[1] = {"P-20", "МИ 2"};
    list.Rows()[2] = {"P-200;P-300", "МИ 3"};
    list.Rows()[3] = {"АИР-20 ; Promag 53", "МИ 4"};
    QCOMPARE(list.DocumentFor(name), document);
}

// Saving a project also writes the methods list to the user's folder, and loading one reads the
// list again. A list beside the program takes precedence over the user's.
void ParamDataTest::methodsFileLivesInTheUserFolder() {
    QTemporaryDir program;
    Bench b(program.path());
    const QString file = home_.filePath("config/orvel/mp.ini");
    QCOMPARE(b.view->MethodsFileName(), file);
    b.view->methodsGrid->item(0, 0)->setText("P-20");
    b.view->methodsGrid->item(0, 1)->setText("МИ 1");
    b.session.projectFileName = program.filePath("p.aip");
    QCOMPARE(b.view->LoadSaveProject(true), 0);
    QVERIFY(QFile::exists(file));
    QCOMPARE(b.session.setup.methodDocument("P-20"), QStringLiteral("МИ 1"));

    // A portable install's file beside the program is the one in force.
    arm::param::MethodsList beside;
    // Another row and another document than before, so the result shows which of the two files was
    // read.
    beside.Rows()[5] = {"P-20", "МИ 9"};
    QVERIFY(beside.Save(program.filePath("mp.ini")));
    // The file beside the program is noticed on the next load, without a new view.
    QCOMPARE(b.view->LoadSaveProject(false), 0);
    QCOMPARE(b.session.setup.methodDocument("P-20"), QStringLiteral("МИ 9"));
    QCOMPARE(b.view->methodsGrid->item(5, 1)->text(), QStringLiteral("МИ 9"));
}

// Each step is an inclusive upper bound with its code, and the first bound not below the range's
// upper limit wins: 40 gives B2, 41 gives B3.
void ParamDataTest::modelCodeFor_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("upperKpa");
    QTest::addColumn<QString>("code");
    QTest::newRow("no keyword") << "Сапфир" << 100.f << "";
    QTest::newRow("equal to a bound") << "SIM-PT 100" << 40.f << "B2";
    QTest::newRow("between bounds") << "SIM-PT 100" << 41.f << "B3";
    QTest::newRow("smallest") << "SIM-PT 100" << 0.1f << "B1";
    // 5000 is above the first family's last bound of 4000. The name also contains the second
    // family's keyword, so the search goes on there and finds H1.
    QTest::newRow("above the family, next one") << "SIM-PT 100 HP" << 5000.f << "H1";
    QTest::newRow("above every family") << "SIM-PT 100 HP" << 200000.f << "";
}

// One step has no colon, so the table must load with a malformed entry standing between good ones.
void ParamDataTest::modelCodeFor() {
    QFETCH(QString, name);
    QFETCH(float, upperKpa);
    QFETCH(QString, code);
    QTemporaryDir dir;
    QFile f(dir.filePath("codes.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "[Family_1]\r\nkeyword=SIM-PT\r\nsteps=0.4:B1; 40:B2; 400:B3; bad; 4000:B4\r\n"
        "[Family_2]\r\nkeyword=HP\r\nsteps=100000:H1\r\n");
    f.close();
    const arm::param::ModelCodeTable table = arm::param::LoadModelCodes(f.fileName());
    // Both families have to be present; otherwise the rows expecting an empty code could pass on a
    // table that failed to load.
    QCOMPARE(table.size(), size_t{2});
    QCOMPARE(arm::param::ModelCodeFor(table, name, upperKpa), code);
}

// The first two rows give readings. In the other three the meter fails in different ways, and the
// typed values must stay while the message names the cause.
void ParamDataTest::ambientMeter_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QByteArray>("readings");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("message");
    // Both library paths are macros set by the build. They must be string literals, because one is
    // joined with the neighbouring literals of an expected message.
    const QString standin = QStringLiteral(AMBIENT_STANDIN);
    const QStringList typed{"20", "50", "760"};
    QTest::newRow("reading") << standin << QByteArray("22.6;45.4;745.5")
                             << QStringList{"22", "45", "745"} << "";
    // -0.7 becomes 0: the fraction is dropped, not rounded to -1, and no minus sign is left.
    QTest::newRow("cut toward zero")
        << standin << QByteArray("-0.7;45;745") << QStringList{"0", "45", "745"} << "";
    QTest::newRow("silent meter keeps typed values, and says so")
        << standin << QByteArray("silent") << typed << "ИВТМ-7M не ответил: значения не изменены";
    QTest::newRow("function missing") << QStringLiteral(NOT_A_METER) << QByteArray() << typed
                                      << "В библиотеке " NOT_A_METER " нет функции EKSIS_USB_Read";
    QTest::newRow("library missing") << QStringLiteral("libNoSuchMeter.so") << QByteArray() << typed
                                     << "Библиотека libNoSuchMeter.so не найдена";
}

void ParamDataTest::ambientMeter() {
    QFETCH(QString, library);
    QFETCH(QByteArray, readings);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);
    // Both variables must be set before the reading, which takes the library's name and the
    // simulated answer from them.
    qputenv("ORVEL_AMBIENT_LIBRARY", library.toLocal8Bit());
    qputenv("ORVEL_SIM_AMBIENT", readings);
    QTemporaryDir dir;
    Bench b(dir.path());
    // A successful reading expects an empty message, so text from the row before has to go.
    ws::ZDialog()->ShowMessageText(QString(), false);
    // These match the typed values in the rows, which is how a failed reading is seen to change
    // nothing.
    b.view->ed_Temp->setText("20");
    b.view->ed_Hum->setText("50");
    b.view->ed_AtmPress->setText("760");
    b.view->ed_IVTM_SN->setText("1234");
    b.view->ReadAmbientConditions();
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(
        (QStringList{b.view->ed_Temp->text(), b.view->ed_Hum->text(), b.view->ed_AtmPress->text()}),
        shown);
    // The record must agree with the edit box after a failed reading too.
    QCOMPARE(Field(b.dev->ambientTemperature, sizeof b.dev->ambientTemperature), shown[0]);
    QCOMPARE(ws::ZDialog()->text(), message);
    // The environment belongs to the whole process, so it is cleared for the tests that follow.
    qunsetenv("ORVEL_AMBIENT_LIBRARY");
    qunsetenv("ORVEL_SIM_AMBIENT");
}

// A path is accepted only if it is an existing file with a spreadsheet extension. A refusal
// returns false and keeps the former template.
void ParamDataTest::templateMustBeASpreadsheetFile() {
    QTemporaryDir dir;
    Bench b(dir.path());
    const QString before = b.view->TemplatePath();
    QFile script(dir.filePath("evil.sh"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.close();
    QVERIFY(QDir(dir.path()).mkdir("folder.xls"));
    // Each path breaks one rule: the wrong extension, no such file, and a folder whose name ends
    // correctly.
    for (const QString& bad :
         {dir.filePath("evil.sh"), dir.filePath("missing.xls"), dir.filePath("folder.xls")}) {
        QVERIFY(!b.view->SetTemplate(bad));
        QCOMPARE(b.view->TemplatePath(), before);
    }
    // The extension is in capitals, so it has to be compared without regard to case.
    QFile good(dir.filePath("Протокол.XLS"));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.close();
    QVERIFY(b.view->SetTemplate(good.fileName()));
    QCOMPARE(b.session.setup.templatePath(), good.fileName());
}

// Supplies main. The .moc include after it is needed because a class with Q_OBJECT is defined in
// this source file.
QTEST_MAIN(ParamDataTest)
#include "setup_data_test.moc"
