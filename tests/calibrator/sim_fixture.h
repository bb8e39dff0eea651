// The library's core on the virtual clock against simulated benches attached
// behind COM numbers, with a host window that records every message.
#ifndef ORVEL_TESTS_CALIBRATOR_SIM_FIXTURE_H
#define ORVEL_TESTS_CALIBRATOR_SIM_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/api/library.h"
#include "link/calibrator/calibrator_state.h"
#include "link/serial232/serial232.h"
#include "orvel/orvel_api.h"
#include "orvel/serial_device.h"
#include "orvel/tdev.h"
#include "platform/platform.h"
#include "sim/bench.h"
#include "tests/support/host_window.h"

struct HostMessage {
    int kind;
    int detail;
    intptr_t value;
    uint32_t tick;
};

class SimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlatUseVirtualClock(100000);
        orvel::ResetSerialPorts();
        orvel::ResetCalibratorTasks();
        orvel::InitDll();
        window_.SetHandler([this](const host::HostMessage& m) {
            messages.push_back({m.kind, m.detail, m.value, PlatTickCount()});
            if (m.kind == ORVEL_MSG_PRESSURE)
                pressuresShown.push_back(orvel::Dev().referencePressure);
        });
        dev().hostWindow = window_.Window();
    }
    void TearDown() override {
        orvel::ExitDll();
        for (auto& [number, bench] : benches_) SerialAttachDevice(number, nullptr);
        for (int number : tulmPorts_) SerialAttachDevice(number, nullptr);
        orvel::ResetSerialPorts();
    }

    static orvel::TDev& dev() { return orvel::Dev(); }

    // A bench behind COM `number` (its calibrator port).
    sim::Bench& Attach(int number, const sim::BenchConfig& config) {
        auto bench = std::make_unique<sim::Bench>(config);
        sim::Bench& ref = *bench;
        ref.KeepLog();
        SerialAttachDevice(number, ref.CalibratorPort());
        benches_[number] = std::move(bench);
        return ref;
    }
    // The bench's external module behind COM `number`.
    void AttachTulm(int number, sim::Bench& bench) {
        SerialAttachDevice(number, bench.TulmPort());
        tulmPorts_.push_back(number);
    }
    sim::Bench& Bench(int number) { return *benches_.at(number); }

    // Starts task `code` as the host does.
    static void Task(uint32_t code) { SetTask(code, nullptr); }

    // Runs the timer in 20 ms slices until `done` holds or `limit_ms` of
    // clock time have passed. True when it held.
    bool RunUntil(const std::function<bool()>& done, uint32_t limit_ms) {
        for (uint32_t t = 0; t < limit_ms; t += 20) {
            if (done()) return true;
            PlatPump(20);
        }
        return done();
    }
    static void Run(uint32_t ms) { PlatPump(ms); }

    // Connects to the calibrator on COM `number`; true once the loop runs.
    bool Connect(int number, int family) {
        dev().family = family;
        dev().comPort = number;
        Task(3);
        return RunUntil([&] { return Count(1) > 0 && dev().connected == 1; }, 10000);
    }

    int Count(int kind) const {
        int n = 0;
        for (const HostMessage& m : messages) n += m.kind == kind ? 1 : 0;
        return n;
    }
    int CountNotice(int code) const {
        int n = 0;
        for (const HostMessage& m : messages) n += (m.kind == 0 && m.detail == code) ? 1 : 0;
        return n;
    }

    // Requests of `command` to `address` logged by the bench on COM `number`.
    std::vector<sim::LoggedRequest> Requests(int number, int address, int command) {
        std::vector<sim::LoggedRequest> out;
        for (const sim::LoggedRequest& r : Bench(number).Log()) {
            if (r.protocol == sim::Protocol::Calibrator && r.address == address &&
                r.command == command) {
                out.push_back(r);
            }
        }
        return out;
    }

    std::vector<HostMessage> messages;
    // The reference pressure as the record held it at each pressure message.
    std::vector<float> pressuresShown;

  private:
    testsupport::HostWindow window_;
    std::map<int, std::unique_ptr<sim::Bench>> benches_;
    std::vector<int> tulmPorts_;
};

#endif
