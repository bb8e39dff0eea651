// The host window of a test harness: the library's notifications arrive
// decoded, as a host reads them, in the order the library sends them. Every
// harness that binds the library uses this one, so a change of the message's
// coding is made in one place (host/host_message.h).
#ifndef TESTS_SUPPORT_HOST_WINDOW_H
#define TESTS_SUPPORT_HOST_WINDOW_H

#include <cstdint>
#include <functional>
#include <utility>

#include "host/host_message.h"
#include "platform/platform.h"

namespace testsupport {

class HostWindow {
  public:
    using Handler = std::function<void(const host::HostMessage&)>;

    explicit HostWindow(Handler handler = {}) : handler_(std::move(handler)) {
        window_.proc = &HostWindow::Proc;
        window_.context = this;
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void SetHandler(Handler handler) { handler_ = std::move(handler); }
    // What the record's hostWindow field takes.
    PlatWindow* Window() { return &window_; }

  private:
    static intptr_t Proc(PlatWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
        if (w == nullptr || !host::IsHostMessage(message)) return 0;
        auto* self = static_cast<HostWindow*>(w->context);
        if (self->handler_) self->handler_(host::DecodeHostMessage(wParam, lParam));
        return 0;
    }

    PlatWindow window_{};
    Handler handler_;
};

}  // namespace testsupport

#endif
