// The settings views driving the real link library against the simulated
// calibrator: what the operator writes reaches the calibrator, and the
// read that follows shows it.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <memory>

#include "frame_mode_7_setings_brask.h"
#include "frame_mode_7_setings_orvel.h"
#include "link/api/library.h"
#include "link/calibrator/calibrator_state.h"
#include "link/frame/orvel_api.h"
#include "link/frame/tdev.h"
#include "link/serial232/serial232.h"
#include "link/serial232/serial_device.h"
#include "platform/platform.h"
#include "sim/bench.h"
#include "support/button_panel.h"

namespace {

constexpr int kPort = 5;

// The library on the virtual clock with one simulated bench, and a host
// window that hands every message to the view as the main window does.
class Station {
  public:
    explicit Station(const sim::BenchConfig& config)
        : bench_(std::make_unique<sim::Bench>(config)) {
        PlatUseVirtualClock(100000);
        orvel::ResetSerialPorts();
        orvel::ResetCalibratorTasks();
        orvel::InitDll();
        window_.proc = &Station::WindowProc;
        window_.context = this;
        orvel::Dev().hostWindow = &window_;
        SerialAttachDevice(kPort, bench_->CalibratorPort());
    }
    ~Station() {
        orvel::ExitDll();
        SerialAttachDevice(kPort, nullptr);
        orvel::ResetSerialPorts();
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    static orvel::TDev& Dev() { return orvel::Dev(); }
    static arm::SetTaskFn SetTaskFn() {
        return [](uint32_t code, uint32_t* arg) { return SetTask(code, arg); };
    }
    arm::ViewContext Context() { return {Dev(), SetTaskFn(), session_}; }
    sim::Bench& Bench() { return *bench_; }
    void SetView(arm::TSettingsViewBase* view) { view_ = view; }

    // Runs the library's timer until `done` or `limitMs` of clock time.
    static bool RunUntil(const std::function<bool()>& done, uint32_t limitMs) {
        for (uint32_t t = 0; t < limitMs; t += 20) {
            if (done()) return true;
            PlatPump(20);
        }
        return done();
    }
    // Runs until the next settings-read message.
    bool NextRead(uint32_t limitMs = 10000) {
        const int before = reads_;
        return RunUntil([&] { return reads_ > before; }, limitMs);
    }
    bool Connect(int family) {
        Dev().family = family;
        Dev().comPort = kPort;
        SetTask(3, nullptr);
        return RunUntil([&] { return reads_ > 0 && Dev().connected == 1 && Dev().taskCode == 4; },
                        15000);
    }

  private:
    static intptr_t WindowProc(PlatWindow* w, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
        auto* self = static_cast<Station*>(w->context);
        if (msg != PLAT_WM_USER + 1) return 0;
        const int kind = static_cast<int>(wparam & 0xFF);
        if (kind == 3) ++self->reads_;
        if (self->view_ != nullptr)
            self->view_->OnLibraryEvent(kind, static_cast<int>((wparam >> 16) & 0xFFFF), lparam);
        return 0;
    }

    std::unique_ptr<sim::Bench> bench_;
    arm::SessionState session_;
    PlatWindow window_{};
    arm::TSettingsViewBase* view_ = nullptr;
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
    auto view = std::make_unique<arm::TFrame_Mode_7_Setings_Brask>(station.Context());
    station.SetView(view.get());
    QVERIFY(station.Connect(0));
    QCOMPARE(view->eb_I_sn->text(), QString::fromStdString(station.Bench().Unit().Config().serial));
    QVERIFY(!view->Panel_Set->isEnabled());

    view->cbS_Unuts->setCurrentIndex(2);     // bar
    view->cbS_cDigits->setCurrentIndex(1);   // 1 decimal
    view->cbS_cAvatge->setCurrentIndex(11);  // 12 measurements
    view->ebS_rdyPrc_2->setText(QStringLiteral("0.250"));
    QVERIFY(view->Panel_Set->isEnabled());
    view->Panel_Set->press();
    QVERIFY(view->cbS_Unuts->currentIndex() < 0);  // emptied until the answer
    QVERIFY(station.NextRead());

    const sim::CalibratorSettings& stored = station.Bench().Unit().Settings();
    QCOMPARE(stored.unit, 2);
    QCOMPARE(stored.decimals, 1);
    QCOMPARE(stored.averaging, 12);
    QCOMPARE(stored.corridor2, 0.25f);
    QCOMPARE(view->cbS_Unuts->currentText(), QStringLiteral("бар"));
    QCOMPARE(view->cbS_cDigits->currentText(), QStringLiteral("1"));
    QCOMPARE(view->cbS_cAvatge->currentText(), QStringLiteral("12"));

    // A read on the button shows the same.
    view->Panel_Read->press();
    QVERIFY(station.NextRead());
    QCOMPARE(view->cbS_Unuts->currentText(), QStringLiteral("бар"));
    QCOMPARE(view->ebS_rdyPrc_2->text(), QStringLiteral("0.250"));
    QVERIFY(view->Panel_Read->isEnabled());
}

void SettingsSimTest::orvelWriteReachesCalibratorAndReadShowsIt() {
    Station station(sim::BenchConfig::Orvel());
    auto view = std::make_unique<arm::TFrame_Mode_7_Setings_Orvel>(station.Context());
    station.SetView(view.get());
    QVERIFY(station.Connect(1));
    QCOMPARE(view->eb_Model->text(), QString::fromStdString(station.Bench().Unit().Config().model));

    view->cbS_cAvatge->setCurrentIndex(6);  // 7 measurements
    view->cbS_Unuts->setCurrentIndex(7);    // psi
    QVERIFY(view->Panel_Set->isEnabled());
    view->Panel_Set->press();
    // An Orvel has no set-point: the write goes straight on to its read-back.
    QVERIFY(station.NextRead());
    QCOMPARE(station.Bench().Unit().Settings().averaging, 7);
    QCOMPARE(station.Bench().Unit().Settings().unit, 7);
    QCOMPARE(view->cbS_Unuts->currentText(), QStringLiteral("psi"));
    QVERIFY(Station::RunUntil([] { return Station::Dev().taskCode == 4; }, 5000));

    QVERIFY(view->Panel_Read->isEnabled());
    view->Panel_Read->press();
    QVERIFY(station.NextRead());
    QCOMPARE(view->cbS_cAvatge->currentText(), QStringLiteral("7"));
    QCOMPARE(view->cbS_Unuts->currentText(), QStringLiteral("psi"));
}

QTEST_MAIN(SettingsSimTest)
#include "settings_sim_test.moc"
