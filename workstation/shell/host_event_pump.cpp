#include "host_event_pump.h"

namespace arm {

HostEventPump::HostEventPump(const host::LinkBinding& binding, QObject* parent)
    : QObject(parent), dispatch_(binding.dispatch) {
    if (!binding.eventFd || !dispatch_) return;
    const int fd = binding.eventFd();
    if (fd < 0) return;  // a virtual clock: whoever owns it pumps it
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        if (dispatch_) dispatch_();
    });
}

HostEventPump::~HostEventPump() {
    Stop();
}

void HostEventPump::Stop() {
    if (notifier_) notifier_->setEnabled(false);
    notifier_.reset();
    dispatch_ = nullptr;
}

}  // namespace arm
