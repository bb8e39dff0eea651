// Duration of a 5-point verification of four transmitters on the simulated
// Brask, with every byte taking its time on the line (virtual clock, so the
// run takes milliseconds of real time), and where each point's time goes:
//
//   set-point   from the previous acceptance until the calibrator has the
//               new set-point (command 2)
//   settling    until the pressure last left the reference corridor
//   entry       until the reference statistics report it in the corridor
//               (their mean of three samples and the newest inside)
//   window      until every channel's statistics turn steady: entering the
//               corridor resets them, and a window calls nothing steady
//               before it holds two samples (a mean and a previous value)
//   hold        the readiness time the channels must then stay steady
//   detect      until the next channel sample reports the hold elapsed and
//               the point is recorded
//
// and the request/reply time on the line (calibrator and channel module),
// measured byte by byte at 9600 baud with the devices' turnaround.
//
// The time the rules need, per point: settling; the hold; one measurement
// pass at pure line time for every sample the rules count (the reference
// samples up to the corridor report, at most the three its window holds;
// the channel window's two; one more to see the hold elapsed, since only a
// new sample ends the hold); and the line time of the set-point phase,
// which goes out in the control exchange after a pressure read. The ratio
// is the run against the sum of these.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/support/line_meter.h"
#include "host/host_message.h"
#include "host/readiness.h"
#include "link/api/library.h"
#include "orvel/orvel_api.h"
#include "orvel/serial_device.h"
#include "orvel/tdev.h"
#include "platform/platform.h"
#include "sim/bench.h"

namespace {

constexpr int kPort = 5;
constexpr int kReadySeconds = 5;
constexpr int kPoints = 5;
constexpr float kPercents[kPoints] = {0, 25, 50, 75, 100};
// Samples the rules count after the pressure has settled (see above).
constexpr int kReferenceSamplesAtMost = 3;
constexpr int kChannelWindowSamples = 2;
constexpr int kSamplesToSeeTheHold = 1;

int g_doneNotices = 0;
int g_connected = 0;

intptr_t WindowProc(PlatWindow*, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    if (!host::IsHostMessage(msg)) return 0;
    const host::HostMessage m = host::DecodeHostMessage(wparam, lparam);
    if (m.kind == ORVEL_MSG_CONNECTED) ++g_connected;
    if (m.kind == ORVEL_MSG_CHANGE && m.detail == ORVEL_NOTICE_VERIFY_DONE) ++g_doneNotices;
    return 0;
}

// What the bench sees at every tick.
struct Sample {
    uint32_t tick;
    double gauge;
    bool inCorridor;
    uint32_t steadySince;  // latest of the enabled channels; 0 while one is not steady
    double lineMs;         // calibrator-protocol line time so far
    double moduleLineMs;   // of it, the channel module's
};

struct Point {
    uint32_t from, given, settled, entered, holdStart, holdEnd, accepted;
    double lineMs, moduleLineMs, setpointLineMs;
    int entrySamples, windowSamples, passes;
};

uint32_t LatestSteadySince(const orvel::TDev& dev) {
    uint32_t latest = 0;
    for (int c = 0; c < 4; ++c) {
        if (!dev.dut[c].enabled) continue;
        const orvel::TStat& s = dev.channels[c].statA;
        if (!s.steady || s.steadySince == 0) return 0;
        latest = std::max(latest, s.steadySince);
    }
    return latest;
}

const Sample& At(const std::vector<Sample>& samples, uint32_t tick) {
    for (const Sample& s : samples) {
        if (s.tick >= tick) return s;
    }
    return samples.back();
}

// One verification run and what the bench printed about it.
struct Outcome {
    double duration = 0;
    double required = 0;
    double settleAndHold = 0;
};

bool Verify(bool earlyReads, bool print, Outcome& outcome) {
    g_doneNotices = 0;
    g_connected = 0;
    orvel::ReadRepliesAtOnce(earlyReads);
    PlatUseVirtualClock(100000);
    orvel::CloseAllPorts();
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
    bench::LineMeter meter(bench.CalibratorPort());
    SerialAttachDevice(kPort, meter.Device());

    dev.family = 0;
    dev.comPort = kPort;
    SetTask(ORVEL_TASK_CONNECT, nullptr);
    for (int i = 0; i < 1000 && !(g_connected > 0 && dev.connected == 1); ++i) PlatPump(20);
    if (dev.connected != 1) {
        std::fprintf(stderr, "bench_verify: the simulated calibrator did not connect\n");
        return false;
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
    for (int k = 0; k < kPoints; ++k) dev.points[k] = {kPercents[k], 0};
    dev.pointCount = kPoints;
    dev.rangeBase = 0;
    dev.rangeSpan = 600;
    dev.sensorUpperLimit = 600;
    dev.readyTime = kReadySeconds;
    host::ApplyReadinessSettings(dev);
    const float halfWidth = dev.pressureStats.halfWidth;

    bench.KeepLog();
    meter.Reset();
    const uint32_t start = PlatTickCount();
    SetTask(ORVEL_TASK_VERIFY, nullptr);
    std::vector<Sample> samples;
    std::vector<uint32_t> accepted;
    std::vector<uint32_t> holdStarts;
    uint32_t steadySince = 0;
    int32_t index = 0;
    for (int i = 0; i < 30000 && g_doneNotices == 0; ++i) {
        PlatPump(20);
        bench.AdvanceTo(PlatTickCount());
        if (dev.pointIndex != index) {
            // The point was recorded and the statistics reset for the next
            // one within this tick: the hold began where they last said.
            index = dev.pointIndex;
            accepted.push_back(PlatTickCount());
            holdStarts.push_back(steadySince);
        }
        steadySince = LatestSteadySince(dev);
        samples.push_back({PlatTickCount(), bench.Pressure().Gauge(),
                           dev.pressureStats.inCorridor != 0, steadySince, meter.CalibratorMs(),
                           meter.UnitMs(3)});
    }
    const uint32_t end = PlatTickCount();
    if (g_doneNotices == 0 || accepted.size() != kPoints) {
        std::fprintf(stderr, "bench_verify: the run did not complete (%zu points)\n",
                     accepted.size());
        return false;
    }

    // When the calibrator received each set-point (command 2) and each
    // pressure request (command 1, one per measurement pass).
    std::vector<uint32_t> setpoints, passes;
    for (const sim::LoggedRequest& r : bench.Log()) {
        if (r.address == 1 && r.command == 2) setpoints.push_back(r.tick);
        if (r.address == 1 && r.command == 1) passes.push_back(r.tick);
    }
    auto passesIn = [&](uint32_t from, uint32_t to) {
        return static_cast<int>(std::count_if(passes.begin(), passes.end(),
                                              [&](uint32_t t) { return t > from && t <= to; }));
    };

    std::vector<Point> points;
    uint32_t from = start;
    for (int k = 0; k < kPoints; ++k) {
        Point p{};
        p.from = from;
        p.accepted = accepted[static_cast<size_t>(k)];
        const double target = kPercents[k] / 100.0 * 600.0;
        p.given = from;  // the first point may need no new set-point
        for (uint32_t t : setpoints) {
            if (t >= from && t <= p.accepted) p.given = t;
        }
        p.settled = p.given;
        bool inside = false;
        for (const Sample& s : samples) {
            if (s.tick < from || s.tick >= p.accepted) continue;
            if (s.tick >= p.given && std::fabs(s.gauge - target) >= halfWidth) p.settled = s.tick;
            // The last time the reference statistics came into the corridor.
            if (s.inCorridor && !inside) p.entered = s.tick;
            inside = s.inCorridor;
        }
        p.entered = std::max(p.entered, p.settled);
        p.holdStart = std::max(holdStarts[static_cast<size_t>(k)], p.entered);
        p.holdEnd = std::min(p.holdStart + kReadySeconds * 1000u, p.accepted);
        const Sample& first = At(samples, from);
        const Sample& last = At(samples, p.accepted);
        p.lineMs = last.lineMs - first.lineMs;
        p.moduleLineMs = last.moduleLineMs - first.moduleLineMs;
        p.setpointLineMs = At(samples, p.given).lineMs - first.lineMs;
        p.entrySamples = passesIn(p.settled, p.entered);
        p.windowSamples = passesIn(p.entered, p.holdStart);
        p.passes = passesIn(from, p.accepted);
        points.push_back(p);
        from = p.accepted;
    }

    const double runLine = samples.back().lineMs;
    const double passLine = runLine / static_cast<double>(std::max<size_t>(passes.size(), 1));
    auto s = [](uint32_t a, uint32_t b) { return b > a ? (b - a) / 1000.0 : 0.0; };
    if (print) {
        std::printf(
            "readiness time %d s, reference corridor +-%.3f kPa, %zu measurement passes, "
            "%.3f s line time per pass\n",
            kReadySeconds, static_cast<double>(halfWidth), passes.size(), passLine / 1000.0);
        std::printf("\nwhere the time goes, s (samples = measurement passes in the phase):\n");
        std::printf(
            "point  set-point  settling  entry(samples)  window(samples)   hold  detect  "
            "total | on the line: all  channel reads\n");
    }
    for (int k = 0; k < kPoints; ++k) {
        const Point& p = points[static_cast<size_t>(k)];
        if (print) {
            std::printf(
                "%5d  %9.2f  %8.2f  %8.2f (%2d)   %8.2f (%2d)  %6.2f  %6.2f  %5.2f | %16.2f  "
                "%13.2f\n",
                k + 1, s(p.from, p.given), s(p.given, p.settled), s(p.settled, p.entered),
                p.entrySamples, s(p.entered, p.holdStart), p.windowSamples,
                s(p.holdStart, p.holdEnd), s(p.holdEnd, p.accepted), s(p.from, p.accepted),
                p.lineMs / 1000.0, p.moduleLineMs / 1000.0);
        }
        const int counted = std::min(p.entrySamples, kReferenceSamplesAtMost) +
                            kChannelWindowSamples + kSamplesToSeeTheHold;
        outcome.required += p.setpointLineMs / 1000.0 + s(p.given, p.settled) + kReadySeconds +
                            counted * passLine / 1000.0;
        outcome.settleAndHold += s(p.given, p.settled) + kReadySeconds;
    }
    outcome.duration = (end - start) / 1000.0;

    orvel::ReadRepliesAtOnce(true);
    orvel::ExitDll();
    SerialAttachDevice(kPort, nullptr);
    return true;
}

}  // namespace

int main() {
    std::printf(
        "5-point verification, 4 transmitters, simulated Brask, real line timing (virtual "
        "clock)\n");
    Outcome fixed, early;
    std::printf("\n--- every reply read after the step's fixed wait\n");
    if (!Verify(false, true, fixed)) return 1;
    std::printf("\n--- replies read as soon as they are complete\n");
    if (!Verify(true, true, early)) return 1;
    std::printf("\n                                   fixed waits   replies read at once\n");
    std::printf("run duration, s                    %11.2f   %20.2f\n", fixed.duration,
                early.duration);
    std::printf("settling + readiness time, s       %11.2f   %20.2f\n", fixed.settleAndHold,
                early.settleAndHold);
    std::printf("time the rules need, s             %11.2f   %20.2f\n", fixed.required,
                early.required);
    std::printf("ratio to settling + readiness      %11.2f   %20.2f\n",
                fixed.duration / fixed.settleAndHold, early.duration / early.settleAndHold);
    std::printf("ratio to the time the rules need   %11.2f   %20.2f  (target <= 1.1)\n",
                fixed.duration / fixed.required, early.duration / early.required);
    return 0;
}
