// Drives the link library's timer from the program's event loop: the
// library's event descriptor becomes readable when a timer is due, and the
// host then lets the library run what is due, on the GUI thread.
#ifndef ARM_SHELL_HOST_EVENT_PUMP_H
#define ARM_SHELL_HOST_EVENT_PUMP_H

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "link_binding.h"

namespace arm {

class HostEventPump : public QObject {
    Q_OBJECT
  public:
    HostEventPump(const host::LinkBinding& binding, QObject* parent);
    ~HostEventPump() override;

    // Stops watching (before the library that owns the descriptor goes).
    void Stop();
    bool Active() const { return notifier_ != nullptr; }

  private:
    void (*dispatch_)() = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace arm

#endif
