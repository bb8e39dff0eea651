// An operator outside the group that owns the serial devices: the library's
// open of the calibrator's port is refused for lack of permission, and the
// status line says so, naming the group, instead of "does not answer". The
// refusal comes through the library's device seam: the tests run as root,
// whom a file mode would not stop.
#include <errno.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "main_window.h"
#include "orvel/serial_device.h"
#include "orvel/tdev.h"
#include "workstation_options.h"

namespace {

// A port that is there but will not open for this user, as a system port
// owned by root:dialout with mode 0660 is to someone outside the group.
struct RefusingPort {
    int refusal = EACCES;
    SerialDevice device{};
    RefusingPort() {
        device.context = this;
        device.present = [](void* c, uint32_t) { return -static_cast<RefusingPort*>(c)->refusal; };
    }
};

class PortPermissionTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    QTemporaryDir ports_;

  private slots:
    void aRefusedPortIsNamedWithTheGroupToJoin() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.filePath("config")));
        qputenv("HOME", QFile::encodeName(folder_.filePath("home")));
        RefusingPort port;
        arm::WorkstationOptions options;
        options.programFolder = folder_.path();
        options.library = {ORVEL_LIBRARY, ""};
        options.portsDir = ports_.path();
        options.devDir = QString();
        options.virtualClock = true;
        // The start-up connects to the port a bench is attached to; here
        // the one attached refuses.
        options.simulate = "brask";
        options.attachSimulator = [&port](arm::WorkstationContext& context, const QString&) {
            context.link.attachDevice(arm::kSimulatedCalibratorPort, &port.device);
            arm::SimulatorAttachment attachment;
            attachment.calibratorPort = arm::kSimulatedCalibratorPort;
            return attachment;
        };
        options.bindingMessages = [](const std::string& text) { qWarning("%s", text.c_str()); };
        auto form = std::make_unique<arm::MainWindow>(options);
        QVERIFY(!form->BindingFailed());
        form->show();
        QVERIFY(QTest::qWaitFor([&] { return form->StartUpDone(); }, 5000));

        const QString denied = "Нет связи: нет прав на COM5 (группа dialout)";
        const auto pumpUntilDenied = [&] {
            for (int t = 0; t < 30000; t += 100) {
                if (form->linkStateLabel->text() == denied) return true;
                form->Context().link.pump(100);
                QCoreApplication::processEvents();
            }
            return false;
        };
        QVERIFY2(pumpUntilDenied(), qPrintable(form->linkStateLabel->text()));
        QVERIFY(form->linkStateLabel->isVisible());
        QVERIFY(form->grab().save(QStringLiteral(SCREENSHOT_DIR "/operator_port_denied.png")));

        form->Context().link.attachDevice(arm::kSimulatedCalibratorPort, nullptr);
        form->close();
    }
};

}  // namespace

QTEST_MAIN(PortPermissionTest)
#include "port_permission_test.moc"
