// The calibrator's COM-port menu: built from the ports directory, busy ports
// listed but disabled, a click (also on the checked item) connects, and the
// menu follows ports that come and go.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "com_port_menu.h"
#include "orvel/tdev.h"
#include "port_list.h"
#include "shell_fixture.h"
#include "test_registry.h"

namespace shelltest {

class PortMenuTest : public QObject {
    Q_OBJECT
    FakeLibrary fake_;
    QTemporaryDir folder_;
    QTemporaryDir ports_;
    PseudoTerminal first_, second_, busy_, later_;

  private slots:
    void initTestCase() {
        QVERIFY(QFile::link(first_.SlavePath(), ports_.filePath("COM1")));
        QVERIFY(QFile::link(second_.SlavePath(), ports_.filePath("COM3")));
        QVERIFY(QFile::link(busy_.SlavePath(), ports_.filePath("COM12")));
        // Not a port name, and a link to a device that is gone.
        QVERIFY(QFile::link(first_.SlavePath(), ports_.filePath("ttyUSB0")));
        QVERIFY(QFile::link("/dev/nonexistent-port", ports_.filePath("COM9")));
        busy_.HoldExclusively();
    }

    void listsFreePortsAndBusyOneDisabled() {
        auto form = StartForm(TestOptions(folder_.path(), ports_.path(), nullptr));
        QCOMPARE(PortMenuNames(form->portMenus->calibratorPorts),
                 (QStringList{"menuAll_item", "COM1", "COM3", "-COM12"}));
        const QList<QAction*> items = arm::PortItems(form->portMenus->calibratorPorts);
        QCOMPARE(items[0]->text(), QString("Все доступные"));
        QCOMPARE(arm::PortItemTag(items[0]), 0);
        QCOMPARE(arm::PortItemTag(items[3]), 12);
        // A first start without settings checks the all-ports item and
        // searches as it says.
        QVERIFY(items[0]->isChecked());
        QCOMPARE(fake_.CountOf(3), 1);
        QCOMPARE(form->Context().Dev()->comPort, 0);
    }

    void clickingTheCheckedPortReconnects() {
        fake_.Reset();
        auto form = StartForm(TestOptions(folder_.path(), ports_.path(), nullptr));
        QAction* com3 = arm::PortItems(form->portMenus->calibratorPorts)[2];
        fake_.Reset();
        com3->trigger();
        QCOMPARE(form->Context().Dev()->comPort, 3);
        QCOMPARE(fake_.CountOf(3), 1);
        QVERIFY(com3->isChecked());
        QVERIFY(!arm::PortItems(form->portMenus->calibratorPorts)[0]->isChecked());
        com3->trigger();
        QVERIFY(com3->isChecked());
        QCOMPARE(fake_.CountOf(3), 2);
    }

    // A simulator keeps its own side of the line open; that is not a
    // program using the port. A terminal program on the port is.
    void simulatorsOwnSideDoesNotMakeThePortBusy() {
        PseudoTerminal simulated;
        simulated.HoldSlave();
        QVERIFY(arm::PortIsFree(simulated.SlavePath()));

        PseudoTerminal used;
        QProcess terminalProgram;
        terminalProgram.setStandardInputFile(used.SlavePath());
        terminalProgram.start("sleep", {"30"});
        QVERIFY(terminalProgram.waitForStarted());
        QVERIFY(!arm::PortIsFree(used.SlavePath()));
        terminalProgram.kill();
        terminalProgram.waitForFinished();
        QVERIFY(arm::PortIsFree(used.SlavePath()));
    }

    // The documented way to reach the simulator: calsim publishes its port
    // and the menu offers it.
    void calsimsPortIsOffered() {
        QTemporaryDir ports;
        QProcess calsim;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVEL_PORTS_DIR", ports.path());
        calsim.setProcessEnvironment(env);
        calsim.start(CALSIM, {"--com=7"});
        QVERIFY(calsim.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(ports.filePath("COM7")).exists(), 10000);
        auto form = StartForm(TestOptions(folder_.path(), ports.path(), nullptr));
        QCOMPARE(PortMenuNames(form->portMenus->calibratorPorts),
                 (QStringList{"menuAll_item", "COM7"}));
        form.reset();
        calsim.terminate();
        QVERIFY(calsim.waitForFinished(5000));
    }

    void menuFollowsPortsThatComeAndGo() {
        auto form = StartForm(TestOptions(folder_.path(), ports_.path(), nullptr));
        arm::PortItems(form->portMenus->calibratorPorts)[1]->trigger();
        QVERIFY(QFile::link(later_.SlavePath(), ports_.filePath("COM5")));
        QTRY_VERIFY_WITH_TIMEOUT(PortMenuNames(form->portMenus->calibratorPorts).contains("COM5"),
                                 5000);
        QCOMPARE(PortMenuNames(form->portMenus->calibratorPorts),
                 (QStringList{"menuAll_item", "COM1", "COM3", "COM5", "-COM12"}));
        // The new items start unchecked: no port is chosen until the
        // operator picks one.
        for (QAction* item : arm::PortItems(form->portMenus->calibratorPorts))
            QVERIFY(!item->isChecked());

        QVERIFY(QFile::remove(ports_.filePath("COM5")));
        QTRY_VERIFY_WITH_TIMEOUT(!PortMenuNames(form->portMenus->calibratorPorts).contains("COM5"),
                                 5000);
    }
};

static RegisterTest<PortMenuTest> registered;

}  // namespace shelltest

#include "port_menu_test.moc"
