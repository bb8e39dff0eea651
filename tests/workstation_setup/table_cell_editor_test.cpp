// The in-place cell editor: what keys do in a cell, what writes a cell and
// what leaves it alone, and how often an edit is reported.
#include "support/table_cell_editor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "../workstation_support/type_text.h"

namespace {

// Row 0 text, row 1 number, row 2 choice, row 3 two-state; two columns.
struct Grid {
    // Column 0 of the table holds the captions, so the editor's columns 0 and 1 are table columns
    // 1 and 2. A click on table cell (0, 1) is reported as "0,0".
    QTableWidget table{4, 3};
    // Declared after the table it points to, so it is destroyed first.
    ws::TableCellEditor ed{&table, 4};
    QStringList reports;

    // The callback gets the text before the column, but a report reads "row,column:text", as in
    // "3,1:Да". The text goes in by the last arg() call, so a "%1" inside a cell would not be
    // replaced. The lambda holds this, so a Grid has to stay where it was built.
    Grid() {
        ed.SetTextRow(0);
        ed.SetNumberRow(1);
        ed.SetChoiceRow(2, {"кПа", "МПа", "бар"});
        ed.SetToggleRow(3, "нет", "Да");
        ed.afterEdit = [this](int row, const QString& text, int column) {
            reports << QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(text);
        };
    }
    // Gives null both when nothing is open and when the open editor is a combo box, so it only
    // suits the text and number rows.
    QLineEdit* Box() { return qobject_cast<QLineEdit*>(ed.OpenEditor()); }
};

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". Each run
// builds its own table and editor, so no cell text or report carries over.
class ListViewEdTest : public QObject {
    Q_OBJECT
  private slots:
    void keys_data();
    void keys();
    void clickOnAnotherCellCommitsTheOpenOne();
    void realPressWhileEditing_data();
    void realPressWhileEditing();
    void toggleSwitchesAndReportsOnce();
    void choiceIsReportedOnce();
    void listClosedWithoutAChoiceWritesNothing();
    void typingIntoTheCurrentCellStartsAnEdit_data();
    void typingIntoTheCurrentCellStartsAnEdit();
    void captionColumnAndVetoOpenNothing();
    void cellAccessOutsideTheTable();
};

void ListViewEdTest::keys_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("end");  // enter, esc, focus
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("reports");
    // The sign goes to the front although the cursor stands at the end: "12" becomes "-12", not
    // "12-".
    QTest::newRow("minus toggles the sign") << 1 << "12"
                                            << "-"
                                            << "enter"
                                            << "-12" << 1;
    QTest::newRow("minus twice") << 1 << "12"
                                 << "--"
                                 << "enter"
                                 << "12" << 1;
    // With nothing to negate yet, the minus stays in the box and the digit follows it.
    QTest::newRow("minus in an empty box") << 1 << ""
                                           << "-5"
                                           << "enter"
                                           << "-5" << 1;
    // Two separators typed in a row leave a single point, so a number cannot get a second one.
    QTest::newRow("comma then point") << 1 << ""
                                      << ",."
                                      << "enter"
                                      << "." << 1;
    // From "1", the x is dropped, 5 is added and б gives a point, which makes "15.". The trailing
    // point is stored as typed. The next row shows б kept as a letter in a text cell.
    QTest::newRow("Russian decimal key, letters dropped") << 1 << "1"
                                                          << "x5б"
                                                          << "enter"
                                                          << "15." << 1;
    QTest::newRow("text takes anything") << 0 << ""
                                         << "P-20 б"
                                         << "enter"
                                         << "P-20 б" << 1;
    // The box holds "oldnew" when Esc arrives, and all of it is dropped.
    QTest::newRow("Esc writes nothing") << 0 << "old"
                                        << "new"
                                        << "esc"
                                        << "old" << 0;
    QTest::newRow("focus loss writes nothing") << 1 << "7"
                                               << "8"
                                               << "focus"
                                               << "7" << 0;
}

void ListViewEdTest::keys() {
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, end);
    QFETCH(QString, cell);
    QFETCH(int, reports);
    Grid g;
    // Filling a cell from code is not reported: the Esc and focus rows expect 0 reports after this
    // call.
    g.ed.SetText(row, 1, before);
    QVERIFY(g.ed.Click(row, 1));
    QLineEdit* box = g.Box();
    QVERIFY(box);
    QCOMPARE(box->text(), before);
    // Drops any selection and puts the cursor at the end, so the keys add to the old text. With
    // the text still selected, "5" typed over "1" would give "5" instead of "15".
    box->selectAll();
    box->end(false);
    TypeText(box, typed);
    if (end == "enter") {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (end == "esc") {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        // The table is never shown here, so the box has no real focus to lose and the event is
        // delivered by hand. sendEvent handles it before returning and does not take ownership, so
        // it can live on the stack.
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(box, &out);
    }
    QVERIFY(!g.ed.OpenEditor());
    QCOMPARE(g.ed.GetText(row, 1), cell);
    QCOMPARE(g.reports.size(), reports);
}

void ListViewEdTest::clickOnAnotherCellCommitsTheOpenOne() {
    Grid g;
    QVERIFY(g.ed.Click(0, 0));
    QTest::keyClicks(g.Box(), "abc");
    // No mouse or focus event takes part, so Click itself has to write the open cell before it
    // opens the next one.
    QVERIFY(g.ed.Click(0, 1));
    QCOMPARE(g.ed.GetText(0, 0), QStringLiteral("abc"));
    QCOMPARE(g.reports, QStringList{"0,0:abc"});
}

void ListViewEdTest::realPressWhileEditing_data() {
    QTest::addColumn<QString>("pressed");  // where the mouse goes down next
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("another value cell writes the open one") << "cell"
                                                            << "abc" << QStringList{"0,0:abc"};
    // The order of the reports matters: the open cell comes first, then the switch. The two-state
    // cell starts empty, and its first press gives "Да".
    QTest::newRow("a two-state cell writes the open one, then switches")
        << "toggle"
        << "abc" << QStringList{"0,0:abc", "3,1:Да"};
    // The focus leaves the box and no other value cell is pressed, so this ends like a plain loss
    // of focus and "abc" is dropped.
    QTest::newRow("the caption column writes nothing") << "caption"
                                                       << "old" << QStringList{};
    QTest::newRow("elsewhere in the window writes nothing") << "outside"
                                                            << "old" << QStringList{};
}

// Real presses on a shown window: the press moves the focus away from the
// open editor before the table reports the pressed cell.
void ListViewEdTest::realPressWhileEditing() {
    QFETCH(QString, pressed);
    QFETCH(QString, cell);
    QFETCH(QStringList, reports);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The window owns the table and the line edit. The editor is declared later on the stack, so
    // it is gone before the window deletes the table.
    auto* table = new QTableWidget(4, 3, &window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(table);
    layout->addWidget(other);
    ws::TableCellEditor ed(table, 4);
    ed.SetTextRow(0);
    ed.SetToggleRow(3, "нет", "Да");
    QStringList got;
    ed.afterEdit = [&got](int row, const QString& text, int column) {
        got << QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(text);
    };
    ed.SetText(0, 0, "old");
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* viewport = table->viewport();
    // Takes table columns, with the captions counted, so centre(0, 1) is the editor's cell (0, 0).
    // visualRect answers in viewport coordinates, which is why the clicks go to the viewport and
    // not to the table.
    auto centre = [table](int row, int column) {
        return table->visualRect(table->model()->index(row, column)).center();
    };

    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0, 1));
    auto* box = qobject_cast<QLineEdit*>(ed.OpenEditor());
    QVERIFY(box);
    // The next press can only take the focus away if the box has it, so wait for it here.
    QTRY_VERIFY(box->hasFocus());
    // The typed text replaces "old"; otherwise the cell would end as "oldabc".
    box->selectAll();
    QTest::keyClicks(box, "abc");

    if (pressed == "cell")
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0, 2));
    else if (pressed == "toggle")
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(3, 2));
    else if (pressed == "caption")
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(1, 0));
    else
        QTest::mouseClick(other, Qt::LeftButton);
    // Runs the event loop for a moment, so that work queued by the press is done before the
    // checks.
    QTest::qWait(20);
    QCOMPARE(ed.GetText(0, 0), cell);
    QCOMPARE(got, reports);
    // Only a press on another text cell leaves an editor open, over that cell.
    QCOMPARE(ed.OpenEditor() != nullptr, pressed == "cell");
}

void ListViewEdTest::toggleSwitchesAndReportsOnce() {
    Grid g;
    g.ed.SetText(3, 0, "Да");
    QVERIFY(g.ed.Click(3, 0));
    QCOMPARE(g.ed.GetText(3, 0), QStringLiteral("нет"));
    QVERIFY(g.ed.Click(3, 0));
    // The index follows the order given to SetToggleRow: 0 is "нет", 1 is "Да".
    QCOMPARE(g.ed.GetChoiceIndex(3, 0), 1);
    QCOMPARE(g.reports, (QStringList{"3,0:нет", "3,0:Да"}));
}

void ListViewEdTest::choiceIsReportedOnce() {
    Grid g;
    g.ed.SetText(2, 1, "бар");
    QVERIFY(g.ed.Click(2, 1));
    auto* combo = qobject_cast<QComboBox*>(g.ed.OpenEditor());
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("бар"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it. The index changes and the signal fires, yet one report is expected.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QCOMPARE(g.ed.GetText(2, 1), QStringLiteral("МПа"));
    QCOMPARE(g.reports, QStringList{"2,1:МПа"});
    QVERIFY(!g.ed.OpenEditor());
}

// Real presses on a shown table: the list drops down, is closed with Esc,
// and the next press elsewhere reports nothing for the choice cell.
void ListViewEdTest::listClosedWithoutAChoiceWritesNothing() {
    QTableWidget table(4, 3);
    ws::TableCellEditor ed(&table, 4);
    ed.SetTextRow(0);
    ed.SetChoiceRow(2, {"кПа", "МПа", "бар"});
    QStringList got;
    ed.afterEdit = [&got](int row, const QString& text, int column) {
        got << QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(text);
    };
    ed.SetText(2, 0, "бар");
    table.resize(400, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto centre = [&table](int row, int column) {
        return table.visualRect(table.model()->index(row, column)).center();
    };
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centre(2, 1));
    auto* combo = qobject_cast<QComboBox*>(ed.OpenEditor());
    QVERIFY(combo);
    // The list may drop down after the click has returned. Esc goes to the list's view, which
    // takes the keys while it is open.
    QTRY_VERIFY(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QVERIFY(!combo->view()->isVisible());
    // The list hides at once, but the editor may close a little later, hence the wait.
    QTRY_VERIFY(!ed.OpenEditor());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centre(0, 2));
    QTest::qWait(20);
    QCOMPARE(ed.GetText(2, 0), QStringLiteral("бар"));
    QVERIFY(got.isEmpty());
}

void ListViewEdTest::typingIntoTheCurrentCellStartsAnEdit_data() {
    QTest::addColumn<int>("row");
    // Keys are sent through toLatin1, so only Latin-1 characters can be used in this column.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("reports");
    // The cell holds "7" beforehand, and typing replaces it: the result is "42", not "742".
    QTest::newRow("number cell") << 1 << "42"
                                 << "42" << QStringList{"1,0:42"};
    QTest::newRow("text cell") << 0 << "ab"
                               << "ab" << QStringList{"0,0:ab"};
    // The letter is refused before any editor opens, so the old "7" stays and nothing is reported.
    QTest::newRow("a letter opens no number cell") << 1 << "x"
                                                   << "7" << QStringList{};
}

// Real keys on a shown table: a cell made current by an edit that ended
// with Enter takes the next keys as a new value.
void ListViewEdTest::typingIntoTheCurrentCellStartsAnEdit() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    QFETCH(QStringList, reports);
    Grid g;
    g.ed.SetText(row, 0, "7");
    g.table.resize(400, 300);
    g.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.table));
    const QPoint centre = g.table.visualRect(g.table.model()->index(row, 1)).center();
    QTest::mouseClick(g.table.viewport(), Qt::LeftButton, {}, centre);
    QVERIFY(g.Box());
    // This edit only makes the cell current. Whatever it reports is cleared below, so the final
    // check sees the typed edit alone.
    QTest::keyClick(g.Box(), Qt::Key_Return);
    QVERIFY(!g.ed.OpenEditor());
    g.reports.clear();
    // The first key has to reach the table. For "42", the 4 opens the editor and the 2 then goes
    // to the box that has taken the focus.
    g.table.setFocus();
    // Each key where the keyboard's focus is, as typing does.
    for (QChar c : typed) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    if (g.ed.OpenEditor()) QTest::keyClick(g.Box(), Qt::Key_Return);
    QCOMPARE(g.ed.GetText(row, 0), cell);
    QCOMPARE(g.reports, reports);
}

void ListViewEdTest::captionColumnAndVetoOpenNothing() {
    Grid g;
    QVERIFY(!g.ed.Click(0, -1));
    // Returning true refuses the edit: column 1 of the two-state row does not switch, while column
    // 0 does and gives the single report.
    g.ed.beforeEdit = [](int, int column) { return column == 1; };
    QVERIFY(!g.ed.Click(3, 1));
    QVERIFY(g.ed.Click(3, 0));
    QCOMPARE(g.reports.size(), 1);
}

void ListViewEdTest::cellAccessOutsideTheTable() {
    Grid g;
    // 255 stands for a row outside the table and 254 for a column outside it. Editor column 2
    // would be table column 3, and the table ends at 2.
    QCOMPARE(g.ed.SetText(9, 0, "x"), 255);
    QCOMPARE(g.ed.SetText(0, 2, "x"), 254);
    QCOMPARE(g.ed.GetText(0, 5), QString());
    // The row has three choices, so index 7 gives -2 and the cell stays empty. Row 1 has no
    // choices at all and gives -1.
    QCOMPARE(g.ed.SetChoiceIndex(2, 0, 7), -2);
    QCOMPARE(g.ed.GetText(2, 0), QString());
    QCOMPARE(g.ed.SetChoiceIndex(1, 0, 0), -1);
    // SetText stores the text without the filter that typing goes through, so GetFloat has to
    // accept a comma as well as a point.
    g.ed.SetText(1, 0, "1,5");
    QCOMPARE(g.ed.GetFloat(1, 0), 1.5f);
    // Exponents are read: a limit shown as 1E5 is not a limit of 0.
    g.ed.SetText(1, 0, "1.5e3");
    QCOMPARE(g.ed.GetFloat(1, 0), 1500.0f);
    g.ed.SetText(1, 0, "1E5");
    QCOMPARE(g.ed.GetFloat(1, 0), 100000.0f);
    // An unfinished exponent makes the whole text unreadable: the result is 0, not the leading 1.
    g.ed.SetText(1, 0, "1e");
    QCOMPARE(g.ed.GetFloat(1, 0), 0.0f);
}

QTEST_MAIN(ListViewEdTest)
#include "table_cell_editor_test.moc"
