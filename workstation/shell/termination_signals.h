// SIGTERM and SIGHUP (a logout, a service stop, a closed terminal) as a
// request to close, delivered in the event loop: the signal handler only
// writes the signal's number into a pipe, whose reading end the loop
// watches. The program then runs its close sequence as if the operator had
// closed the window.
#ifndef ARM_SHELL_TERMINATION_SIGNALS_H
#define ARM_SHELL_TERMINATION_SIGNALS_H

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace arm {

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    // Takes over SIGTERM and SIGHUP until destroyed; the handlers in place
    // before come back then. Only one object at a time.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  signals:
    void closeRequested(int signal);

  private:
    void Drain();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace arm

#endif
