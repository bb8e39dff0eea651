/*
 * Binds the library to a window record whose callback leads back into the host, then drives it in
 * slices of library time. Bind has to succeed before PumpUntil is called, because it is what
 * checks that the pump function exists. Each slice first applies the simulator events that have
 * come due, then pumps. Messages reach WindowProc, which passes them to the current onMessage hook
 * and tallies them. A signal only sets a flag, which the pump loop polls between slices.
 */
#include "tools/orvelctl/host.h"

#include <algorithm>
#include <csignal>

#include "host/host_message.h"
#include "host/shipped_folders.h"

namespace orvelctl {

namespace {

// Nothing sets this back to 0, so after one signal later PumpUntil calls also stop early.
volatile std::sig_atomic_t g_interrupted = 0;

void OnSignal(int) {
    g_interrupted = 1;
}

constexpr uint32_t kSlice = 20;
constexpr uint32_t kVirtualStart = 1000;

}  // namespace

Host::Host() {
    window_.proc = &Host::WindowProc;
    window_.context = this;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

Host::~Host() {
    // The library may stay mapped after it is released (and then leaves
    // remote mode only when the process ends), so the simulator is detached
    // first: nothing may reach it once it is gone.
    if (library_.Bound()) library_.setTask(ORVEL_TASK_STOP, nullptr);
    simulator_.reset();
    host::UnloadLinkLibrary(library_);
}

bool Host::Interrupted() {
    return g_interrupted != 0;
}

int Host::Bind(int family, const std::string& simulate, bool virtualClock, std::string* error) {
    const host::LibraryLocation location = host::DefaultLibraryLocation(host::ProgramFolder());
    host::BindFailure failure;
    switch (host::BindLinkLibrary(library_, &window_, family, location, &failure)) {
        case host::kBound:
            break;
        case host::kNoLibrary:
            *error = "cannot load " + location.primary + " nor " + location.fallback + ": " +
                     failure.loaderError;
            return 2;
        case host::kNoSetTask:
            *error = "the library has no SetTask";
            return 2;
        case host::kBadRecordSize:
            *error =
                "size of the library's record TDev is not " + std::to_string(sizeof(orvel::TDev));
            return 2;
        default:
            *error = "signature of the library's record is not TDev (" + failure.signature + ")";
            return 2;
    }
    if (library_.pump == nullptr) {
        *error = "the library does not export PlatPump";
        return 2;
    }
    if (virtualClock) {
        if (library_.useVirtualClock == nullptr) {
            *error = "the library does not export PlatUseVirtualClock";
            return 2;
        }
        library_.useVirtualClock(kVirtualStart);
    }
    if (!simulate.empty()) {
        simulator_ = AttachSimulator(library_, simulate, error);
        if (!simulator_) return 2;
    }
    return 0;
}

// RunDueSimulatorEvents stops at the first event not yet due, so the list must be in time order;
// the stable sort keeps events of equal time in the order given.
void Host::ScheduleSimulator(std::vector<SimulatorEvent> events) {
    std::stable_sort(
        events.begin(), events.end(),
        [](const SimulatorEvent& a, const SimulatorEvent& b) { return a.seconds < b.seconds; });
    simulatorEvents_ = std::move(events);
    nextSimulatorEvent_ = 0;
}

// Time is counted over all PumpUntil calls, in whole slices: an event at 0.05 s is passed over at
// 0, 20 and 40 ms and applied at 60.
void Host::RunDueSimulatorEvents() {
    for (; simulator_ && nextSimulatorEvent_ < simulatorEvents_.size(); ++nextSimulatorEvent_) {
        const SimulatorEvent& event = simulatorEvents_[nextSimulatorEvent_];
        if (static_cast<double>(pumpedMs_) < event.seconds * 1000.0) break;
        simulator_->SetPlugged(event.plug);
    }
}

// The condition is tested before the interrupt flag, so work already finished still counts as
// done. A limit of 50 runs three slices, 60 ms; a limit of 0 only tests the condition.
bool Host::PumpUntil(const std::function<bool()>& done, uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += kSlice) {
        if (done()) return true;
        if (Interrupted()) return false;
        RunDueSimulatorEvents();
        library_.pump(kSlice);
        pumpedMs_ += kSlice;
    }
    return done();
}

// The mask matches the one used when counting, so codes 2 and 258 share a counter.
uint64_t Host::Notices(int code) const {
    return notices_[code & 0xFF];
}

intptr_t Host::WindowProc(PlatWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    auto* self = static_cast<Host*>(window->context);
    if (!host::IsHostMessage(message)) return 0;
    const host::HostMessage m = host::DecodeHostMessage(wparam, lparam);
    // The hook runs before the tallies, so a count it reads leaves out the message in hand.
    if (self->onMessage) self->onMessage(m.kind, m.detail, m.value);
    self->counts_[m.kind] += 1;
    if (m.kind == ORVEL_MSG_CHANGE) self->notices_[m.detail & 0xFF] += 1;
    return 0;
}

}  // namespace orvelctl
