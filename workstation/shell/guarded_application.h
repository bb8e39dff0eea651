// The workstation's application object. An exception that escapes an event
// handler (a click, a timer, a menu command) is reported in the program's
// message dialog and the program goes on, instead of the exception ending
// the program with the operator's work in it.
#ifndef ARM_SHELL_GUARDED_APPLICATION_H
#define ARM_SHELL_GUARDED_APPLICATION_H

#include <QApplication>
#include <QString>

namespace arm {

class GuardedApplication : public QApplication {
    Q_OBJECT
  public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows what went wrong in the message dialog once the failed handler has
// unwound; also used for the library's notifications, which must not unwind
// through the library.
void ReportHandlerFailure(const QString& what);

}  // namespace arm

#endif
