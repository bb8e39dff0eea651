// The external reference module in the main window: its menu switches the
// pressure source, the caption and the gauges follow the module while it is
// the source, and its port menu follows the ports only while a calibrator is
// present.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "com_port_menu.h"
#include "look.h"
#include "orvel/tdev.h"
#include "shell_fixture.h"
#include "test_registry.h"

namespace shelltest {

namespace {
// Whether any pixel of the menu-bar item is drawn in pure-ish red.
bool DrawnInRed(QMenuBar* bar, QAction* item) {
    const QImage image = bar->grab(bar->actionGeometry(item)).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
        }
    return false;
}

QAction* ItemNamed(const QMenu* submenu, const QString& name) {
    for (QAction* item : arm::PortItems(submenu))
        if (item->objectName() == name) return item;
    return nullptr;
}
}  // namespace

class ExternalModuleTest : public QObject {
    Q_OBJECT
    FakeLibrary fake_;
    QTemporaryDir folder_;
    QTemporaryDir ports_;
    PseudoTerminal com4_, com7_, later_;
    std::unique_ptr<arm::MainWindow> form_;
    orvel::TDev* dev_ = nullptr;

    void Start(int family = 0) {
        fake_.Reset();
        form_ = StartForm(TestOptions(folder_.path(), ports_.path(), nullptr, FAKE_GOOD, family));
        dev_ = form_->Context().Dev();
    }
    void Connect() {
        dev_->connected = 1;
        dev_->linkState = 2;
        dev_->moduleFitted = 1;
        dev_->unitFactor = 1.0f;
        fake_.Notify(1);
    }
    void Disconnect() {
        dev_->connected = 0;
        dev_->linkState = 0;
        fake_.Notify(0);
    }
    // A module identified on its port: range -100..1000 kPa.
    void ModuleIdentified() {
        dev_->extIdentified = 1;
        dev_->extLowerLimit = -100.0f;
        dev_->extUpperLimit = 1000.0f;
    }
    void OpenModuleMenu() { emit form_->portMenus->moduleMenu->aboutToShow(); }

  private slots:
    void initTestCase() {
        QVERIFY(QFile::link(com4_.SlavePath(), ports_.filePath("COM4")));
        QVERIFY(QFile::link(com7_.SlavePath(), ports_.filePath("COM7")));
    }
    void cleanup() {
        form_.reset();
        QFile::remove(ports_.filePath("COM9"));
    }

    void switchOnTakesThePortAndTheSourceSwitchOffForgetsTheModule() {
        Start();
        Connect();
        QCOMPARE(PortMenuNames(form_->portMenus->modulePorts), (QStringList{"COM4", "COM7"}));
        // No port chosen yet: nothing to switch on.
        OpenModuleMenu();
        QVERIFY(!form_->portMenus->moduleSwitch->isEnabled());
        ItemNamed(form_->portMenus->modulePorts, "COM7")->trigger();
        OpenModuleMenu();
        QVERIFY(form_->portMenus->moduleSwitch->isEnabled());

        auto& context = form_->Context();
        context.modelInfo = std::make_unique<ws::ModelInfo>();
        context.modelInfo->gauge1[0] = 600.0f;
        context.modelInfo->sensorCount = 1;
        dev_->pressureType = 1;
        const size_t tasks = fake_.Tasks().size();
        form_->portMenus->moduleSwitch->trigger();
        QCOMPARE(form_->portMenus->moduleSwitch->text(), QString("ОТКЛЮЧИТЬ"));
        QCOMPARE(dev_->extComPort, 7);
        QCOMPARE(dev_->pressureSource, 3);
        QVERIFY(DrawnInRed(form_->alertMenuBar, form_->portMenus->moduleMenu->menuAction()));
        // The measurement cycle follows the source by itself.
        QCOMPARE(fake_.Tasks().size(), tasks);

        ModuleIdentified();
        fake_.Notify(5);
        QCOMPARE(form_->measurementView->mainGaugeMax->text(), QString("1000"));

        form_->portMenus->moduleSwitch->trigger();
        QCOMPARE(form_->portMenus->moduleSwitch->text(), QString("ПОДКЛЮЧИТЬ"));
        QCOMPARE(dev_->pressureSource, 0);
        QCOMPARE(dev_->extIdentified, 0);
        QVERIFY(!DrawnInRed(form_->alertMenuBar, form_->portMenus->moduleMenu->menuAction()));
        // The gauges went back to the calibrator's sensor at once.
        QCOMPARE(form_->measurementView->mainGaugeMax->text(), QString("600"));
        QCOMPARE(form_->measurementView->mainGaugeMin->text(), QString("0"));
        QCOMPARE(fake_.Tasks().size(), tasks);

        // Without a calibrator the module cannot be switched on, but one
        // that is on can still be switched off.
        form_->portMenus->moduleSwitch->trigger();
        Disconnect();
        OpenModuleMenu();
        QVERIFY(form_->portMenus->moduleSwitch->isEnabled());
        form_->portMenus->moduleSwitch->trigger();
        OpenModuleMenu();
        QVERIFY(!form_->portMenus->moduleSwitch->isEnabled());
    }

    // Orvel shows the module's own range in the caption while the module is
    // the source, refreshed at every notification. Brask shows the
    // calibrator's limits, which its settings view derives from the module's
    // upper limit (the lower one is then -100).
    void captionShowsTheModuleRangeOnOrvel_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Orvel") << 1
                               << "    Модель:  Orvel-2    -50 ... 1000 кПа   сер.№ 12345   (COM4)";
        QTest::newRow("Brask") << 0
                               << "    Модель:  60    -100 ... 1000 кПа   сер.№ 12345   (COM4)";
    }
    void captionShowsTheModuleRangeOnOrvel() {
        QFETCH(int, family);
        QFETCH(QString, caption);
        Start(family);
        Connect();
        std::strcpy(dev_->serialNumber, "12345");
        if (family == 1)
            std::strcpy(dev_->model.modelText, "Orvel-2");
        else
            dev_->model.brask.modelCode = 600;
        dev_->lowerLimit = 0.0f;
        dev_->upperLimit = 250.0f;
        dev_->foundComPort = 4;
        fake_.Notify(3);
        QVERIFY(form_->windowTitle().contains("    0 ... 250 кПа"));
        dev_->pressureSource = 3;
        ModuleIdentified();
        dev_->extLowerLimit = -50.0f;
        fake_.Notify(2);
        QCOMPARE(form_->windowTitle(), form_->FamilyCaption() + caption);
    }

    // With the module as the source the main gauge shows the module's range
    // and its reading; a module not yet identified shows dashes.
    void gaugesAndValueFollowTheModule() {
        Start();
        Connect();
        auto& context = form_->Context();
        context.modelInfo = std::make_unique<ws::ModelInfo>();
        context.modelInfo->gauge1[0] = 600.0f;
        context.modelInfo->gauge2[0] = 250.0f;
        context.modelInfo->sensorCount = 2;
        dev_->pressureType = 1;
        dev_->decimals = 1;
        dev_->pressureSource = 3;
        ModuleIdentified();
        fake_.Notify(5);
        arm::MeasurementView* view = form_->measurementView;
        QVERIFY(view->secondGauge->isHidden());
        QVERIFY(!view->mainGauge->isHidden());
        QCOMPARE(view->mainGauge->Minimum(), -100);
        QCOMPARE(view->mainGauge->Maximum(), 1000);
        QCOMPARE(view->mainGaugeMin->text(), QString("-100"));
        QCOMPARE(view->mainGaugeMax->text(), QString("1000"));

        // 100 kPa lies within the calibrator's second sensor, but the module
        // measures it: the module's gauge shows it.
        dev_->referencePressure = 100.0f;
        dev_->referencePressureUnit = 100.0f;
        fake_.Notify(2);
        QCOMPARE(view->readingLabel->text(), QString("100.0"));
        QCOMPARE(view->mainGauge->Progress(), 100);
        QCOMPARE(view->mainGauge->BackColor(), QColor(Qt::white));

        dev_->extIdentified = 0;
        fake_.Notify(2);
        QCOMPARE(view->readingLabel->text(), QString(" - - - - - - "));
        QCOMPARE(form_->pressureLabel->text(), QString());
    }

    // Orvel with the module as the source: the valves are not the
    // operator's to switch; the "on" buttons stay in view, greyed out.
    void orvelValveButtonsRestWhileTheModuleMeasures() {
        Start(1);
        Connect();
        dev_->inputValve = 1;
        dev_->ventValve = 1;
        fake_.Notify(2);
        QVERIFY(form_->valvePanel->inputOff->isVisible());
        dev_->pressureSource = 3;
        ModuleIdentified();
        fake_.Notify(2);
        QVERIFY(form_->valvePanel->inputOn->isVisible());
        QVERIFY(form_->valvePanel->ventOn->isVisible());
        QVERIFY(form_->valvePanel->inputOff->isHidden());
        QVERIFY(form_->valvePanel->ventOff->isHidden());
        for (ws::ButtonPanel* panel : {form_->valvePanel->inputOn, form_->valvePanel->ventOn}) {
            QVERIFY(!panel->isEnabled());
            QCOMPARE(panel->captionLabel()->palette().color(QPalette::WindowText),
                     arm::look::Silver());
        }
        const size_t tasks = fake_.Tasks().size();
        QTest::mouseClick(form_->valvePanel->inputOn, Qt::LeftButton);
        QCOMPARE(fake_.Tasks().size(), tasks);

        dev_->pressureSource = 1;
        fake_.Notify(2);
        QVERIFY(form_->valvePanel->inputOn->isEnabled());
        QCOMPARE(form_->valvePanel->inputOn->captionLabel()->palette().color(QPalette::WindowText),
                 QColor(Qt::white));
    }

    // The module's port menu is rebuilt on a device change only while a
    // calibrator is present; the calibrator's always.
    void modulePortMenuFollowsDevicesOnlyWithCalibrator() {
        Start();
        QVERIFY(arm::PortItems(form_->portMenus->modulePorts).isEmpty());
        QVERIFY(QFile::link(later_.SlavePath(), ports_.filePath("COM9")));
        form_->portMenus->PortsChanged();
        QVERIFY(PortMenuNames(form_->portMenus->calibratorPorts).contains("COM9"));
        QVERIFY(arm::PortItems(form_->portMenus->modulePorts).isEmpty());

        Connect();
        QVERIFY(QFile::remove(ports_.filePath("COM9")));
        form_->portMenus->PortsChanged();
        QCOMPARE(PortMenuNames(form_->portMenus->modulePorts), (QStringList{"COM4", "COM7"}));

        Disconnect();
        QVERIFY(QFile::link(later_.SlavePath(), ports_.filePath("COM9")));
        form_->portMenus->PortsChanged();
        QVERIFY(PortMenuNames(form_->portMenus->calibratorPorts).contains("COM9"));
        QCOMPARE(PortMenuNames(form_->portMenus->modulePorts), (QStringList{"COM4", "COM7"}));
    }
};

static RegisterTest<ExternalModuleTest> registered;

}  // namespace shelltest

#include "external_module_test.moc"
