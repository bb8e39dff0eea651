// Duration of a 5-point verification of four transmitters on the simulated
// Brask, with every byte taking its time on the line (virtual clock, so the
// run takes milliseconds of real time). Printed against the unavoidable
// waits: per point, the settling of the pressure after the calibrator got
// the new set-point, plus the readiness time the acceptance rule demands.
#include <cmath>
#include <cstdio>
#include <vector>

#include "host/host_message.h"
#include "host/readiness.h"
#include "link/api/library.h"
#include "link/calibrator/calibrator_state.h"
#include "link/frame/orvel_api.h"
#include "link/frame/tdev.h"
#include "link/serial232/serial232.h"
#include "link/serial232/serial_device.h"
#include "platform/platform.h"
#include "sim/bench.h"

namespace {

constexpr int kPort = 5;
constexpr int kReadySeconds = 5;
constexpr float kPercents[5] = {0, 25, 50, 75, 100};

int g_pressureMessages = 0;
int g_doneNotices = 0;
int g_connected = 0;

intptr_t WindowProc(PlatWindow*, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    if (!host::IsHostMessage(msg)) return 0;
    const host::HostMessage m = host::DecodeHostMessage(wparam, lparam);
    if (m.kind == ORVEL_MSG_PRESSURE) ++g_pressureMessages;
    if (m.kind == ORVEL_MSG_CONNECTED) ++g_connected;
    if (m.kind == ORVEL_MSG_CHANGE && m.detail == ORVEL_NOTICE_VERIFY_DONE) ++g_doneNotices;
    return 0;
}

struct Sample {
    uint32_t tick;
    double gauge;
};

}  // namespace

int main() {
    PlatUseVirtualClock(100000);
    orvel::ResetSerialPorts();
    orvel::ResetCalibratorTasks();
    orvel::InitDll();
    PlatWindow window{&WindowProc, nullptr};
    orvel::TDev& dev = orvel::Dev();
    dev.hostWindow = &window;

    sim::BenchConfig config = sim::BenchConfig::Brask();
    config.timing = sim::LineTiming::Real;
    for (auto& channel : config.channels) {
        channel.clear();
        sim::TransmitterConfig t;
        t.hart = false;
        channel.push_back(t);
    }
    sim::Bench bench(config);
    SerialAttachDevice(kPort, bench.CalibratorPort());

    dev.family = 0;
    dev.comPort = kPort;
    SetTask(ORVEL_TASK_CONNECT, nullptr);
    for (int i = 0; i < 1000 && !(g_connected > 0 && dev.connected == 1); ++i) PlatPump(20);
    if (dev.connected != 1) {
        std::fprintf(stderr, "bench_verify: the simulated calibrator did not connect\n");
        return 1;
    }

    for (int c = 0; c < 4; ++c) {
        orvel::TDeviceUnderTest& dut = dev.dut[c];
        dut.enabled = 1;
        dut.allowedError = 0.5f;
        dut.upperLimit = dut.upperLimitKpa = 600;
        dut.outputLow = 4;
        dut.outputHigh = 20;
        dut.kpaFactor = 1;
    }
    for (int k = 0; k < 5; ++k) dev.points[k] = {kPercents[k], 0};
    dev.pointCount = 5;
    dev.rangeBase = 0;
    dev.rangeSpan = 600;
    dev.sensorUpperLimit = 600;
    dev.readyTime = kReadySeconds;
    host::ApplyReadinessSettings(dev);
    const float halfWidth = dev.pressureStats.halfWidth;

    bench.ClearLog();
    const uint32_t start = PlatTickCount();
    SetTask(ORVEL_TASK_VERIFY, nullptr);
    std::vector<Sample> samples;
    std::vector<uint32_t> accepted;
    int32_t index = 0;
    for (int i = 0; i < 30000 && g_doneNotices == 0; ++i) {
        PlatPump(20);
        bench.AdvanceTo(PlatTickCount());
        samples.push_back({PlatTickCount(), bench.Pressure().Gauge()});
        if (dev.pointIndex != index) {
            index = dev.pointIndex;
            accepted.push_back(PlatTickCount());
        }
    }
    const uint32_t end = PlatTickCount();
    if (g_doneNotices == 0 || accepted.size() != 5) {
        std::fprintf(stderr, "bench_verify: the run did not complete (%zu points)\n",
                     accepted.size());
        return 1;
    }

    // When the calibrator received each point's set-point (command 2); the
    // first point may need none when the pressure already is there.
    std::vector<uint32_t> sent;
    for (const sim::LoggedRequest& r : bench.Log()) {
        if (r.address == 1 && r.command == 2) sent.push_back(r.tick);
    }

    std::printf(
        "5-point verification, 4 transmitters, simulated Brask, real line timing (virtual "
        "clock)\n");
    std::printf("readiness time %d s, reference corridor +-%.3f kPa\n", kReadySeconds,
                static_cast<double>(halfWidth));
    std::printf("point  set-point_kPa  settling_s  accepted_after_s\n");
    double unavoidable = 0;
    uint32_t from = start;
    for (int k = 0; k < 5; ++k) {
        const double target = kPercents[k] / 100.0 * 600.0;
        // The set-point request of this point: the last one before acceptance.
        uint32_t given = from;
        for (uint32_t t : sent) {
            if (t >= from && t <= accepted[k]) given = t;
        }
        // Settled: from the last moment before acceptance the pressure was
        // still outside the corridor.
        uint32_t settled = given;
        for (const Sample& s : samples) {
            if (s.tick < given || s.tick > accepted[k]) continue;
            if (std::fabs(s.gauge - target) >= halfWidth) settled = s.tick;
        }
        const double settle = (settled - given) / 1000.0;
        unavoidable += settle + kReadySeconds;
        std::printf("%5d  %13.1f  %10.2f  %16.2f\n", k + 1, target, settle,
                    (accepted[k] - from) / 1000.0);
        from = accepted[k];
    }
    const double duration = (end - start) / 1000.0;
    std::printf("run duration: %.2f s\n", duration);
    std::printf("unavoidable waits (settling + readiness per point): %.2f s\n", unavoidable);
    std::printf("ratio: %.2f\n", duration / unavoidable);

    orvel::ExitDll();
    SerialAttachDevice(kPort, nullptr);
    return 0;
}
