// The workstation on the simulated Brask bench, end to end: the real link
// library, the simulated calibrator behind a COM number, the operator's
// actions through the widgets. The library runs on its virtual clock, so
// minutes of regulation take milliseconds.
#include "training_bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "device_fields.h"
#include "device_grid.h"
#include "main_window.h"
#include "orvel/tdev.h"
#include "setup_view.h"
#include "sim/bench.h"
#include "support/dialogs.h"
#include "support/table_cell_editor.h"
#include "workstation_options.h"

namespace {

// A pseudo-terminal whose far end nobody serves: a port where nothing
// answers.
class PseudoTerminalMaster {
  public:
    PseudoTerminalMaster() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            qFatal("no pseudo-terminal");
    }
    ~PseudoTerminalMaster() { close(master_); }
    QString SlavePath() const { return QString::fromLocal8Bit(ptsname(master_)); }

  private:
    int master_;
};

class SimulatedBenchTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    QTemporaryDir ports_;
    std::unique_ptr<arm::MainWindow> form_;
    orvel::TDev* dev_ = nullptr;
    std::shared_ptr<sim::Bench> bench_;

    // Moves the virtual clock on in steps of 100 ms until `done` holds or
    // `limitMs` have passed.
    bool PumpUntil(const std::function<bool()>& done, uint32_t limitMs) {
        for (uint32_t t = 0; t < limitMs; t += 100) {
            if (done()) return true;
            form_->Context().link.pump(100);
            QCoreApplication::processEvents();
        }
        return done();
    }
    float Pressure() const { return dev_->referencePressure; }

  private slots:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.filePath("config")));
        qputenv("HOME", QFile::encodeName(folder_.filePath("home")));
        arm::UseBuildVersion();
        arm::WorkstationOptions options;
        options.programFolder = folder_.path();
        options.library = {ORVEL_LIBRARY, ""};
        options.portsDir = ports_.path();
        options.devDir = QString();
        options.simulate = "brask";
        options.virtualClock = true;
        options.attachSimulator = [this](arm::WorkstationContext& context, const QString& family) {
            arm::SimulatorAttachment attachment = arm::AttachSimulatedBench(context, family);
            bench_ = attachment.bench;
            return attachment;
        };
        options.bindingMessages = [](const std::string& text) { qWarning("%s", text.c_str()); };
        form_ = std::make_unique<arm::MainWindow>(options);
        QVERIFY(!form_->BindingFailed());
        QVERIFY(form_->Context().link.pump);
        form_->show();
        QVERIFY(QTest::qWaitFor([&] { return form_->StartUpDone(); }, 5000));
        dev_ = form_->Context().Dev();
    }
    void cleanupTestCase() {
        if (form_) form_->close();
        form_.reset();
    }

    void connectsToTheBenchAtStart() {
        QVERIFY(PumpUntil([&] { return dev_->connected != 0 && dev_->linkState == 2; }, 30000));
        QCOMPARE(int(dev_->foundComPort), arm::kSimulatedCalibratorPort);
        QVERIFY(PumpUntil([&] { return !std::isnan(Pressure()); }, 5000));
        QCOMPARE(form_->linkStateLabel->text(), QString("есть связь"));
        QVERIFY(form_->windowTitle().contains("(COM5)"));
    }

    // A first start (no settings, no project) shows the result tables with
    // three decimals, in the set-up's box and in what the run reads.
    void aFirstStartShowsThreeDecimals() {
        QCOMPARE(form_->setupView->cb_cDigits->currentText(), QString("3"));
        QCOMPARE(dev_->tableDecimals, 3);
    }

    // The ports directory given to the program is where the library opens
    // ports, not only what the menu lists; no environment variable needed.
    void thePortsDirectoryIsTheOneTheLibraryOpensFrom() {
        qunsetenv("ORVEL_PORTS_DIR");
        QVERIFY(QFile::link("/dev/null", ports_.filePath("COM9")));
        char path[1024] = {};
        QCOMPARE(form_->Context().link.resolvePort(9, path, sizeof path), 0);
        QCOMPARE(QString::fromLocal8Bit(path), ports_.filePath("COM9"));
        form_->portMenus->PortsChanged();
        QStringList names;
        for (QAction* item : form_->portMenus->calibratorPorts->actions()) names << item->text();
        QVERIFY2(names.contains("COM9") && names.contains("COM5"), qPrintable(names.join(',')));
        QVERIFY(QFile::remove(ports_.filePath("COM9")));
    }

    void regulatingFromTheViewMovesThePressureToTheSetpoint() {
        auto* panel = form_->measurementView->regulationPanel;
        QVERIFY(panel->setpointEdit->isEnabled());
        const float factor = dev_->unitFactor;  // kPa -> display unit
        panel->setpointEdit->setFocus();
        panel->setpointEdit->selectAll();
        QTest::keyClick(panel->setpointEdit, Qt::Key_Delete);
        QTest::keyClicks(panel->setpointEdit, QString::number(300.0 * factor, 'f', 3));
        // The measurement view while the set-point is typed, the main window
        // at 1024 x 768, and the settings view, as an operator sees them.
        QCoreApplication::processEvents();
        QVERIFY(form_->grab().save(QDir(SCREENSHOT_DIR).filePath("operator_setpoint_entry.png")));
        const QSize size = form_->size();
        form_->resize(1024, 768);
        QCoreApplication::processEvents();
        QVERIFY(form_->grab().save(QDir(SCREENSHOT_DIR).filePath("operator_main_1024x768.png")));
        form_->SelectMode(arm::Mode::Settings);
        QCoreApplication::processEvents();
        QVERIFY(form_->grab().save(QDir(SCREENSHOT_DIR).filePath("operator_settings.png")));
        form_->SelectMode(arm::Mode::Measurement);
        form_->resize(size);
        QCoreApplication::processEvents();
        QTest::keyClick(panel->setpointEdit, Qt::Key_Return);
        QVERIFY(std::fabs(dev_->setpoint - 300.0f) < 0.5f);
        QTest::mouseClick(panel->regulateButton, Qt::LeftButton);
        QCOMPARE(int(dev_->controllerMode), 1);

        QVERIFY2(PumpUntil([&] { return std::fabs(Pressure() - 300.0f) < 1.0f; }, 180000),
                 qPrintable(QString("pressure %1 kPa").arg(Pressure())));
        QVERIFY(form_->pressureLabel->text().startsWith("P= "));
        QVERIFY(!form_->measurementView->readingLabel->text().contains("-"));

        QCoreApplication::processEvents();  // lays the labels out for their texts
        const QString shot = QDir(SCREENSHOT_DIR).filePath("arm_brask_simulated.png");
        QVERIFY(form_->grab().save(shot));
    }

    void ventingBringsThePressureBack() {
        ws::SetModalRunner([](QDialog&) { return ws::kModalYes; });
        QTest::mouseClick(form_->valvePanel->ventOn, Qt::LeftButton);
        ws::SetModalRunner(nullptr);
        QCOMPARE(int(dev_->controllerMode), 2);
        QVERIFY2(PumpUntil([&] { return std::fabs(Pressure()) < 2.0f; }, 180000),
                 qPrintable(QString("pressure %1 kPa").arg(Pressure())));
        QVERIFY(form_->valvePanel->ventOff->isVisible());
    }

    QAction* ModulePortItem(int port) const {
        for (QAction* item : form_->portMenus->modulePorts->actions())
            if (item->text() == "COM" + QString::number(port)) return item;
        return nullptr;
    }

    // The bench's module waits behind its own port, offered in the menu;
    // switched on, it becomes the pressure reference.
    void theBenchModuleIsOfferedAndBecomesTheReference() {
        QAction* modulePort = ModulePortItem(arm::kSimulatedModulePort);
        QVERIFY(modulePort);
        QVERIFY(modulePort->isEnabled());
        QVERIFY(modulePort->isChecked());
        QCOMPARE(int(dev_->pressureSource), 0);  // the operator switches over
        form_->portMenus->moduleSwitch->trigger();
        QCOMPARE(int(dev_->extComPort), arm::kSimulatedModulePort);
        QVERIFY2(
            PumpUntil([&] { return dev_->extIdentified != 0 && !std::isnan(Pressure()); }, 30000),
            qPrintable(form_->pressureLabel->text()));
        QVERIFY(PumpUntil([&] { return form_->pressureLabel->text().startsWith("P= "); }, 5000));
        form_->portMenus->moduleSwitch->trigger();
        QCOMPARE(int(dev_->pressureSource), 0);
    }

    // A module port where nothing answers is named in the status line
    // instead of leaving the reading blank.
    void silentModulePortIsNamed() {
        PseudoTerminalMaster silent;
        QVERIFY(QFile::link(silent.SlavePath(), ports_.filePath("COM9")));
        form_->portMenus->PortsChanged();
        QAction* com9 = ModulePortItem(9);
        QVERIFY(com9);
        com9->trigger();
        form_->portMenus->moduleSwitch->trigger();
        QCOMPARE(int(dev_->extComPort), 9);
        QVERIFY2(PumpUntil([&] { return form_->pressureLabel->text().contains("COM9"); }, 30000),
                 qPrintable(form_->pressureLabel->text()));
        QCOMPARE(form_->pressureLabel->text(), QString("Внешний Tulm на COM9 не отвечает"));
        QCoreApplication::processEvents();
        QVERIFY(form_->grab().save(QDir(SCREENSHOT_DIR).filePath("operator_module_silent.png")));
        form_->portMenus->moduleSwitch->trigger();
        QVERIFY(PumpUntil([&] { return form_->pressureLabel->text().startsWith("P= "); }, 5000));
        QVERIFY(QFile::remove(ports_.filePath("COM9")));
    }

    // "Считать HART" on the bench fills the set-up's grid with its four
    // transmitters, each with its own range and unit.
    void hartReadShowsTheBenchsFourTransmitters() {
        form_->SelectMode(arm::Mode::Setup);
        // Before any search the module's channel states are unread: the
        // read must not be refused for that.
        QCOMPARE(dev_->healthyChannels, 0);
        QTest::mouseClick(form_->setupView->readHartButton, Qt::LeftButton);
        ws::TableCellEditor* grid = form_->setupView->deviceGrid->editor();
        QVERIFY2(
            PumpUntil([&] { return grid->GetText(arm::param::kRowSerial, 3) == "100004"; }, 600000),
            qPrintable(grid->GetText(arm::param::kRowSerial, 3)));
        QCoreApplication::processEvents();
        const struct {
            const char* upper;
            const char* unit;
        } kFound[] = {{"600", "кПа"}, {"6", "Бар"}, {"250", "кПа"}, {"0.4", "МПа"}};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(grid->GetText(arm::param::kRowEnabled, c), QString("Да"));
            QCOMPARE(grid->GetText(arm::param::kRowSerial, c), QString::number(100001 + c));
            QCOMPARE(grid->GetText(arm::param::kRowUpper, c), QString(kFound[c].upper));
            QCOMPARE(grid->GetText(arm::param::kRowUnit, c), QString(kFound[c].unit));
        }
        QVERIFY(form_->grab().save(QDir(SCREENSHOT_DIR).filePath("training_brask_four.png")));
        form_->SelectMode(arm::Mode::Measurement);
    }

    // Leaving while the controller holds pressure, the operator chose to
    // vent first: the calibrator is venting when the program has gone, and
    // the library's unload has handed it back to its own keys.
    // Runs last: the window closes.
    void exitWhileRegulatingVentsBeforeTheWindowCloses() {
        QVERIFY(bench_);
        auto* panel = form_->measurementView->regulationPanel;
        QTest::mouseClick(panel->regulateButton, Qt::LeftButton);
        QVERIFY(PumpUntil([&] { return bench_->Unit().Settings().controller_mode == 1; }, 5000));
        int asked = 0;
        form_->askPressureAtExit = [&](const QString&) {
            ++asked;
            return arm::PressureAtExit::VentAndExit;
        };
        form_->exitAction->trigger();
        QCOMPARE(asked, 1);
        QVERIFY(form_->Context().Bound());
        QVERIFY(bench_->Unit().Remote());
        QVERIFY(PumpUntil([&] { return !form_->Context().Bound(); }, 10000));
        QCOMPARE(bench_->Unit().Settings().controller_mode, 2);
        QVERIFY(!bench_->Unit().Remote());
    }
};

}  // namespace

QTEST_MAIN(SimulatedBenchTest)
#include "training_bench_test.moc"
