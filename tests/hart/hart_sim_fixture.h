// HART tasks end to end: the library's core on the virtual clock, its main
// port open on the simulated calibrator bench, a host window that records
// every message, and the bench's log of every request it received.
#ifndef ORVEL_TESTS_HART_SIM_FIXTURE_H
#define ORVEL_TESTS_HART_SIM_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/api/library.h"
#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/protocol.h"
#include "link/core/notify.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"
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
};

// A HART request as the bench received it, with the channel the modem was
// routed to at the time.
struct HartExchange {
    int channel;
    int pollingAddress;  // -1 for long frames
    int command;
    std::vector<uint8_t> data;
};

class HartSimTest : public ::testing::Test {
  protected:
    static constexpr int kComPort = 7;

    // Called by each test with the bench it needs.
    void Start(const sim::BenchConfig& config) {
        PlatUseVirtualClock(100000);
        orvel::ResetSerialPorts();
        orvel::InitDll();
        window_.SetHandler([this](const host::HostMessage& m) {
            messages.push_back({m.kind, m.detail});
            if (onMessage) onMessage(m.kind);
        });
        dev().hostWindow = window_.Window();
        bench_ = std::make_unique<sim::Bench>(config);
        bench_->KeepLog();
        SerialAttachDevice(kComPort, bench_->CalibratorPort());
        orvel::activePort = &orvel::mainPort;
        orvel::mainPort.handle = orvel::OpenComPort(kComPort, 9600, orvel::kParityNone);
        ASSERT_NE(orvel::mainPort.handle, orvel::kInvalidHandle);
        dev().connected = 1;
        dev().moduleFitted = 1;
    }

    void TearDown() override {
        orvel::ExitDll();
        SerialAttachDevice(kComPort, nullptr);
        orvel::ResetSerialPorts();
        bench_.reset();
    }

    // Gives the port back so that the connection task can open it itself.
    void CloseForConnect() {
        orvel::CloseComPort(orvel::mainPort.handle);
        orvel::mainPort.handle = orvel::kNoHandle;
        dev().connected = 0;
    }

    static orvel::TDev& dev() { return orvel::Dev(); }
    sim::Bench& bench() { return *bench_; }

    // Starts a task as the host does and runs it until it ends through its
    // continuation pair (which the test takes over) or `limitMs` pass.
    // True when it ended; `endedOk` tells which way.
    bool RunTask(uint32_t code, orvel::TContinuation orvel::Continuations::*pair, uint32_t limitMs,
                 uint32_t* arg = nullptr) {
        uint32_t word = 0;
        if (arg == nullptr) arg = &word;
        s_ended = 0;
        EXPECT_EQ(SetTask(code, arg), 0);
        orvel::Pairs().*pair = {&HartSimTest::EndedOk, &HartSimTest::EndedFail};
        for (uint32_t t = 0; t < limitMs && s_ended == 0; t += 20) PlatPump(20);
        endedOk = s_ended == 1;
        return s_ended != 0;
    }

    // The HART requests in the bench's log, in order.
    std::vector<HartExchange> HartLog() const {
        std::vector<HartExchange> out;
        int channel = -1;
        for (const sim::LoggedRequest& r : bench_->Log()) {
            if (r.protocol == sim::Protocol::Calibrator) {
                if (r.address == 3 && r.command == 5) channel = std::stoi(r.data);
                continue;
            }
            HartExchange x{channel, r.address, r.command, {}};
            for (size_t i = 0; i + 1 < r.data.size(); i += 2) {
                x.data.push_back(static_cast<uint8_t>(std::stoi(r.data.substr(i, 2), nullptr, 16)));
            }
            out.push_back(x);
        }
        return out;
    }

    std::vector<int> HartCommands() const {
        std::vector<int> out;
        for (const HartExchange& x : HartLog()) out.push_back(x.command);
        return out;
    }

    bool HasMessage(int kind, int detail) const {
        for (const HostMessage& m : messages) {
            if (m.kind == kind && m.detail == detail) return true;
        }
        return false;
    }

    std::vector<HostMessage> messages;
    // Called after each message is recorded, for a test that plays the host.
    std::function<void(int kind)> onMessage;
    bool endedOk = false;

  private:
    static inline int s_ended = 0;
    static int32_t EndedOk() {
        s_ended = 1;
        orvel::ScheduleStep(nullptr, 1);
        return 0;
    }
    static int32_t EndedFail() {
        s_ended = 2;
        orvel::ScheduleStep(nullptr, 1);
        return 0;
    }

    std::unique_ptr<sim::Bench> bench_;
    testsupport::HostWindow window_;
};

#endif
