// The run view on a record of its own: how a run ends by the library's
// notices, what START refuses, and the dial-gauge hand entry typed with
// real keys on the shown view.
#include "run_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <vector>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "support/button_panel.h"
#include "support/dialogs.h"

namespace {

// Runs the view on a device record of its own, with no library behind it. The task function only
// notes the codes it is given and reports success, so a test plays the library's part: it writes
// notices, errors or rows into the record and calls OnLibraryEvent. The hooks capture this, so a
// Bench must stay where it was built. The record and the session are declared before the view and
// therefore outlive it. The tests then compare the view, the noted tasks and the shared dialog's
// text.
struct Bench {
    std::unique_ptr<orvel::TDev> dev = std::make_unique<orvel::TDev>();
    arm::SessionState session;
    std::vector<uint32_t> tasks;
    // Read through the hook each time, so a test can change it after construction; 0 makes START
    // refuse.
    int points = 9;
    std::unique_ptr<arm::RunView> view;

    Bench() {
        dev->connected = 1;
        dev->dut[0].enabled = 1;
        dev->relay1Selected = 1;
        session.setup.parametersValid = [] { return true; };
        session.setup.copyPointsToDevice = [this] { return points; };
        arm::SetTaskFn setTask = [this](uint32_t code, uint32_t*) {
            tasks.push_back(code);
            return 0;
        };
        view = std::make_unique<arm::RunView>(arm::ViewContext{*dev, setTask, session}, nullptr);
        view->InitView();
    }
};

// The last message shown. init blanks it, so an empty string means the test caused no message.
QString Said() {
    return ws::ZDialog()->text();
}

}  // namespace

class RunViewTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        // Installed before any message is shown, so dialogs are answered at once instead of
        // waiting for a user. init runs before every data row, not just once per test.
        ws::SetModalRunner([](QDialog&) { return ws::kModalYes; });
        ws::ShowMessageText(QString());
    }
    void runEndsOnTheLibrarysNotices_data();
    void runEndsOnTheLibrarysNotices();
    void startWithoutPointsIsRefused_data();
    void startWithoutPointsIsRefused();
    void dialGaugeReadingsAreNumbers_data();
    void dialGaugeReadingsAreNumbers();
    void rowColoursFollowTheAllowedError();
    void rowsStayInPlaceWhenARunStarts_data();
    void rowsStayInPlaceWhenARunStarts();
};

// The numbers 14 and 15 occur both as notices and as errors. A verification ends on notice 14 and
// a relay check on notice 15; the same number as an error must leave the run going.
void RunViewTest::runEndsOnTheLibrarysNotices_data() {
    QTest::addColumn<int>("runMode");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("isNotice");  // else an error notice of that number
    QTest::addColumn<bool>("ends");
    // The column is declared as int and Qt Test insists on the exact type, so the constants are
    // converted first.
    const int verification = ORVEL_RUN_VERIFICATION;
    const int relay = ORVEL_RUN_RELAY_CHECK;
    QTest::newRow("verification finished") << verification << 14 << true << true;
    QTest::newRow("error 14 (range beyond the calibrator)") << verification << 14 << false << false;
    QTest::newRow("error 15 (ranges undefined)") << verification << 15 << false << false;
    QTest::newRow("relay check finished") << relay << 15 << true << true;
    QTest::newRow("error 15 during a relay check") << relay << 15 << false << false;
}

void RunViewTest::runEndsOnTheLibrarysNotices() {
    QFETCH(int, runMode);
    QFETCH(int, code);
    QFETCH(bool, isNotice);
    QFETCH(bool, ends);
    Bench b;
    b.dev->runMode = runMode;
    b.view->StartStop(true);
    QVERIFY(b.view->running());
    // A relay check starts with the same task as a verification; only runMode in the record tells
    // them apart.
    QCOMPARE(b.tasks, std::vector<uint32_t>{ORVEL_TASK_VERIFY});
    // The library regulates to the run's targets.
    b.dev->controllerMode = ORVEL_CONTROLLER_REGULATE;
    b.dev->noticeCode = ORVEL_NOTICE_MEASURING;
    if (isNotice) {
        b.dev->noticeCode = code;
    } else {
        b.dev->errorCode = code;
        b.dev->errorText = "range";
    }
    // The event carries the same number in both cases, so the view has to tell a notice from an
    // error by the record. In the error case noticeCode still says measuring.
    b.view->OnLibraryEvent(ORVEL_MSG_CHANGE, code, 0);
    QCOMPARE(b.view->running(), !ends);
    QCOMPARE(Said(), ends ? QStringLiteral("Поверка завершена") : QString());
    // A relay check's end leaves the controller to measuring, as STOP does.
    if (ends && runMode == ORVEL_RUN_RELAY_CHECK) {
        QCOMPARE(b.tasks.back(), uint32_t(ORVEL_TASK_MEASURE));
        // Meaningful only because the mode was set to regulate above.
        QCOMPARE(b.dev->controllerMode, int(ORVEL_CONTROLLER_MEASURE));
    }
}

void RunViewTest::startWithoutPointsIsRefused_data() {
    QTest::addColumn<int>("runMode");
    QTest::newRow("verification") << int(ORVEL_RUN_VERIFICATION);
    QTest::newRow("relay check") << int(ORVEL_RUN_RELAY_CHECK);
}

// The refusal must come before anything has changed: no task is sent, and the hand reference box
// is not locked as for a run.
void RunViewTest::startWithoutPointsIsRefused() {
    QFETCH(int, runMode);
    Bench b;
    b.points = 0;
    b.dev->runMode = runMode;
    b.view->StartStop(true);
    QCOMPARE(Said(), QStringLiteral("Нет точек поверки!"));
    QVERIFY(!b.view->running());
    QVERIFY(b.tasks.empty());
    QVERIFY(b.view->handReferenceCheck->isEnabled());
}

// An accepted reading is converted with kpaFactor: 1.5 bar * 100 = 150 kPa.
void RunViewTest::dialGaugeReadingsAreNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("rowAdded");
    QTest::addColumn<float>("pressureKpa");
    QTest::newRow("decimal comma") << "1,5"
                                   << "1.5" << true << 150.f;
    QTest::newRow("letters dropped") << "1.5abc"
                                     << "1.5" << true << 150.f;
    QTest::newRow("letters only: no reading") << "abc"
                                              << "" << false << 0.f;
}

// A dial gauge in bar (1 bar = 100 kPa); the reference reads 150 kPa.
void RunViewTest::dialGaugeReadingsAreNumbers() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, rowAdded);
    QFETCH(float, pressureKpa);
    Bench b;
    orvel::TDeviceUnderTest& d = b.dev->dut[0];
    d.signalType = ORVEL_SIGNAL_DIAL_GAUGE;
    d.lowerLimit = 0;
    d.upperLimit = 10;
    d.kpaFactor = 100;
    b.dev->dialGaugeMode = 1;
    // Equal to the reading of 1.5 bar, so the expected error of an accepted row is exactly 0.
    b.dev->referencePressure = 150;
    // Needed a second time: Bench already called it before the signal type was set.
    b.view->InitView();  // the signal type's columns and boxes
    b.view->resize(900, 700);
    b.view->show();
    // The mouse and key events below need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(b.view.get()));
    b.view->StartStop(true);
    QLineEdit* box = b.view->handReadingEdits[0];
    QVERIFY(box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    // The box is emptied first, then typed into key by key, so the text passes through the box's
    // own input handling as an operator's would.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), shown);

    QVERIFY(b.view->addRowButton->isVisible());
    QTest::mouseClick(b.view->addRowButton, Qt::LeftButton);
    const orvel::ResultRow& row = b.dev->results[0];
    // Looked at in both cases: a refused entry must leave the first record unused.
    QCOMPARE(row.used != 0, rowAdded);
    if (rowAdded) {
        QCOMPARE(row.channels[0].pressureKpa, pressureKpa);
        QCOMPARE(row.channels[0].reducedError, 0.0f);
        QCOMPARE(Said(), QString());
    } else {
        // Said, not recorded as a reading of 0.
        QCOMPARE(Said(), QStringLiteral("Введите показание прибора канала 1"));
        QCOMPARE(b.dev->pointIndex, 0);
    }
}

// The tolerance edited in the set-up after the rows were recorded.
void RunViewTest::rowColoursFollowTheAllowedError() {
    Bench b;
    b.dev->analysisFactor = 1;
    b.dev->dut[0].allowedError = 0.2f;
    // The row is written straight into the record; the event below makes the view list it.
    b.dev->results[0].used = 1;
    b.dev->results[0].channels[0].reducedError = 0.3f;
    b.view->OnLibraryEvent(ORVEL_MSG_CHANGE, 0, 0);
    QTreeWidgetItem* row = b.view->rowList->topLevelItem(0);
    QVERIFY(row);
    QCOMPARE(row->foreground(4).color(), QColor(176, 0, 0));
    // The recorded error of 0.3 does not change; only the limit moves from 0.2 to 0.5, so the
    // colour must be worked out anew at each event.
    b.dev->dut[0].allowedError = 0.5f;
    b.view->OnLibraryEvent(ORVEL_MSG_CHANGE, 0, 0);
    // This is still the item fetched before the second event, so the test relies on the view
    // updating its items in place rather than rebuilding the list.
    QCOMPARE(row->foreground(4).color(), QColor(Qt::black));
}

void RunViewTest::rowsStayInPlaceWhenARunStarts_data() {
    QTest::addColumn<bool>("handReference");
    QTest::newRow("reference from the calibrator") << false;
    QTest::newRow("reference typed by hand") << true;
}

// START must not push the row list up or down, whichever way the reference is obtained.
void RunViewTest::rowsStayInPlaceWhenARunStarts() {
    QFETCH(bool, handReference);
    Bench b;
    b.view->resize(900, 700);
    b.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.view.get()));
    QCheckBox* check = b.view->handReferenceCheck;
    if (handReference)  // on its box, at the left
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    // Confirms that the click landed on the box; a miss would quietly test the other case.
    QCOMPARE(check->isChecked(), handReference);
    QApplication::processEvents();
    // Measured after the box was clicked and the layout settled, so that only the effect of START
    // is compared.
    const int top = b.view->rowList->geometry().top();
    QTest::mouseClick(b.view->startButton, Qt::LeftButton);
    QVERIFY(b.view->running());
    // Without this a layout change still in the queue would go unnoticed.
    QApplication::processEvents();
    QCOMPARE(b.view->rowList->geometry().top(), top);
}

QTEST_MAIN(RunViewTest)
#include "run_view_test.moc"
