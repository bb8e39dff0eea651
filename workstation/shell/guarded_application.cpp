#include "guarded_application.h"

#include <QTimer>
#include <exception>

#include "support/dialogs.h"

namespace arm {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportHandlerFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportHandlerFailure(QString());
    }
    return false;
}

void ReportHandlerFailure(const QString& what) {
    const QString text = what.isEmpty() ? QStringLiteral("Ошибка программы.")
                                        : QStringLiteral("Ошибка программы: ") + what;
    // Not from inside the failed handler: the dialog is shown from the
    // event loop, with nothing half-done on the stack.
    QTimer::singleShot(0, qApp, [text] { ws::ShowMessageText(text); });
}

}  // namespace arm
