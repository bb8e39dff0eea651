// The simulated station the view tests share: the link library's core on its
// virtual clock, a simulated bench behind one COM number, and a host window
// that hands every notification to the view under test as the main window
// does. It counts the notifications by kind and the notices by code, so a
// test can run the clock until the one it waits for has arrived.
#ifndef TESTS_SUPPORT_SIM_STATION_H
#define TESTS_SUPPORT_SIM_STATION_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/api/library.h"
#include "link/calibrator/calibrator_state.h"
#include "link/serial232/serial232.h"
#include "orvel/orvel_api.h"
#include "orvel/serial_device.h"
#include "orvel/tdev.h"
#include "platform/platform.h"
#include "sim/bench.h"
#include "tests/support/host_window.h"
#include "view_base.h"

namespace testsupport {

class SimStation {
  public:
    static constexpr int kPort = 5;

    explicit SimStation(const sim::BenchConfig& config)
        : bench_(std::make_unique<sim::Bench>(config)) {
        PlatUseVirtualClock(100000);
        orvel::ResetSerialPorts();
        orvel::ResetCalibratorTasks();
        orvel::InitDll();
        window_.SetHandler([this](const host::HostMessage& m) {
            ++messages_[static_cast<std::size_t>(m.kind & 0xFF)];
            if (m.kind == ORVEL_MSG_CHANGE) ++notices_[static_cast<std::size_t>(m.detail & 0xFF)];
            if (observer_) observer_(m);
            if (view_ != nullptr) view_->OnLibraryEvent(m.kind, m.detail, m.value);
        });
        Dev().hostWindow = window_.Window();
        SerialAttachDevice(kPort, bench_->CalibratorPort());
    }
    ~SimStation() {
        orvel::ExitDll();
        SerialAttachDevice(kPort, nullptr);
        orvel::ResetSerialPorts();
    }
    SimStation(const SimStation&) = delete;
    SimStation& operator=(const SimStation&) = delete;

    static orvel::TDev& Dev() { return orvel::Dev(); }
    static arm::SetTaskFn SetTaskFn() {
        return [](uint32_t code, uint32_t* arg) { return SetTask(code, arg); };
    }
    sim::Bench& Bench() { return *bench_; }

    // The view that gets every notification, or none.
    void SetView(arm::ViewBase* view) { view_ = view; }
    // Sees every notification before the view does.
    void SetObserver(std::function<void(const host::HostMessage&)> observer) {
        observer_ = std::move(observer);
    }
    int Messages(int kind) const { return messages_[static_cast<std::size_t>(kind & 0xFF)]; }
    int Notices(int code) const { return notices_[static_cast<std::size_t>(code & 0xFF)]; }

    // Runs the library's timer until `done` or `limitMs` of clock time.
    static bool RunUntil(const std::function<bool()>& done, uint32_t limitMs) {
        for (uint32_t t = 0; t < limitMs; t += 20) {
            if (done()) return true;
            PlatPump(20);
        }
        return done();
    }
    // Runs until one more notification of `kind` has arrived.
    bool RunUntilMessage(int kind, uint32_t limitMs) {
        const int before = Messages(kind);
        return RunUntil([&] { return Messages(kind) > before; }, limitMs);
    }
    // Runs until the running task is over and the measurement loop is back.
    static bool RunUntilMeasuring(uint32_t limitMs) {
        return RunUntil([] { return Dev().taskCode == ORVEL_TASK_MEASURE; }, limitMs);
    }
    // Connects a Brask calibrator on the bench's port: done once it is
    // present, its settings have been read and the measurement loop runs.
    bool Connect(uint32_t limitMs = 15000) {
        Dev().family = ORVEL_FAMILY_BRASK;
        Dev().comPort = kPort;
        SetTask(ORVEL_TASK_CONNECT, nullptr);
        return RunUntil(
            [&] {
                return Messages(ORVEL_MSG_SETTINGS_READ) > 0 && Dev().connected == 1 &&
                       Dev().taskCode == ORVEL_TASK_MEASURE;
            },
            limitMs);
    }

  private:
    std::unique_ptr<sim::Bench> bench_;
    HostWindow window_;
    arm::ViewBase* view_ = nullptr;
    std::function<void(const host::HostMessage&)> observer_;
    std::array<int, 256> messages_{};
    std::array<int, 256> notices_{};
};

}  // namespace testsupport

#endif
