// An exception in any handler - a click, a timer - is reported in the
// program's message dialog and the program goes on.
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "support/dialogs.h"
#include "test_registry.h"

namespace shelltest {

namespace {

// A control whose handler fails on its first click and works afterwards.
class FailingOnce : public QWidget {
  public:
    int clicks = 0;

  protected:
    void mousePressEvent(QMouseEvent*) override {
        if (++clicks == 1) throw std::runtime_error("файл проекта недоступен");
    }
};

}  // namespace

class HandlerFailureTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { ws::ZDialog()->hide(); }

    void failingClickIsReportedAndTheProgramGoesOn() {
        FailingOnce control;
        control.resize(100, 40);
        control.show();
        QTest::mouseClick(&control, Qt::LeftButton);
        QTRY_VERIFY(ws::ZDialog()->isVisible());
        QCOMPARE(ws::ZDialog()->text(), QString("Ошибка программы: файл проекта недоступен"));
        // The same control still takes clicks.
        QTest::mouseClick(&control, Qt::LeftButton);
        QCOMPARE(control.clicks, 2);
    }

    void failingTimerIsReportedAndLaterTimersRun() {
        bool later = false;
        QTimer::singleShot(0, [] { throw 42; });
        QTimer::singleShot(5, [&later] { later = true; });
        QTRY_VERIFY(later);
        QTRY_VERIFY(ws::ZDialog()->isVisible());
        QCOMPARE(ws::ZDialog()->text(), QString("Ошибка программы."));
    }
};

static RegisterTest<HandlerFailureTest> registered;

}  // namespace shelltest

#include "handler_failure_test.moc"
