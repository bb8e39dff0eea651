// Follows one HART operation that changes a transmitter from its start to
// its end and reports the end to the session (the result archive listens).
// The library ends every task in the measurement loop, so an operation has
// ended at the first notification that carries another task code.
#ifndef ARM_VIEWS_HART_HART_OPERATION_H
#define ARM_VIEWS_HART_HART_OPERATION_H

#include <QString>
#include <QStringList>

namespace arm {
struct SessionEvents;
}

namespace arm::hart {

class OperationWatch {
  public:
    // Starts following `operation` of the device with `serial` on `channel`
    // (0..3), run by library task `task`.
    void Start(const QString& operation, int task, int channel, const QString& serial);
    bool Active() const { return active_; }
    int Task() const { return task_; }
    int Channel() const { return channel_; }
    // A library error text seen while the operation ran.
    void NoteError(const QString& text);
    bool HadErrors() const { return !errors_.isEmpty(); }
    // Reports the end once and stops following; the detail gets the errors
    // seen on the way.
    void Finish(const SessionEvents& events, bool ok, const QString& detail = QString());

  private:
    bool active_ = false;
    QString operation_;
    int task_ = 0;
    int channel_ = -1;
    QString serial_;
    QStringList errors_;
};

}  // namespace arm::hart

#endif
