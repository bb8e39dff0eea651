// How long the HART search takes with four transmitters at address 0, one
// per channel, including the device-information read of each: once with the
// replies read as soon as they are complete, once with the fixed waits, and
// against the pure line time of the same exchanges (every byte at its baud
// rate plus the devices' turnaround). Real line timing on the simulated
// bench, measured on the library's virtual clock, so the figures are exact
// and repeatable.
#include <cstdio>
#include <memory>

#include "bench/support/line_meter.h"
#include "host/host_message.h"
#include "link/api/library.h"
#include "orvel/orvel_api.h"
#include "orvel/serial_device.h"
#include "orvel/tdev.h"
#include "platform/platform.h"
#include "sim/bench.h"

namespace {

constexpr int kComPort = 7;
int g_ended = 0;
uint32_t g_reportTimerTick = 0;
// Line time at the moment the search reported its end: the measurement loop
// that follows it must not count.
const bench::LineMeter* g_meter = nullptr;
double g_lineMs = 0;
double g_hartLineMs = 0;

intptr_t WindowProc(PlatWindow*, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    if (!host::IsHostMessage(msg)) return 0;
    const host::HostMessage m = host::DecodeHostMessage(wparam, lparam);
    if (m.kind == ORVEL_MSG_HART_SEARCH_DONE && !g_ended) {
        g_ended = 1;
        g_reportTimerTick = orvel::Dev().timerTick;
        g_lineMs = g_meter->TotalMs();
        g_hartLineMs = g_meter->HartMs();
    }
    return 0;
}

struct Run {
    uint32_t elapsedMs;
    int found;
    double lineMs;
    double hartLineMs;
};

Run SearchFourChannels(bool earlyReads) {
    PlatUseVirtualClock(100000);
    orvel::InitDll();
    sim::BenchConfig config = sim::BenchConfig::Brask();
    for (int ch = 0; ch < 4; ++ch) {
        config.channels[ch].clear();
        sim::TransmitterConfig t;
        t.device_id = 2000u + static_cast<uint32_t>(ch);
        config.channels[ch].push_back(t);
    }
    config.timing = sim::LineTiming::Real;
    auto bench = std::make_unique<sim::Bench>(config);
    bench::LineMeter meter(bench->CalibratorPort());
    SerialAttachDevice(kComPort, meter.Device());
    orvel::UseCalibratorPort(kComPort);
    orvel::ReadRepliesAtOnce(earlyReads);
    PlatWindow window{&WindowProc, nullptr};
    orvel::Dev().hostWindow = &window;
    g_meter = &meter;

    uint32_t word = 0;
    g_ended = 0;
    meter.Reset();
    SetTask(ORVEL_TASK_HART_SEARCH, &word);
    const uint32_t start = PlatTickCount();
    // The task is over when its continuation runs, on the library's next
    // timer tick after the report.
    auto over = [] { return g_ended && orvel::Dev().timerTick != g_reportTimerTick; };
    for (int i = 0; i < 100000 && !over(); ++i) PlatPump(20);
    Run run{PlatTickCount() - start, 0, g_lineMs, g_hartLineMs};
    for (const orvel::THartDev& block : orvel::Dev().hart) run.found += block.present ? 1 : 0;

    orvel::ReadRepliesAtOnce(true);
    orvel::ExitDll();
    SerialAttachDevice(kComPort, nullptr);
    return run;
}

}  // namespace

int main() {
    const Run fixed = SearchFourChannels(false);
    const Run early = SearchFourChannels(true);
    std::printf("HART search, 4 channels x 1 transmitter at address 0, device information read,\n");
    std::printf("simulated bench at real line timing, virtual clock:\n");
    std::printf("  fixed waits:              %7.2f s  (%d devices found)\n",
                fixed.elapsedMs / 1000.0, fixed.found);
    std::printf("  reading replies at once:  %7.2f s  (%d devices found)\n",
                early.elapsedMs / 1000.0, early.found);
    std::printf(
        "  pure line time:           %7.2f s  (HART %.2f s at 1200 baud, calibrator %.2f s "
        "at 9600 baud, turnarounds included)\n",
        early.lineMs / 1000.0, early.hartLineMs / 1000.0,
        (early.lineMs - early.hartLineMs) / 1000.0);
    if (fixed.elapsedMs > 0 && early.lineMs > 0) {
        std::printf("  ratio early / fixed:      %7.3f  (target <= 0.5)\n",
                    static_cast<double>(early.elapsedMs) / fixed.elapsedMs);
        std::printf("  ratio early / line time:  %7.3f  (target <= 1.3)\n",
                    early.elapsedMs / early.lineMs);
    }
    return (fixed.found == 4 && early.found == 4) ? 0 : 1;
}
