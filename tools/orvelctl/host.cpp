#include "tools/orvelctl/host.h"

#include <csignal>

namespace orvelctl {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnSignal(int) {
    g_interrupted = 1;
}

constexpr uint32_t kSlice = 20;
constexpr uint32_t kHostMessage = PLAT_WM_USER + 1;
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
    if (library_.setTask != nullptr) library_.setTask(22, nullptr);
    simulator_.reset();
    UnbindLinkLibrary(&library_);
}

bool Host::Interrupted() {
    return g_interrupted != 0;
}

int Host::Bind(int family, const std::string& simulate, bool virtualClock, std::string* error) {
    if (!BindLinkLibrary(&library_, &window_, family, error)) return 2;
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

bool Host::PumpUntil(const std::function<bool()>& done, uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += kSlice) {
        if (done()) return true;
        if (Interrupted()) return false;
        library_.pump(kSlice);
    }
    return done();
}

uint64_t Host::Notices(int code) const {
    return notices_[code & 0xFF];
}

intptr_t Host::WindowProc(PlatWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    auto* self = static_cast<Host*>(window->context);
    if (message != kHostMessage) return 0;
    const int kind = static_cast<int>(wparam & 0xFF);
    const int detail = static_cast<int>((wparam >> 16) & 0xFFFF);
    if (self->onMessage) self->onMessage(kind, detail, lparam);
    self->counts_[kind] += 1;
    if (kind == 0) self->notices_[detail & 0xFF] += 1;
    return 0;
}

}  // namespace orvelctl
