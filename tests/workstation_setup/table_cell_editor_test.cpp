// The in-place cell editor: what keys do in a cell, what writes a cell and
// what leaves it alone, and how often an edit is reported.
#include "support/table_cell_editor.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include "../workstation_support/type_text.h"

namespace {

// Row 0 text, row 1 number, row 2 choice, row 3 two-state; two columns.
struct Grid {
    QTableWidget table{4, 3};
    ws::TableCellEditor ed{&table, 4};
    QStringList reports;

    Grid() {
        ed.SetTextRow(0);
        ed.SetNumberRow(1);
        ed.SetChoiceRow(2, {"кПа", "МПа", "бар"});
        ed.SetToggleRow(3, "нет", "Да");
        ed.afterEdit = [this](int row, const QString& text, int column) {
            reports << QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(text);
        };
    }
    QLineEdit* Box() { return qobject_cast<QLineEdit*>(ed.OpenEditor()); }
};

}  // namespace

class ListViewEdTest : public QObject {
    Q_OBJECT
  private slots:
    void keys_data();
    void keys();
    void clickOnAnotherCellCommitsTheOpenOne();
    void toggleSwitchesAndReportsOnce();
    void choiceIsReportedOnce();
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
    QTest::newRow("minus toggles the sign") << 1 << "12"
                                            << "-"
                                            << "enter"
                                            << "-12" << 1;
    QTest::newRow("minus twice") << 1 << "12"
                                 << "--"
                                 << "enter"
                                 << "12" << 1;
    QTest::newRow("minus in an empty box") << 1 << ""
                                           << "-5"
                                           << "enter"
                                           << "-5" << 1;
    QTest::newRow("comma then point") << 1 << ""
                                      << ",."
                                      << "enter"
                                      << "." << 1;
    QTest::newRow("Russian decimal key, letters dropped") << 1 << "1"
                                                          << "x5б"
                                                          << "enter"
                                                          << "15." << 1;
    QTest::newRow("text takes anything") << 0 << ""
                                         << "P-20 б"
                                         << "enter"
                                         << "P-20 б" << 1;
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
    g.ed.SetText(row, 1, before);
    QVERIFY(g.ed.Click(row, 1));
    QLineEdit* box = g.Box();
    QVERIFY(box);
    QCOMPARE(box->text(), before);
    box->selectAll();
    box->end(false);
    TypeText(box, typed);
    if (end == "enter") {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (end == "esc") {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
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
    QVERIFY(g.ed.Click(0, 1));
    QCOMPARE(g.ed.GetText(0, 0), QStringLiteral("abc"));
    QCOMPARE(g.reports, QStringList{"0,0:abc"});
}

void ListViewEdTest::toggleSwitchesAndReportsOnce() {
    Grid g;
    g.ed.SetText(3, 0, "Да");
    QVERIFY(g.ed.Click(3, 0));
    QCOMPARE(g.ed.GetText(3, 0), QStringLiteral("нет"));
    QVERIFY(g.ed.Click(3, 0));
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
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QCOMPARE(g.ed.GetText(2, 1), QStringLiteral("МПа"));
    QCOMPARE(g.reports, QStringList{"2,1:МПа"});
    QVERIFY(!g.ed.OpenEditor());
}

void ListViewEdTest::captionColumnAndVetoOpenNothing() {
    Grid g;
    QVERIFY(!g.ed.Click(0, -1));
    g.ed.beforeEdit = [](int, int column) { return column == 1; };
    QVERIFY(!g.ed.Click(3, 1));
    QVERIFY(g.ed.Click(3, 0));
    QCOMPARE(g.reports.size(), 1);
}

void ListViewEdTest::cellAccessOutsideTheTable() {
    Grid g;
    QCOMPARE(g.ed.SetText(9, 0, "x"), 255);
    QCOMPARE(g.ed.SetText(0, 2, "x"), 254);
    QCOMPARE(g.ed.GetText(0, 5), QString());
    QCOMPARE(g.ed.SetChoiceIndex(2, 0, 7), -2);
    QCOMPARE(g.ed.GetText(2, 0), QString());
    QCOMPARE(g.ed.SetChoiceIndex(1, 0, 0), -1);
    g.ed.SetText(1, 0, "1,5");
    QCOMPARE(g.ed.GetFloat(1, 0), 1.5f);
    g.ed.SetText(1, 0, "1.5e3");
    QCOMPARE(g.ed.GetFloat(1, 0), 0.0f);
}

QTEST_MAIN(ListViewEdTest)
#include "table_cell_editor_test.moc"
