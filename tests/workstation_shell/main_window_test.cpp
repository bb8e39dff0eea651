// The main window: modes, vent buttons, status line and caption follow the
// record as the library's notifications arrive.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "archive/archive_location.h"
#include "archive/archive_store.h"
#include "com_port_menu.h"
#include "look.h"
#include "orvel/tdev.h"
#include "shell_fixture.h"
#include "support/dialogs.h"
#include "test_registry.h"

namespace shelltest {

namespace {
// The palette entry is read, not rendered pixels, so a comparison shows which colour the panel was
// given even when nothing has been painted yet.
QColor PanelColor(const QWidget* panel) {
    return panel->palette().color(QPalette::Window);
}
}  // namespace

// The tests play the library's part: they write values into the device record first and call
// Notify second, then look at the widgets. The number passed to Notify carries no data, so a field
// changed after the call is not seen until another notification.
class MainWindowTest : public QObject {
    Q_OBJECT
    FakeLibrary fake_;
    // Shared by the test functions of this object, so what one of them leaves in the folder is
    // still there for the next.
    QTemporaryDir folder_;
    // Declared after fake_ and folder_, so it is destroyed before them and the window does not
    // outlive what it was built on.
    std::unique_ptr<arm::MainWindow> form_;
    // Not owned: it points to the record reached through the form's context. It has to be fetched
    // again for each new form, because cleanup() destroys the old one.
    orvel::TDev* dev_ = nullptr;

    // Family 0 is the Brask and 1 the Orvel. The fake is reset before the form is built, so tasks
    // recorded for an earlier test are not counted and whatever the start-up sends lands in a
    // fresh fake.
    void Start(int family = 0) {
        fake_.Reset();
        form_ = StartForm(TestOptions(folder_.path(), folder_.path(), nullptr, FAKE_GOOD, family));
        dev_ = form_->Context().Dev();
    }
    // The record is filled in before the notification because the window reads it on arrival. Link
    // state 2 is the one shown as "есть связь"; 1 is shown as "подключение...".
    void Connect() {
        dev_->connected = 1;
        dev_->linkState = 2;
        dev_->moduleFitted = 1;
        fake_.Notify(1);
    }

  private slots:
    // Qt Test runs this after each test function and data row, also when a check has failed and
    // returned early. Without it, the assignment in Start() would build the new window while the
    // old one still existed.
    void cleanup() { form_.reset(); }

    void modePanelSelectsItsView() {
        Start();
        QVERIFY(form_->measurementView->isVisible());
        QTest::mouseClick(form_->ModePanel(arm::Mode::Hart), Qt::LeftButton);
        QVERIFY(form_->hartView->isVisible());
        QVERIFY(!form_->measurementView->isVisible());
        // Light marks the selected mode and Dark the one just left, so both sides of the switch
        // are checked.
        QCOMPARE(PanelColor(form_->ModePanel(arm::Mode::Hart)), arm::look::Light());
        QCOMPARE(PanelColor(form_->ModePanel(arm::Mode::Measurement)), arm::look::Dark());
        // A click on the caption inside a panel acts on the panel.
        QTest::mouseClick(form_->ModePanel(arm::Mode::Settings)->captionLabel(), Qt::LeftButton);
        QVERIFY(form_->braskSettingsView->isVisible());
        QVERIFY(!form_->hartView->isVisible());
        // The other family's settings view does not exist.
        QVERIFY(form_->orvelSettingsView.isNull());
        // The archive's history comes after the settings.
        QCOMPARE(form_->ModePanel(arm::Mode::History)->captionLabel()->text(), QString("Архив"));
        QTest::mouseClick(form_->ModePanel(arm::Mode::History), Qt::LeftButton);
        QVERIFY(form_->historyView->isVisible());
        QVERIFY(!form_->braskSettingsView->isVisible());
    }

    // The history's protocol button is offered: the main window prints a
    // past run again.
    void historyOffersThePastRunsProtocol() {
        Start();
        {
            // The store lives in a block of its own, so the run is written and the test's store is
            // gone before the click below makes the history read the same default archive file.
            // The test counts exactly one row, so no other run may be in that archive.
            archive::ArchiveStore store;
            QVERIFY(
                store.Open(archive::ArchiveLocation::SQLiteFile(archive::DefaultArchiveFile())));
            archive::RunRecord run;
            run.uid = archive::NewRecordUid();
            run.endedAt = QDateTime::currentDateTimeUtc();
            // An empty device is appended and then filled in place; the serial number is the one
            // field set, which is enough for the run to be listed.
            run.devices.push_back({});
            run.devices[0].serial = "S-1";
            QVERIFY(store.WriteRun(run));
        }
        QTest::mouseClick(form_->ModePanel(arm::Mode::History), Qt::LeftButton);
        arm::HistoryView* history = form_->historyView;
        // The rows may arrive after the click has returned, so the count is polled while events
        // are processed. The button is checked once the view is no longer busy, because its state
        // before that is not settled.
        QTRY_COMPARE(history->runTable->rowCount(), 1);
        QTRY_VERIFY(!history->Busy());
        QVERIFY(history->protocolButton->isEnabled());
    }

    // Both answers are tried in turn on the same button: a refusal must leave the mode at 0, and
    // consent must change the mode without adding a task.
    void refusedVentConfirmationSendsNothing() {
        Start();
        Connect();
        QVERIFY(form_->valvePanel->ventOn->isVisible());
        QString asked;
        // The runner receives the dialog in place of a person and its return value is the answer,
        // so the click does not wait for input. It writes to a local variable by reference and
        // therefore has to be replaced before this function ends. The cast throws if another kind
        // of dialog appears.
        ws::SetModalRunner([&](QDialog& dialog) {
            asked = dynamic_cast<ws::MessageDialog&>(dialog).text();
            return ws::kModalNo;
        });
        // Counted after Connect(), so tasks sent on connecting do not disturb the comparison.
        const size_t before = fake_.Tasks().size();
        QTest::mouseClick(form_->valvePanel->ventOn, Qt::LeftButton);
        QCOMPARE(asked, QString("Выполнить сброс давления?"));
        QCOMPARE(dev_->controllerMode, 0);
        QCOMPARE(fake_.Tasks().size(), before);

        // Agreed: the Brask cycle takes the vent mode from the record.
        ws::SetModalRunner([](QDialog&) { return ws::kModalYes; });
        QTest::mouseClick(form_->valvePanel->ventOn, Qt::LeftButton);
        // The runner is set through a free function and is not part of the form, so cleanup()
        // would not remove it.
        ws::SetModalRunner(nullptr);
        QCOMPARE(dev_->controllerMode, 2);
        QCOMPARE(fake_.Tasks().size(), before);
        fake_.Notify(2);
        QVERIFY(form_->valvePanel->ventOn->isHidden());
        QVERIFY(form_->valvePanel->ventOff->isVisible());
        QTest::mouseClick(form_->valvePanel->ventOff, Qt::LeftButton);
        QCOMPARE(dev_->controllerMode, 0);
    }

    // Unlike the Brask vent above, which leaves the task count alone, one click here sets both
    // valves and the mode in the record and then sends task 6.
    void orvelValveButtonsSendTheControlTask() {
        Start(1);
        Connect();
        QVERIFY(form_->valvePanel->inputOn->isVisible());
        QTest::mouseClick(form_->valvePanel->inputOn, Qt::LeftButton);
        QCOMPARE(dev_->inputValve, 1);
        QCOMPARE(dev_->ventValve, 0);
        QCOMPARE(dev_->controllerMode, 1);
        QCOMPARE(fake_.Tasks().back(), 6u);
    }

    // Checked twice, because the buttons could be hidden at the start and yet be left behind by a
    // link that came and went. isHidden() tells whether the button itself was hidden, whatever the
    // state of its parents.
    void withoutCalibratorNoVentButtons() {
        Start();
        QVERIFY(form_->valvePanel->ventOn->isHidden());
        QVERIFY(form_->valvePanel->ventOff->isHidden());
        Connect();
        dev_->connected = 0;
        dev_->linkState = 0;
        fake_.Notify(0);
        QVERIFY(form_->valvePanel->ventOn->isHidden());
        QVERIFY(form_->valvePanel->ventOff->isHidden());
    }

    // Orvel: the remembered valve states must not bring the buttons back
    // under "Нет связи", at start or after the link is lost, nor with the
    // external module as the source.
    void orvelValveButtonsOnlyWithCalibrator() {
        Start(1);
        // True if none of the four buttons is shown, so its negation after Connect() asks for at
        // least one of them and does not say which.
        const auto allHidden = [this] {
            for (ws::ButtonPanel* p : {form_->valvePanel->inputOn, form_->valvePanel->inputOff,
                                       form_->valvePanel->ventOn, form_->valvePanel->ventOff})
                if (!p->isHidden()) return false;
            return true;
        };
        QVERIFY(allHidden());
        Connect();
        QVERIFY(!allHidden());
        dev_->connected = 0;
        dev_->linkState = 0;
        // Connect() sends the same number, but the record now says there is no link. The buttons
        // must follow the record and not the kind of message.
        fake_.Notify(1);
        QVERIFY(form_->linkStateLabel->text().startsWith("Нет связи"));
        QVERIFY(allHidden());
        fake_.Notify(0);
        QVERIFY(allHidden());
        dev_->pressureSource = ORVEL_SOURCE_EXTERNAL_MODULE;
        fake_.Notify(2);
        QVERIFY(allHidden());
        // A click that still reached a hidden button changes nothing.
        const size_t tasks = fake_.Tasks().size();
        QTest::mouseClick(form_->valvePanel->inputOn, Qt::LeftButton);
        QCOMPARE(fake_.Tasks().size(), tasks);
        QCOMPARE(dev_->inputValve, 0);
    }

    void linkStateDrivesStatusAndCaption() {
        Start();
        dev_->linkState = 1;
        fake_.Notify(0);
        QCOMPARE(form_->linkStateLabel->text(), QString("подключение..."));

        Connect();
        // The caption shows this code divided by ten: 2500 becomes 250.
        dev_->model.brask.modelCode = 2500;
        // 0.4 has no exact float value. Widened to double and written with 15 significant digits
        // it becomes 0.400000005960464, which the caption below expects; 250 is exact and stays
        // short.
        dev_->lowerLimit = 0.4f;
        dev_->upperLimit = 250.0f;
        dev_->foundComPort = 7;
        std::strcpy(dev_->serialNumber, "12345");
        fake_.Notify(3);
        QCOMPARE(form_->linkStateLabel->text(), QString("есть связь"));
        QCOMPARE(form_->windowTitle(),
                 form_->FamilyCaption() +
                     "    Модель:  250    0.400000005960464 ... 250 кПа   сер.№ 12345   (COM7)");

        dev_->connected = 0;
        dev_->linkState = 0;
        fake_.Notify(0);
        QVERIFY(form_->linkStateLabel->text().startsWith("Нет связи"));
        // The pressure and the model details belong to the lost device, so the label goes back to
        // its bare prefix and the caption to the family name.
        QCOMPARE(form_->pressureLabel->text(), QString("P= "));
        QCOMPARE(form_->windowTitle(), form_->FamilyCaption());
    }

    // The library searches for ever and only says "no link"; the status
    // line says where it looks and, after an attempt without an answer,
    // that nothing answers there.
    void statusNamesThePortTriedAndThatNothingAnswers() {
        QTemporaryDir ports;
        PseudoTerminal port;
        // The link gives the pseudo terminal the name COM3 in a folder that is passed as the ports
        // folder, so the test decides which ports exist and can take this one away later.
        QVERIFY(QFile::link(port.SlavePath(), ports.filePath("COM3")));
        fake_.Reset();
        // Start() is not used because it passes folder_ as the ports folder; dev_ therefore has to
        // be set by hand.
        form_ = StartForm(TestOptions(folder_.path(), ports.path(), nullptr));
        dev_ = form_->Context().Dev();
        const QString all = "Нет связи: поиск калибратора на всех портах...";
        const QString noneFound =
            "Нет связи: калибратор не найден ни на одном порту, поиск продолжается";
        const QString tryingCom3 = "Нет связи: подключение к COM3...";
        const QString com3Silent =
            "Нет связи: калибратор на COM3 не отвечает, попытки продолжаются";
        // The steps run in order on one window and each starts from the state the previous one
        // left, so rows cannot be moved or dropped on their own. An empty action checks the text
        // as it stands.
        struct Step {
            // "notify" a refresh, "com3" chosen, "connect", "lose" the link,
            // lose it with the port "busy" or "gone"
            const char* action;
            QString expected;
        } steps[] = {
            {"", all},              // the start-up searches as "Все доступные" says
            {"notify", all},        // the first attempt begins
            {"notify", noneFound},  // ... and found nothing
            {"com3", tryingCom3},
            {"notify", tryingCom3},
            {"notify", com3Silent},
            {"notify", com3Silent},
            {"connect", "есть связь"},
            {"lose", com3Silent},
            // Another program took the port, then it went away altogether.
            {"busy", "Нет связи: COM3 занят другой программой"},
            {"gone", "Нет связи: порта COM3 нет в системе"},
        };
        for (const Step& step : steps) {
            const QString action = step.action;
            if (action == "notify") fake_.Notify(0);
            // COM3 is the second item of the calibrator's port menu, hence index 1.
            if (action == "com3") arm::PortItems(form_->portMenus->calibratorPorts)[1]->trigger();
            if (action == "connect") Connect();
            if (action == "busy" || action == "gone") {
                if (action == "busy") port.HoldExclusively();
                if (action == "gone") QVERIFY(QFile::remove(ports.filePath("COM3")));
                // The port's new state shows up when a link is lost, so one is made and dropped
                // again after the port was taken or removed.
                Connect();
                dev_->connected = 0;
                dev_->linkState = 0;
                fake_.Notify(0);
                fake_.Notify(0);
            }
            if (action == "lose") {
                dev_->connected = 0;
                dev_->linkState = 0;
                // Two notifications are needed: as the rows after "com3" show, the first still
                // reads as an attempt under way and the second reports its outcome.
                fake_.Notify(0);
                fake_.Notify(0);
            }
            // QVERIFY2 is used so that a failure names the action and the text found; the line
            // number is the same for the whole table.
            QVERIFY2(form_->linkStateLabel->text() == step.expected,
                     qPrintable(action + ": " + form_->linkStateLabel->text()));
        }
        // Lets pending layout and paint events run, so the picture shows the last step, the
        // missing port. Saving does not create SCREENSHOT_DIR, so the folder must exist or the
        // check fails.
        QCoreApplication::processEvents();
        QVERIFY(form_->grab().save(QDir(SCREENSHOT_DIR).filePath("operator_port_gone.png")));
    }

    // Regulation, set-point and step controls act on a calibrator: from
    // the start until one connects, and again after the link is lost, they
    // cannot be used.
    void controlsNeedingACalibratorWaitForOne() {
        Start();
        auto* panel = form_->measurementView->regulationPanel;
        // Gives 1 if all the controls are enabled, 0 if none is and -1 for a mixture, so a single
        // control left out fails either comparison. isEnabled() is also false under a disabled
        // parent, so disabling the whole panel counts too.
        const auto usable = [panel] {
            QList<QWidget*> controls{panel->setpointEdit, panel->regulateButton,
                                     panel->stopRegulationButton};
            for (ws::ButtonPanel* step : panel->stepButtons) controls << step;
            int enabled = 0;
            for (QWidget* control : controls) enabled += control->isEnabled();
            return enabled == controls.size() ? 1 : enabled == 0 ? 0 : -1;
        };
        QCOMPARE(usable(), 0);
        Connect();
        QCOMPARE(usable(), 1);
        dev_->connected = 0;
        dev_->linkState = 0;
        fake_.Notify(0);
        QCOMPARE(usable(), 0);
    }

    // The three channel modes disappear when the record reports no module. Setting the field back
    // to 1 does not bring the Hart panel back on an ordinary notification, while Measurement stays
    // visible throughout.
    void calibratorWithoutChannelModuleHidesChannelModes() {
        Start();
        Connect();
        dev_->moduleFitted = 0;
        fake_.Notify(2);
        for (arm::Mode mode : {arm::Mode::Hart, arm::Mode::Setup, arm::Mode::Run})
            QVERIFY(form_->ModePanel(mode)->isHidden());
        dev_->moduleFitted = 1;
        fake_.Notify(2);
        QVERIFY(form_->ModePanel(arm::Mode::Hart)->isHidden());
        QVERIFY(form_->ModePanel(arm::Mode::Measurement)->isVisible());
    }

    void statusLineShowsPressureWithAccuracy() {
        Start();
        Connect();
        auto& context = form_->Context();
        // The model and its error table are put into the context by hand. Both must be there
        // before the notification, which looks up the subrange and its accuracy.
        context.modelInfo = std::make_unique<ws::ModelInfo>();
        context.errorTable = std::make_unique<ws::ErrorTable>();
        context.modelInfo->gauge1[0] = 600.0f;
        context.modelInfo->gauge1[1] = 100.0f;
        context.errorTable->error[1][1] = 0.05f;
        dev_->accuracyClass1 = 1;
        dev_->pressureType = 1;
        dev_->decimals = 2;
        dev_->referencePressure = 50.0f;
        dev_->referencePressureUnit = 50.0f;
        fake_.Notify(2);
        // Automatic subrange: the narrowest that holds 50 kPa is 0..100.
        QCOMPARE(form_->pressureLabel->text(), QString("P= 50.00 кПа,  ±0.05% [0...100 кПа]"));
        // The test does not set this field; the window writes it. It holds the widest range, 600,
        // although the status line shows the 0...100 subrange.
        QCOMPARE(dev_->sensorUpperLimit, 600.0f);
    }

    // No trailing comma without an accuracy, and no minus on a zero.
    void statusLineWithoutAccuracyOrSign_data() {
        // The column types must match the streamed values exactly, which is why the pressures
        // carry the f suffix.
        QTest::addColumn<float>("pressure");
        QTest::addColumn<QString>("text");
        QTest::newRow("no model, no accuracy") << 397.013f << "P= 397.013 кПа";
        // With three decimals -0.0001 rounds to zero, and plain formatting would give "-0.000".
        // The next row makes sure a real negative value keeps its sign.
        QTest::newRow("negative zero") << -0.0001f << "P= 0.000 кПа";
        QTest::newRow("negative value") << -0.5f << "P= -0.500 кПа";
    }
    void statusLineWithoutAccuracyOrSign() {
        QFETCH(float, pressure);
        QFETCH(QString, text);
        Start();
        Connect();
        // Without a model there is no accuracy to show, so the text has to end at the unit.
        form_->Context().modelInfo.reset();
        dev_->decimals = 3;
        dev_->referencePressure = pressure;
        dev_->referencePressureUnit = pressure;
        fake_.Notify(2);
        QCOMPARE(form_->pressureLabel->text(), text);
    }
};

// Constructed at program start. Being static, it has internal linkage, so other test files can use
// the same name.
static RegisterTest<MainWindowTest> registered;

}  // namespace shelltest

#include "main_window_test.moc"
