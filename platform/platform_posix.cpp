// POSIX implementation of the OS layer: a monotonic tick count (or a
// virtual one for tests), periodic timers that the host's event loop drives
// through a timerfd, synchronous host messages and debugger output.
#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace {

struct Timer {
    uint32_t id;
    uint32_t period;
    uint32_t next;  // tick at which it fires next
    PlatTimerProc proc;
};

// Only a handful of timers ever exist (the library makes one), so a fixed
// table keeps the layer free of allocation.
constexpr int kMaxTimers = 8;
Timer g_timers[kMaxTimers];
int g_timerCount = 0;
uint32_t g_nextTimerId = 1;

bool g_virtual = false;
uint32_t g_virtualNow = 0;
int g_timerFd = -1;
uint32_t g_armedPeriod = 0;

PlatTextSink g_debugSink = nullptr;
void* g_debugContext = nullptr;
PlatTextSink g_traceSink = nullptr;
void* g_traceContext = nullptr;
int g_debugToStderr = -1;  // decided on first use

bool Due(uint32_t now, uint32_t when) {
    return static_cast<int32_t>(now - when) >= 0;
}

uint32_t RealTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint32_t ShortestPeriod() {
    uint32_t shortest = 0;
    for (int i = 0; i < g_timerCount; ++i) {
        if (shortest == 0 || g_timers[i].period < shortest) shortest = g_timers[i].period;
    }
    return shortest;
}

// Keeps the descriptor ticking at the shortest timer period, or quiet when
// there is no timer, so an idle host does not wake up for nothing.
void ArmDescriptor() {
    if (g_virtual) return;
    const uint32_t period = ShortestPeriod();
    if (period == g_armedPeriod) return;
    if (g_timerFd < 0) {
        g_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (g_timerFd < 0) return;
    }
    itimerspec spec{};
    spec.it_interval.tv_sec = period / 1000;
    spec.it_interval.tv_nsec = static_cast<long>(period % 1000) * 1000000L;
    spec.it_value = spec.it_interval;
    timerfd_settime(g_timerFd, 0, &spec, nullptr);
    g_armedPeriod = period;
}

void DrainDescriptor() {
    if (g_timerFd < 0) return;
    uint64_t expirations = 0;
    while (read(g_timerFd, &expirations, sizeof expirations) > 0) {
    }
}

// Runs every due timer once. A timer killed by a procedure (the host may stop
// the library from inside a step) is not run afterwards.
void RunDueTimers() {
    const uint32_t now = PlatTickCount();
    for (int i = 0; i < g_timerCount; ++i) {
        Timer& t = g_timers[i];
        if (!Due(now, t.next)) continue;
        // Late ticks coalesce into one, as WM_TIMER messages do.
        do {
            t.next += t.period;
        } while (Due(now, t.next));
        const uint32_t id = t.id;
        t.proc(now);
        // The table may have changed under the procedure: find our place again.
        int j = 0;
        while (j < g_timerCount && g_timers[j].id != id) ++j;
        i = (j < g_timerCount) ? j : i - 1;
    }
}

}  // namespace

extern "C" {

uint32_t PlatTickCount(void) {
    return g_virtual ? g_virtualNow : RealTicks();
}

void PlatSleep(uint32_t ms) {
    if (g_virtual) {
        g_virtualNow += ms;
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

uint32_t PlatSetTimer(uint32_t period_ms, PlatTimerProc proc) {
    if (proc == nullptr || period_ms == 0 || g_timerCount == kMaxTimers) return 0;
    Timer& t = g_timers[g_timerCount++];
    t.id = g_nextTimerId++;
    t.period = period_ms;
    t.next = PlatTickCount() + period_ms;
    t.proc = proc;
    ArmDescriptor();
    return t.id;
}

int PlatKillTimer(uint32_t id) {
    for (int i = 0; i < g_timerCount; ++i) {
        if (g_timers[i].id != id) continue;
        for (int j = i + 1; j < g_timerCount; ++j) g_timers[j - 1] = g_timers[j];
        --g_timerCount;
        ArmDescriptor();
        return 1;
    }
    return 0;
}

int PlatEventFd(void) {
    if (g_virtual) return -1;
    ArmDescriptor();
    return g_timerFd;
}

void PlatDispatch(void) {
    DrainDescriptor();
    RunDueTimers();
}

void PlatPump(uint32_t ms) {
    const uint32_t end = PlatTickCount() + ms;
    if (g_virtual) {
        // Jump from deadline to deadline; steps that sleep move the clock on
        // by themselves.
        for (;;) {
            bool any = false;
            uint32_t earliest = 0;
            for (int i = 0; i < g_timerCount; ++i) {
                if (!any || static_cast<int32_t>(g_timers[i].next - earliest) < 0) {
                    earliest = g_timers[i].next;
                    any = true;
                }
            }
            if (!any || !Due(end, earliest)) break;
            if (!Due(g_virtualNow, earliest)) g_virtualNow = earliest;
            RunDueTimers();
        }
        if (!Due(g_virtualNow, end)) g_virtualNow = end;
        return;
    }
    for (;;) {
        const uint32_t now = PlatTickCount();
        if (Due(now, end)) break;
        const int fd = PlatEventFd();
        const int wait = static_cast<int>(end - now);
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, wait);
        } else {
            PlatSleep(static_cast<uint32_t>(wait));
        }
        PlatDispatch();
    }
}

void PlatUseVirtualClock(uint32_t start_ms) {
    g_virtual = true;
    g_virtualNow = start_ms;
    for (int i = 0; i < g_timerCount; ++i) g_timers[i].next = start_ms + g_timers[i].period;
}

void PlatUseRealClock(void) {
    g_virtual = false;
    const uint32_t now = RealTicks();
    for (int i = 0; i < g_timerCount; ++i) g_timers[i].next = now + g_timers[i].period;
    g_armedPeriod = 0;
    ArmDescriptor();
}

int PlatClockIsVirtual(void) {
    return g_virtual ? 1 : 0;
}

void PlatAdvanceClock(uint32_t ms) {
    if (g_virtual) g_virtualNow += ms;
}

intptr_t PlatSendMessage(PlatWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (window == nullptr || window->proc == nullptr) return 0;
    return window->proc(window, message, wparam, lparam);
}

void PlatDebugOutput(const char* text) {
    if (text == nullptr) return;
    if (g_debugToStderr < 0) g_debugToStderr = std::getenv("ORVEL_DEBUG") != nullptr ? 1 : 0;
    if (g_debugToStderr) std::fprintf(stderr, "%s\n", text);
    if (g_debugSink) g_debugSink(text, g_debugContext);
}

void PlatSetDebugSink(PlatTextSink sink, void* context) {
    g_debugSink = sink;
    g_debugContext = context;
}

void PlatTraceWindowAdd(const char* text) {
    if (text != nullptr && g_traceSink) g_traceSink(text, g_traceContext);
}

void PlatSetTraceWindow(PlatTextSink sink, void* context) {
    g_traceSink = sink;
    g_traceContext = context;
}

}  // extern "C"
