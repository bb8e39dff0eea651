/*
 * Carries SIGTERM and SIGHUP from a signal handler into the event loop. OnSignal writes one byte
 * to a pipe, the notifier wakes on it, and Drain empties the pipe and emits closeRequested. The
 * pipe is file-wide because a handler receives no object pointer.
 */
#include "termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace arm {

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_previousTerm {};
struct sigaction g_previousHup {};

// Only what is safe inside a signal handler: one write.
void OnSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &number, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &g_previousTerm);
    sigaction(SIGHUP, &action, &g_previousHup);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    // The old handlers return before the pipe closes, since OnSignal writes to it.
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    sigaction(SIGHUP, &g_previousHup, nullptr);
    notifier_.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::Drain() {
    unsigned char number = 0;
    // Signals that queued up become one emission: 1 followed by 15 emits 15.
    int last = 0;
    while (read(g_pipe[0], &number, 1) == 1) last = number;
    if (last != 0) emit closeRequested(last);
}

}  // namespace arm
