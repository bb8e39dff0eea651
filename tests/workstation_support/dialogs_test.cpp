// The message dialog and the voltage-range dialog, answered through the
// modal-runner seam instead of a blocking event loop.
#include "support/dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "support/button_panel.h"
#include "type_text.h"

namespace {

// Installs a runner for the lifetime of a test and restores the previous one.
class RunnerScope {
  public:
    // SetModalRunner returns the runner it replaces, so installing and remembering happen in one
    // step.
    explicit RunnerScope(ws::ModalRunner runner)
        : previous_(ws::SetModalRunner(std::move(runner))) {}
    // Also runs when a failed check returns early from the test, so its runner cannot answer the
    // dialogs of a later one.
    ~RunnerScope() { ws::SetModalRunner(std::move(previous_)); }

  private:
    ws::ModalRunner previous_;
};

// Shows the dialog as the modal loop would, lets `act` operate it like the
// operator, and reports the result the dialog ended with.
ws::ModalRunner Operate(std::function<void(QDialog&)> act) {
    // The action is copied into the runner, which is called long after Operate has returned. No
    // event loop runs here: the action itself must end the dialog, usually by a click, before the
    // result is read.
    return [act](QDialog& dialog) {
        dialog.show();
        act(dialog);
        return dialog.result();
    };
}

// Finds the button by object name and clicks it as the operator would. A failed QVERIFY marks the
// test as failed but returns only from this function; the caller carries on.
void Press(QDialog& dialog, const char* name) {
    auto* button = dialog.findChild<ws::ButtonPanel*>(QLatin1String(name));
    QVERIFY(button != nullptr);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void yesGivesOneAndNoGivesTwo();
    void closingTheWindowIsNotYes();
    void noticeShowsOnlyOkAndDoesNotBlock();
    void questionLeavesAnUnreadNoticeOnScreen();
    void noticeDuringAQuestionKeepsTheQuestion();
    void voltageRangeAppliesTypedLimits();
    void voltageRangeCancelKeepsNothing();
};

void DialogsTest::yesGivesOneAndNoGivesTwo() {
    ws::MessageDialog dialog;
    {
        RunnerScope scope(Operate([](QDialog& d) { Press(d, "pn_Yes"); }));
        QCOMPARE(dialog.AskYesNo(QStringLiteral("Выполнить сброс давления?"), true), ws::kModalYes);
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(dialog.text(), QStringLiteral("Выполнить сброс давления?"));
    // The dialog is hidden by now, so isVisible() would be false for every button. isVisibleTo
    // tells whether "Ok" would appear if the dialog were shown.
    QVERIFY(!dialog.okButton()->isVisibleTo(&dialog));
    {
        RunnerScope scope(Operate([](QDialog& d) { Press(d, "pn_No"); }));
        QCOMPARE(dialog.AskYesNo(QStringLiteral("Выполнить сброс давления?"), true), ws::kModalNo);
        QVERIFY(!dialog.isVisible());
    }
}

void DialogsTest::closingTheWindowIsNotYes() {
    ws::MessageDialog dialog;
    // An earlier "Да" must not linger as the answer to the next question.
    {
        RunnerScope scope(Operate([](QDialog& d) { Press(d, "pn_Yes"); }));
        QCOMPARE(dialog.AskYesNo(QStringLiteral("?"), true), ws::kModalYes);
    }
    RunnerScope scope(Operate([](QDialog& d) { d.close(); }));
    const int result = dialog.AskYesNo(QStringLiteral("Выполнить сброс давления?"), true);
    // Checks only that closing differs from "Да", not which other value it gives.
    QVERIFY(result != ws::kModalYes);
    QVERIFY(!dialog.isVisible());
}

void DialogsTest::noticeShowsOnlyOkAndDoesNotBlock() {
    QWidget main;
    main.setGeometry(100, 100, 1000, 700);
    main.show();
    ws::CreateDialogs(&main);
    bool ranModally = false;
    // This runner operates nothing and only records that it was called, which a notice must not
    // cause.
    RunnerScope scope([&ranModally](QDialog&) {
        ranModally = true;
        return -1;
    });
    ws::ShowMessageText(QStringLiteral("Нет точек поверки!"));
    ws::MessageDialog* dialog = ws::ZDialog();
    QVERIFY(!ranModally);
    QCOMPARE(dialog->objectName(), QStringLiteral("ZDialog"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->text(), QStringLiteral("Нет точек поверки!"));
    QVERIFY(dialog->okButton()->isVisible());
    QVERIFY(!dialog->yesButton()->isVisible());
    QVERIFY(!dialog->noButton()->isVisible());
    QCOMPARE(dialog->size(), QSize(480, 219));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // The parent passed to CreateDialogs also owns this dialog: Qt deletes it together with the
    // local main window, so every test with its own window calls CreateDialogs again.
    QCOMPARE(ws::Dialog_u_diap()->parentWidget(), &main);
}

// The zero adjustment's notice is still unread when a question comes: the
// notice stays, and the question does not cover it.
void DialogsTest::questionLeavesAnUnreadNoticeOnScreen() {
    QWidget main;
    main.setGeometry(100, 100, 1000, 700);
    main.show();
    ws::CreateDialogs(&main);
    ws::MessageDialog* notice = ws::ZDialog();
    const QString unread = QStringLiteral("Подстройка нуля завершена.");
    ws::ShowMessageText(unread);
    QString asked;
    // Both flags start at the failing value, so the test cannot pass if the runner is never
    // called.
    bool noticeShownMeanwhile = false;
    bool covers = true;
    {
        RunnerScope scope(Operate([&](QDialog& d) {
            asked = static_cast<ws::MessageDialog&>(d).text();
            // The state is recorded while the question is open, because Press ends it and the
            // checks below come too late to see it. A notice that still shows its own text while
            // the question shows another proves that two windows are in use.
            noticeShownMeanwhile = notice->isVisible() && notice->text() == unread;
            // Frame geometry includes the title bar and borders, so even an overlap of the frames
            // counts as covering.
            covers = d.frameGeometry().intersects(notice->frameGeometry());
            Press(d, "pn_Yes");
        }));
        QCOMPARE(ws::AskYesNo(QStringLiteral("Выполнить сброс давления?")), ws::kModalYes);
    }
    QCOMPARE(asked, QStringLiteral("Выполнить сброс давления?"));
    QVERIFY(noticeShownMeanwhile);
    QVERIFY(!covers);
    // Still there after the answer, until "Ok".
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), unread);
    QVERIFY(notice->okButton()->isVisible());
    QTest::mouseClick(notice->okButton(), Qt::LeftButton);
    QVERIFY(!notice->isVisible());
}

// The reverse: a notice that arrives while a question waits for its answer
// neither replaces the question nor ends it.
void DialogsTest::noticeDuringAQuestionKeepsTheQuestion() {
    ws::MessageDialog dialog;
    const QString notice = QStringLiteral("Подстройка нуля завершена.");
    bool noticeShown = false;
    RunnerScope scope(Operate([&](QDialog& d) {
        // The notice goes to the very object that is waiting for an answer, the case in which its
        // text could overwrite the question.
        dialog.ShowMessageText(notice, false);
        QCOMPARE(static_cast<ws::MessageDialog&>(d).text(),
                 QStringLiteral("Выполнить сброс давления?"));
        QVERIFY(d.isVisible());
        // The test has no pointer to the window that carries the notice, so it searches all
        // top-level ones. The asking dialog is left out: a notice that took its place must not
        // count as shown.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* other = qobject_cast<ws::MessageDialog*>(w);
            if (other && other != &d && other->isVisible() && other->text() == notice)
                noticeShown = true;
        }
        Press(d, "pn_Yes");
    }));
    // The answer is still the one from the click, so the notice did not end the question with a
    // result of its own.
    QCOMPARE(dialog.AskYesNo(QStringLiteral("Выполнить сброс давления?"), true), ws::kModalYes);
    QVERIFY(noticeShown);
}

void DialogsTest::voltageRangeAppliesTypedLimits() {
    ws::VoltageRangeDialog dialog;
    QCOMPARE(dialog.minEdit()->text(), QStringLiteral("0"));
    QCOMPARE(dialog.maxEdit()->text(), QStringLiteral("10"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" Диапазон входного сигнала"));
    RunnerScope scope(Operate([](QDialog& d) {
        auto* min = d.findChild<QLineEdit*>(QStringLiteral("ed_min"));
        auto* max = d.findChild<QLineEdit*>(QStringLiteral("ed_max"));
        // The field opens with "0", which would otherwise mix with the typed text.
        min->clear();
        // A decimal comma is turned into a point while typing, so "1,5" reads "1.5".
        TypeText(min, QStringLiteral("1,5"));
        QCOMPARE(min->text(), QStringLiteral("1.5"));
        max->clear();
        // Traced by character: 5 stays, a, b and c are dropped, ю becomes the point (they share a
        // key on the Russian layout), and 5 stays, giving "5.5".
        TypeText(max, QStringLiteral("5abcю5"));
        QCOMPARE(max->text(), QStringLiteral("5.5"));
        Press(d, "pn_Yes");
    }));
    QCOMPARE(dialog.Run(), ws::kModalYes);
    // The limits are read after Run has returned, as numbers converted from the texts "1.5" and
    // "5.5".
    QCOMPARE(dialog.lower(), 1.5f);
    QCOMPARE(dialog.upper(), 5.5f);
}

void DialogsTest::voltageRangeCancelKeepsNothing() {
    ws::VoltageRangeDialog dialog;
    RunnerScope scope(Operate([](QDialog& d) {
        // Edits a field before "pn_No", so the cancel happens with changed text in the dialog.
        TypeText(d.findChild<QLineEdit*>(QStringLiteral("ed_max")), QStringLiteral("0"));
        Press(d, "pn_No");
    }));
    QCOMPARE(dialog.Run(), ws::kModalNo);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.upper(), 0.0f);  // limits are only taken on "Применить"
}

// These tests show real widgets, so they need the application object that QTEST_MAIN creates; a
// guiless main would not do.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
