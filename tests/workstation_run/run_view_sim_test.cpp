// The run view driving the real link library against a simulated Brask on
// the virtual clock: whole verifications, STOP, relay checks and rows added
// by hand. Built a second time with RUN_PROTOCOL, the run ends in a
// protocol written by the spreadsheet helper from the project's template.
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "archive/archive_chain.h"
#include "host/readiness.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "run_view.h"
#include "sim/bench.h"
#include "support/button_panel.h"
#include "support/device_utils.h"
#include "support/dialogs.h"
#include "support/protocol_dialog.h"
#include "tests/support/sim_station.h"

namespace {

// Channel 1 reads 0.1 % of span high, channel 2 0.3 %; 0.2 % is allowed.
constexpr double kZeroError[2] = {0.1, 0.3};

using Station = testsupport::SimStation;

// Builds a bench whose only errors are known in advance. The calibrator's offset is zeroed and
// each transmitter has a zero error but no span error, so a channel shows the same error at all
// five points and one expected figure serves every row.
sim::BenchConfig TwoTransmitters() {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    config.calibrator.zero_offset_kpa = 0.0;
    // All four channels are emptied first, so the transmitter pushed below is the only one on its
    // channel, and channels 3 and 4 have none.
    for (int c = 0; c < 4; ++c) config.channels[c].clear();
    for (int c = 0; c < 2; ++c) {
        sim::TransmitterConfig t;
        t.hart = false;
        t.zero_error_pct = kZeroError[c];
        t.span_error_pct = 0;
        config.channels[c].push_back(t);
    }
    // The relay check depends on this entry: its 100 is the nominal that test sets for relay 1,
    // and the result is read from relay 1's first panel.
    config.velt_config.switches[0][0] = {true, 100.0, 1.0, false};
    return config;
}

// What the verification set-up would have written: two 0..600 kPa 4-20 mA
// devices, five points, the readiness settings.
void SetUpRun(orvel::TDev& dev) {
    // The slash is deliberate test data: it cannot stand in a file name, and the protocol test
    // expects 12_3 in its place.
    const char* serials[2] = {"12/3", "45"};
    for (int c = 0; c < 2; ++c) {
        orvel::TDeviceUnderTest& d = dev.dut[c];
        d.enabled = 1;
        // Multiplied by analysisFactor 1 this gives a limit of 0.2 %, between the two simulated
        // errors, so channel 1 passes and channel 2 fails.
        d.allowedError = 0.2f;
        d.lowerLimit = 0;
        d.upperLimit = 600;
        d.lowerLimitKpa = 0;
        d.upperLimitKpa = 600;
        d.outputLow = 4;
        d.outputHigh = 20;
        d.kpaFactor = 1;
        d.signalType = ORVEL_SIGNAL_4_20_MA;
        std::strcpy(d.serial, serials[c]);
        std::strcpy(d.unit, "kPa");
        std::strcpy(d.outputUnit, "mA");
    }
    dev.analysisFactor = 1;
    dev.tableDecimals = 3;
    const float percents[] = {0, 25, 50, 75, 100};
    // Percent of rangeSpan above rangeBase: 0, 150, 300, 450 and 600 kPa.
    for (int k = 0; k < 5; ++k) dev.points[k] = {percents[k], 0};
    dev.rangeBase = 0;
    dev.rangeSpan = 600;
    dev.sensorUpperLimit = 600;
    host::ApplyReadinessSettings(dev);
}

// Each channel takes three columns of the row list, and its error is in column 4 + 3 * channel: 4
// for channel 1, 7 for channel 2, 10 for channel 3.
QColor ErrorColour(QTreeWidgetItem* item, int channel) {
    return item->foreground(4 + 3 * channel).color();
}

}  // namespace

// Each test goes through the same stages: init connects a new station and fills the device record,
// MakeView builds the view and attaches it to the station, the test presses the view's buttons and
// lets the virtual clock run with RunUntil, and cleanup takes it all down. What the view reports
// through its hooks is collected in the members below and compared afterwards. A test that needs
// the record changed before the view exists does so ahead of MakeView.
class RunViewSimTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void verificationFillsTheRowList();
    void stopMidRunKeepsTheRows();
    void relayCheckFillsTheRelayTable();
    void handReferenceRunAddsRowsByHand();
    void dialGaugeRunAddsRowsByHand();

  private:
    void MakeView();
    void Shot(const QString& name);

    std::unique_ptr<Station> station_;
    // Declared before view_, so it is destroyed after the view that was built on it.
    arm::SessionState session_;
    std::unique_ptr<arm::RunView> view_;
    QStringList messages_;
    // One entry for each run that ended: false when it ran to its end, true when STOP cut it
    // short.
    std::vector<bool> runEnds_;
    // Kept to check that a protocol written later is filed under this same run.
    QString endedRunUid_;
    archive::RunTrace endedTrace_;
    // This list and the two after it grow together, one entry each per protocol, so equal indexes
    // belong to the same protocol.
    QStringList protocols_;
    QStringList protocolRuns_;
    QStringList protocolHashes_;
    QStringList opened_;
};

// Qt Test uses one fixture object for all the tests, so what the previous test collected has to be
// cleared here.
void RunViewSimTest::init() {
    messages_.clear();
    runEnds_.clear();
    endedRunUid_.clear();
    protocols_.clear();
    protocolRuns_.clear();
    protocolHashes_.clear();
    opened_.clear();
    station_ = std::make_unique<Station>(TwoTransmitters());
    // The message dialog answers at once and remembers what it said.
    ws::SetModalRunner([](QDialog&) { return ws::kModalYes; });
    // If this fails, init returns and Qt Test skips the test itself, so no test runs on a station
    // that did not connect.
    QVERIFY(station_->Connect());
    SetUpRun(Station::Dev());
}

// The order matters: the station lets go of its view pointer before the view is destroyed, and the
// view goes before the station it was built on.
void RunViewSimTest::cleanup() {
    station_->SetView(nullptr);
    view_.reset();
    station_.reset();
}

// Builds the view on the station's record and task function, so its buttons act on the real link
// library. Hooks that report go into the fixture's members.
void RunViewSimTest::MakeView() {
    // Drops any hooks set by an earlier test, such as templatePath, before the two that START
    // needs are put back.
    session_.setup = {};
    // Nothing is copied: SetUpRun has already put the points in the record, and the 5 must match
    // their number.
    session_.setup.copyPointsToDevice = [] { return 5; };
    session_.setup.parametersValid = [] { return true; };
    session_.lab.operatorName = "Петрова А. В.";
    session_.lab.calibratorDue = QDate(2027, 1, 31);
    // The record arrives by reference, so the parts needed later are copied out here.
    session_.events.runEnded = [this](const archive::RunRecord& run) {
        runEnds_.push_back(run.stopped);
        endedRunUid_ = run.uid;
        endedTrace_ = run.trace;
    };
    session_.events.protocolWritten = [this](const archive::ProtocolRecord& protocol) {
        protocolRuns_.append(protocol.runUid);
        protocols_.append(protocol.path);
        protocolHashes_.append(protocol.sha256);
    };
    view_ = std::make_unique<arm::RunView>(
        arm::ViewContext{Station::Dev(), Station::SetTaskFn(), session_}, nullptr);
    view_->resize(1000, 720);
    view_->showError = [this](const QString&, const QString& text) { messages_.append(text); };
    // The desktop opens nothing here; what was asked is remembered.
    view_->protocolDialog->openUrl = [this](const QUrl& url) {
        opened_.append(url.toLocalFile());
        // False stands for a desktop that could not open the file; the protocol dialog then has to
        // say so.
        return false;
    };
    view_->ShowView(true);
    view_->show();
    // The station gets the view last, once all its hooks are in place.
    station_->SetView(view_.get());
}

// Pending events are handled first so that layout and painting are up to date in the picture. A
// failed save marks the test as failed but returns only from this helper; the caller goes on.
void RunViewSimTest::Shot(const QString& name) {
    QCoreApplication::processEvents();
    QVERIFY(view_->grab().save(QString(SCREENSHOT_DIR) + "/" + name));
}

// Takes a verification from START to its end and checks the rows, the colours and the run handed
// to the archive. With RUN_PROTOCOL it goes on to write a protocol from those rows.
void RunViewSimTest::verificationFillsTheRowList() {
    MakeView();
    orvel::TDev& dev = Station::Dev();
    QVERIFY(view_->startButton->isEnabled());
    view_->startButton->press();
    QVERIFY(view_->running());
    QVERIFY(view_->stopButton->isVisibleTo(view_.get()));
    QVERIFY(!view_->relayCheckButton->isEnabled());
    QVERIFY(Station::RunUntil([&] { return dev.pointIndex >= 2; }, 90000));
#ifndef RUN_PROTOCOL
    // The condition can never hold, so the clock simply runs for the whole limit; the result is
    // ignored for that reason. The other tests use the same idiom to let time pass.
    Station::RunUntil([] { return false; }, 3000);
    Shot("run_midrun.png");
#endif
    QVERIFY(Station::RunUntil([&] { return !view_->running(); }, 180000));
    QCOMPARE(station_->Notices(ORVEL_NOTICE_VERIFY_DONE), 1);
    // The message dialog is shared and keeps its last text, so it can be read after it has been
    // answered.
    QCOMPARE(ws::ZDialog()->text(), "Поверка завершена");
    QCOMPARE(runEnds_, std::vector<bool>{false});
    // The run carries who made it and the calibrator's own due date.
    QCOMPARE(endedTrace_.operatorName, QString("Петрова А. В."));
    QCOMPARE(endedTrace_.calibratorDue, QDate(2027, 1, 31));
    QVERIFY(endedTrace_.programVersion.startsWith(QCoreApplication::applicationName()));
    QCOMPARE(view_->rowList->topLevelItemCount(), 5);
    for (int k = 0; k < 5; ++k) {
        QTreeWidgetItem* item = view_->rowList->topLevelItem(k);
        for (int c = 0; c < 2; ++c) {
            // Text that is not a number converts to 0, which is too far from both expected errors
            // to pass. The 0.02 tolerance also keeps each channel on its own side of the 0.2
            // limit, so the colours below are certain.
            const double error = item->text(4 + 3 * c).toDouble();
            QVERIFY2(std::fabs(error - kZeroError[c]) < 0.02, qPrintable(item->text(4 + 3 * c)));
        }
        QCOMPARE(ErrorColour(item, 0), QColor(Qt::black));
        QCOMPARE(ErrorColour(item, 1), QColor(176, 0, 0));  // a red text reads on white
        QCOMPARE(item->text(7 + 3), QString());             // channel 3 is off
    }
    QVERIFY(!view_->stopButton->isVisibleTo(view_.get()));
#ifndef RUN_PROTOCOL
    view_->rowList->setCurrentItem(view_->rowList->topLevelItem(1));
    Shot("run_after.png");
#else
    // The protocol from the project's template, through the helper.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", QByteArray());
    // Set after the view was built: the hook is asked when the button is pressed, which is also
    // why replacing it further down takes effect.
    session_.setup.templatePath = [] { return QString(PROTOCOL_TEMPLATE); };
    view_->SetReportHelperProgram(ARM_CALC);
    view_->pdfCheck->setChecked(true);
    view_->protocolButton->press();
    QVERIFY(view_->reportPending());
    // The rows cannot change under the protocol.
    QVERIFY(!view_->startButton->isEnabled());
    QVERIFY(!view_->deleteAllButton->isEnabled());
    // The helper works in real time, not on the virtual clock, so this waits up to two real
    // minutes while events are handled.
    QVERIFY(QTest::qWaitFor([&] { return !view_->reportPending(); }, 120000));
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
    QCOMPARE(protocols_.size(), 1);
    // Filed under the run the archive was given when it ended.
    QCOMPARE(protocolRuns_, QStringList{endedRunUid_});
    // The hash is recomputed from the file on disk, so it must have been taken after the last
    // write; 64 is the length of a SHA-256 in hex digits.
    QCOMPARE(protocolHashes_[0], archive::FileSha256(protocols_[0]));
    QCOMPARE(protocolHashes_[0].size(), 64);
    QVERIFY(protocols_[0].endsWith("Протокол поверки ДД №№ 12_3 45 .xls"));
    QVERIFY(QFileInfo(protocols_[0]).size() > 0);
    // Cuts off "xls" but keeps the dot, giving the PDF's name beside the spreadsheet.
    const QString pdf = protocols_[0].chopped(3) + "pdf";
    QVERIFY(QFileInfo::exists(pdf));
    // Its pages as pictures beside the other screenshots (protocol_page-N.png),
    // to be looked at as the lab's quality manager would.
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", "60", pdf, QString(SCREENSHOT_DIR) + "/protocol_page"});
    // The wait also fails if pdftoppm cannot be started, so the tool must be installed where this
    // build runs.
    QVERIFY2(render.waitForFinished(60000) && render.exitCode() == 0,
             qPrintable(render.readAllStandardError()));
    QVERIFY(view_->deleteAllButton->isEnabled());
    // The operator is told where both files went, and may open the file or
    // its folder; a desktop that cannot open it is said in the dialog.
    ws::ProtocolDialog* done = view_->protocolDialog;
    QVERIFY(done->isVisible());
    QVERIFY2(done->text().contains(protocols_[0]) && done->text().contains(pdf),
             qPrintable(done->text()));
    QTest::mouseClick(done->openButton(), Qt::LeftButton);
    QTest::mouseClick(done->folderButton(), Qt::LeftButton);
    // The first click asked for the file, the second for its folder, in that order.
    QCOMPARE(opened_, (QStringList{protocols_[0], QFileInfo(protocols_[0]).absolutePath()}));
    QVERIFY2(done->text().contains("Не удалось открыть"), qPrintable(done->text()));
    // The failure text must not replace the path, which the operator now needs to find the file by
    // hand.
    QVERIFY(done->text().contains(protocols_[0]));
    QVERIFY(done->grab().save(QString(SCREENSHOT_DIR) + "/protocol_written_dialog.png"));
    QTest::mouseClick(done->closeButton(), Qt::LeftButton);
    QVERIFY(!done->isVisible());

    // A missing template: the driver's text, and no file left behind.
    session_.setup.templatePath = [&] { return home.filePath("нет.xls"); };
    view_->protocolButton->press();
    QVERIFY(QTest::qWaitFor([&] { return !view_->reportPending(); }, 120000));
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].startsWith("Файл шаблона не существует"));
    // The one spreadsheet in the folder is still the first protocol.
    QCOMPARE(QDir(QFileInfo(protocols_[0]).path()).entryList(QDir::Files).filter(".xls").size(), 1);
#endif
}

#ifndef RUN_PROTOCOL
// Stops a verification after at least two rows, then checks that the rows stay, that a change of
// decimals reaches them, and how deleting treats the library's record.
void RunViewSimTest::stopMidRunKeepsTheRows() {
    MakeView();
    orvel::TDev& dev = Station::Dev();
    view_->startButton->press();
    QVERIFY(Station::RunUntil([&] { return dev.pointIndex >= 2; }, 90000));
    view_->stopButton->press();
    // The view leaves the run at once, before the clock moves; the library returns to measuring
    // only as the clock runs on.
    QVERIFY(!view_->running());
    QCOMPARE(runEnds_, std::vector<bool>{true});
    QVERIFY(Station::RunUntil([&] { return dev.taskCode == ORVEL_TASK_MEASURE; }, 5000));
    // Extra time in which a late row would show up as a difference between the list and
    // pointIndex.
    Station::RunUntil([] { return false; }, 2000);
    QCOMPARE(view_->rowList->topLevelItemCount(), dev.pointIndex);
    QVERIFY(dev.pointIndex >= 2);
    // Other decimals chosen in the set-up are shown at once, without a new
    // row, and again when the view comes back.
    const auto errorText = [&] { return view_->rowList->topLevelItem(0)->text(4); };
    // section('.', 1) is the text after the decimal point, so its length is the number of
    // decimals: 3 from SetUpRun.
    QCOMPARE(errorText().section('.', 1).size(), 3);
    dev.tableDecimals = 1;
    Station::RunUntil([] { return false; }, 200);
    QCOMPARE(errorText().section('.', 1).size(), 1);
    dev.tableDecimals = 5;
    view_->ShowView(false);
    // The clock does not run between hiding and showing, so showing the view must itself refresh
    // the texts.
    view_->ShowView(true);
    QCOMPARE(errorText().section('.', 1).size(), 5);
    // Deleting the first row leaves the others and the library's count.
    const int count = dev.pointIndex;
    view_->rowList->setCurrentItem(view_->rowList->topLevelItem(0));
    QVERIFY(view_->deleteRowButton->isEnabled());
    view_->deleteRowButton->press();
    QCOMPARE(view_->rowList->topLevelItemCount(), count - 1);
    // Deleting only clears the used flag. The record keeps its place and pointIndex its value, so
    // from here on a row's position in the list is no longer its index in results.
    QCOMPARE(dev.results[0].used, 0);
    QCOMPARE(dev.pointIndex, count);
    view_->deleteAllButton->press();
    QCOMPARE(view_->rowList->topLevelItemCount(), 0);
    QVERIFY(!view_->deleteAllButton->isEnabled());
}

// Runs a relay check on relay 1 alone and reads the switching pressure back from the panel's text.
void RunViewSimTest::relayCheckFillsTheRelayTable() {
    MakeView();
    orvel::TDev& dev = Station::Dev();
    dev.relay1Selected = 1;
    dev.relay1Nominal = 100;
    dev.relay1Hysteresis = 5;
    // This only switches the view to the relay check; START below begins the run.
    view_->relayCheckButton->press();
    QVERIFY(view_->relayTable->isVisibleTo(view_.get()));
    view_->startButton->press();
    QVERIFY(view_->running());
    QVERIFY(Station::RunUntil([&] { return !view_->running(); }, 300000));
    QCOMPARE(station_->Notices(ORVEL_NOTICE_RELAY_CHECK_DONE), 1);
    QCOMPARE(ws::ZDialog()->text(), "Поверка завершена");
    const QString relay = view_->relay1SwitchPanels[0]->text();
    QVERIFY2(!relay.contains("- - -"), qPrintable(relay));
    // Takes what follows the first double space, then what precedes " / ". A text ending in "
    // 99.5 / 98.4" would give 99.5. Anything unreadable becomes 0 and falls outside 94..106.
    const double on = relay.section("  ", 1).section(" / ", 0, 0).toDouble();
    QVERIFY2(on > 94 && on < 106, qPrintable(relay));
    QVERIFY(view_->relay2SwitchPanels[0]->text().contains("- - -"));  // no second switch
    // An inactive channel's panel is empty, while an active channel without a reading shows
    // dashes.
    QCOMPARE(view_->relay1SwitchPanels[2]->text(), QString());        // channel 3 is off
    // The check's end stops the calibrator's regulation, as STOP does.
    QVERIFY(Station::RunUntil(
        [&] { return station_->Bench().Unit().Settings().controller_mode == 0; }, 5000));
    // The record and the simulated unit are checked separately: the unit has to receive the
    // change, which takes time on the clock.
    QCOMPARE(dev.controllerMode, int(ORVEL_CONTROLLER_MEASURE));
    Shot("run_relay.png");
}

// With the reference typed by hand, START puts only the view into a run; the library keeps
// measuring and each row comes from the add button.
void RunViewSimTest::handReferenceRunAddsRowsByHand() {
    MakeView();
    orvel::TDev& dev = Station::Dev();
    view_->handReferenceCheck->setChecked(true);
    // setChecked changes the box without a click, so the choice is applied by an explicit call.
    view_->ApplyHandReferenceChoice();
    view_->startButton->press();
    QVERIFY(view_->running());
    QVERIFY(view_->addRowButton->isVisibleTo(view_.get()));
    Station::RunUntil([] { return false; }, 1000);
    QCOMPARE(dev.taskCode, ORVEL_TASK_MEASURE);  // no library run
    view_->handReferenceEdit->setText("0");
    Station::RunUntil([] { return false; }, 3000);
    view_->addRowButton->press();
    QCOMPARE(view_->rowList->topLevelItemCount(), 1);
    QCOMPARE(dev.results[0].used, 1);
    QCOMPARE(dev.results[0].referencePressure, 0.0f);
    // The five points of the set-up plus the row just added.
    QCOMPARE(dev.pointCount, 6);
    view_->stopButton->press();
    QCOMPARE(view_->rowList->topLevelItemCount(), 1);
}

void RunViewSimTest::dialGaugeRunAddsRowsByHand() {
    orvel::TDev& dev = Station::Dev();
    // Set before MakeView so that the view is already built for a dial gauge.
    dev.dialGaugeMode = 1;
    MakeView();
    view_->startButton->press();
    QVERIFY(view_->addRowButton->isVisibleTo(view_.get()));
    QVERIFY(view_->handReadingEdits[0]->isVisibleTo(view_.get()));
    // The reference settles at the first point (0 kPa); the gauge reads 1.2.
    view_->handReadingEdits[0]->setText("1.2");
    // The row takes the reference as it stands at the press, so the test waits until the pressure
    // is within its corridor.
    QVERIFY(Station::RunUntil([&] { return dev.pressureStats.inCorridor != 0; }, 60000));
    view_->addRowButton->press();
    QCOMPARE(view_->rowList->topLevelItemCount(), 1);
    const orvel::ResultRow& row = dev.results[0];
    QCOMPARE(row.channels[0].electrical, 0.0f);
    QCOMPARE(row.channels[0].pressure, 1.2f);
    // Dividing by 6 is the same as / 600 * 100, the error in percent of span.
    QVERIFY(std::fabs(row.channels[0].reducedError - (1.2 - row.referencePressure) / 6.0) < 1e-3);
    view_->stopButton->press();
    // Put back because the assignments in SetUpRun do not include this field.
    dev.dialGaugeMode = 0;
}
#else
// The slots are declared in both builds and so need a body here as well; the empty ones pass
// without checking anything.
void RunViewSimTest::stopMidRunKeepsTheRows() {}
void RunViewSimTest::relayCheckFillsTheRelayTable() {}
void RunViewSimTest::handReferenceRunAddsRowsByHand() {}
void RunViewSimTest::dialGaugeRunAddsRowsByHand() {}
#endif

// Widgets need a full QApplication, which this macro creates. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(RunViewSimTest)
#include "run_view_sim_test.moc"
