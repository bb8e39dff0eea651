// The settings views driving the real link library against the simulated
// calibrator: what the operator writes reaches the calibrator, and the
// read that follows shows it.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <memory>

#include "brask_settings_view.h"
#include "link/api/library.h"
#include "link/calibrator/calibrator_state.h"
#include "link/serial232/serial232.h"
#include "orvel/orvel_api.h"
#include "orvel/serial_device.h"
#include "orvel/tdev.h"
#include "orvel_settings_view.h"
#include "platform/platform.h"
#include "sim/bench.h"
#include "support/button_panel.h"
#include "tests/support/host_window.h"

namespace {

// The constructor attaches the bench to this port and the destructor detaches it, while Connect
// gives the same number to the library as comPort. All three have to agree, or the connect task
// talks to a port with no simulated calibrator behind it.
constexpr int kPort = 5;

// The library on the virtual clock with one simulated bench, and a host
// window that hands every message to the view as the main window does.
class Station {
  public:
    explicit Station(const sim::BenchConfig& config)
        : bench_(std::make_unique<sim::Bench>(config)) {
        // The virtual clock comes first, then ports and tasks are reset before InitDll. Both tests
        // run in one process and use the same library record, so without the resets the second
        // would start from whatever the first left.
        PlatUseVirtualClock(100000);
        orvel::ResetSerialPorts();
        orvel::ResetCalibratorTasks();
        orvel::InitDll();
        // The read is counted and the view is told within the same call, so a wait that sees the
        // new count finds the view already refilled. The null check covers messages that come
        // before SetView.
        window_.SetHandler([this](const host::HostMessage& m) {
            if (m.kind == ORVEL_MSG_SETTINGS_READ) ++reads_;
            if (view_ != nullptr) view_->OnLibraryEvent(m.kind, m.detail, m.value);
        });
        orvel::Dev().hostWindow = window_.Window();
        SerialAttachDevice(kPort, bench_->CalibratorPort());
    }
    ~Station() {
        // The library is shut down while the port still has its device, and the port is detached
        // before bench_ is destroyed with the other members, so it never points at a bench that is
        // gone.
        orvel::ExitDll();
        SerialAttachDevice(kPort, nullptr);
        orvel::ResetSerialPorts();
    }
    // The window handler captures this, so a copy would leave messages going to the first object.
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    static orvel::TDev& Dev() { return orvel::Dev(); }
    static arm::SetTaskFn SetTaskFn() {
        return [](uint32_t code, uint32_t* arg) { return SetTask(code, arg); };
    }
    arm::ViewContext Context() { return {Dev(), SetTaskFn(), session_}; }
    sim::Bench& Bench() { return *bench_; }
    void SetView(arm::SettingsViewBase* view) { view_ = view; }

    // Runs the library's timer until `done` or `limitMs` of clock time.
    static bool RunUntil(const std::function<bool()>& done, uint32_t limitMs) {
        // The condition is tested before each 20 ms step and once more after the last one, so a
        // result of the final pump still counts. A limit of 10000 allows 500 pumps, and a
        // condition that already holds costs no clock time.
        for (uint32_t t = 0; t < limitMs; t += 20) {
            if (done()) return true;
            PlatPump(20);
        }
        return done();
    }
    // Runs until the next settings-read message.
    bool NextRead(uint32_t limitMs = 10000) {
        // Only reads counted after this call end the wait. Call it straight after the button
        // press: a read that arrived in between would be part of the starting count and the wait
        // would run to its limit.
        const int before = reads_;
        return RunUntil([&] { return reads_ > before; }, limitMs);
    }
    // Family and port go into the record before the task starts, because the task takes no
    // argument. The wait ends when a read was reported, the link is marked connected and task 4
    // runs again. reads_ is compared with zero, so this suits the first connection of a Station
    // only.
    bool Connect(int family) {
        Dev().family = family;
        Dev().comPort = kPort;
        SetTask(ORVEL_TASK_CONNECT, nullptr);
        return RunUntil([&] { return reads_ > 0 && Dev().connected == 1 && Dev().taskCode == 4; },
                        15000);
    }

  private:
    std::unique_ptr<sim::Bench> bench_;
    arm::SessionState session_;
    testsupport::HostWindow window_;
    // Not owned: the test holds the view in its own pointer.
    arm::SettingsViewBase* view_ = nullptr;
    int reads_ = 0;
};

}  // namespace

class SettingsSimTest : public QObject {
    Q_OBJECT
  private slots:
    void braskWriteReachesCalibratorAndReadShowsIt();
    void orvelWriteReachesCalibratorAndReadShowsIt();
};

void SettingsSimTest::braskWriteReachesCalibratorAndReadShowsIt() {
    Station station(sim::BenchConfig::Brask());
    auto view = std::make_unique<arm::BraskSettingsView>(station.Context());
    station.SetView(view.get());
    QVERIFY(station.Connect(0));
    QCOMPARE(view->serialEdit->text(),
             QString::fromStdString(station.Bench().Unit().Config().serial));
    // Filling the controls from a read must not count as an edit.
    QVERIFY(!view->writeButton->isEnabled());

    view->unitCombo->setCurrentIndex(2);        // bar
    view->decimalsCombo->setCurrentIndex(1);    // 1 decimal
    // The averaging list starts at 1, so index 11 is stored as 12. Unit and decimals are stored as
    // the index itself, 2 and 1.
    view->averagingCombo->setCurrentIndex(11);  // 12 measurements
    view->corridor2Edit->setText(QStringLiteral("0.250"));
    QVERIFY(view->writeButton->isEnabled());
    view->writeButton->press();
    QVERIFY(view->unitCombo->currentIndex() < 0);  // emptied until the answer
    QVERIFY(station.NextRead());

    // Taken from the simulated unit and not from the library's record, so the check proves that
    // the values crossed the serial link.
    const sim::CalibratorSettings& stored = station.Bench().Unit().Settings();
    QCOMPARE(stored.unit, 2);
    QCOMPARE(stored.decimals, 1);
    QCOMPARE(stored.averaging, 12);
    QCOMPARE(stored.corridor2, 0.25f);
    // The lists were emptied by the write, so these texts can only come from the read that
    // followed it.
    QCOMPARE(view->unitCombo->currentText(), QStringLiteral("бар"));
    QCOMPARE(view->decimalsCombo->currentText(), QStringLiteral("1"));
    QCOMPARE(view->averagingCombo->currentText(), QStringLiteral("12"));

    // A read on the button shows the same.
    view->readButton->press();
    QVERIFY(station.NextRead());
    QCOMPARE(view->unitCombo->currentText(), QStringLiteral("бар"));
    QCOMPARE(view->corridor2Edit->text(), QStringLiteral("0.250"));
    QVERIFY(view->readButton->isEnabled());
}

void SettingsSimTest::orvelWriteReachesCalibratorAndReadShowsIt() {
    Station station(sim::BenchConfig::Orvel());
    auto view = std::make_unique<arm::OrvelSettingsView>(station.Context());
    station.SetView(view.get());
    QVERIFY(station.Connect(1));
    QCOMPARE(view->modelEdit->text(),
             QString::fromStdString(station.Bench().Unit().Config().model));

    // Both values end up as 7 by different rules: averaging is index 6 plus one, the unit is index
    // 7 unchanged.
    view->averagingCombo->setCurrentIndex(6);  // 7 measurements
    view->unitCombo->setCurrentIndex(7);       // psi
    QVERIFY(view->writeButton->isEnabled());
    view->writeButton->press();
    // An Orvel has no set-point: the write goes straight on to its read-back.
    QVERIFY(station.NextRead());
    QCOMPARE(station.Bench().Unit().Settings().averaging, 7);
    QCOMPARE(station.Bench().Unit().Settings().unit, 7);
    QCOMPARE(view->unitCombo->currentText(), QStringLiteral("psi"));
    // The read message can come before the library is back in task 4, so the test waits for that
    // before it uses the read button.
    QVERIFY(Station::RunUntil([] { return Station::Dev().taskCode == 4; }, 5000));

    QVERIFY(view->readButton->isEnabled());
    view->readButton->press();
    QVERIFY(station.NextRead());
    QCOMPARE(view->averagingCombo->currentText(), QStringLiteral("7"));
    QCOMPARE(view->unitCombo->currentText(), QStringLiteral("psi"));
}

QTEST_MAIN(SettingsSimTest)
#include "settings_sim_test.moc"
