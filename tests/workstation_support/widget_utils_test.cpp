// Operations over widget trees, number entry in edits and button panels.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "support/button_panel.h"
#include "support/control_numbers.h"
#include "support/labeled_edit.h"
#include "support/number_keys.h"
#include "support/widget_tree.h"
#include "type_text.h"

// Exercises the ws widget helpers on small widget trees built inside each test, so the tests share
// no state and can run in any order. Qt Test runs each private slot as a test, except those ending
// in _data, which supply the rows for the slot of the same name and run before it. Input goes in
// as simulated key and mouse events; results are read back from widget properties, signal spies or
// pixels of a grabbed picture.
class WidgetUtilsTest : public QObject {
    Q_OBJECT
  private slots:
    void enableTreeLeavesChildrenWhenStateUnchanged();
    void enableTreeSetsEveryChild();
    void panelPressEffectToggles();
    void clearInputsEmptiesEditsAndCombos();
    void controlToFloatReadsTextControls();
    void numberFilterOnTypedKeys_data();
    void numberFilterOnTypedKeys();
    void buttonPanelPressAndRelease();
    void disabledButtonPanelLooksDisabled();
    void disabledCaptionIsSilverWhateverTheColours_data();
    void disabledCaptionIsSilverWhateverTheColours();
};

void WidgetUtilsTest::enableTreeLeavesChildrenWhenStateUnchanged() {
    QFrame panel;
    auto* child = new QLineEdit(&panel);
    // The panel is enabled from the start, so asking for true changes nothing at the root and the
    // walk must not reach this child.
    child->setEnabled(false);
    ws::EnableTree(&panel, true);
    QVERIFY(!child->isEnabled());
}

void WidgetUtilsTest::enableTreeSetsEveryChild() {
    QFrame panel;
    auto* inner = new QFrame(&panel);
    auto* deep = new QLineEdit(inner);
    auto* off = new QLabel(&panel);
    // Qt remembers an explicit disable: setEnabled(true) on the parent alone would leave this
    // label disabled. It therefore tells a walk over every child from a call on the root only.
    off->setEnabled(false);
    ws::EnableTree(&panel, false);
    QVERIFY(!panel.isEnabled());
    QVERIFY(inner->testAttribute(Qt::WA_Disabled));
    QVERIFY(deep->testAttribute(Qt::WA_Disabled));
    ws::EnableTree(&panel, true);
    // Every control inside is enabled again, also the one that was disabled
    // on its own before.
    QVERIFY(deep->isEnabled());
    QVERIFY(off->isEnabled());
    QVERIFY(inner->isEnabled());
    // A null root must be accepted; returning without a crash is the whole check.
    ws::EnableTree(nullptr, true);
}

void WidgetUtilsTest::panelPressEffectToggles() {
    QFrame panel;
    // The effect is a toggle, so the starting shadow matters: Raised becomes Sunken on the first
    // call and Raised again on the second.
    panel.setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* caption = new QLabel(QStringLiteral("Старт"), &panel);
    ws::PanelPressEffect(&panel);
    QCOMPARE(panel.frameShadow(), QFrame::Sunken);
    // The caption label stands for its panel.
    ws::PanelPressEffect(caption);
    QCOMPARE(panel.frameShadow(), QFrame::Raised);
    // The label keeps its default Plain shadow, which shows that the effect went to the parent and
    // not to the widget passed in.
    QCOMPARE(caption->frameShadow(), QFrame::Plain);
    QLabel loose;
    ws::PanelPressEffect(&loose);  // no panel: nothing happens
    QCOMPARE(loose.frameShadow(), QFrame::Plain);
}

void WidgetUtilsTest::clearInputsEmptiesEditsAndCombos() {
    QWidget view;
    // The edit and the combo sit one level down, so clearing only the direct children of the view
    // would miss them.
    auto* group = new QFrame(&view);
    auto* edit = new QLineEdit(QStringLiteral("12.5"), group);
    auto* labeled = new ws::LabeledEdit(QStringLiteral("Предел"), &view);
    labeled->setText(QStringLiteral("7"));
    auto* combo = new QComboBox(group);
    combo->addItems({QStringLiteral("кПа"), QStringLiteral("МПа")});
    combo->setCurrentIndex(1);
    auto* spin = new QSpinBox(&view);
    spin->setValue(5);
    auto* label = new QLabel(QStringLiteral("не ввод"), &view);
    ws::ClearInputs(&view);
    QCOMPARE(edit->text(), QString());
    QCOMPARE(labeled->text(), QString());
    // -1 means no selection at all; index 0 would still show the first unit.
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(spin->value(), 5);  // its own edit line is not an input
    QCOMPARE(label->text(), QStringLiteral("не ввод"));
}

void WidgetUtilsTest::controlToFloatReadsTextControls() {
    QLineEdit edit(QStringLiteral("1.25"));
    // Exponent notation must be understood: -3e2 is -3 * 100 = -300.
    QLabel label(QStringLiteral("-3e2"));
    ws::LabeledEdit labeled;
    labeled.setText(QStringLiteral("4"));
    QSpinBox spin;
    QCOMPARE(ws::ControlToFloat(&edit), 1.25f);
    QCOMPARE(ws::ControlToFloat(&label), -300.0f);
    QCOMPARE(ws::ControlToFloat(&labeled), 4.0f);
    QCOMPARE(ws::ControlToFloat(&spin), 0.0f);
    // A null control reads as 0 in both functions instead of being dereferenced.
    QCOMPARE(ws::ControlToFloat(nullptr), 0.0f);
    QCOMPARE(ws::EditToFloat(nullptr), 0.0f);
}

void WidgetUtilsTest::numberFilterOnTypedKeys_data() {
    // Column names and types must match the QFETCH calls in the test, or the fetch fails at run
    // time.
    QTest::addColumn<bool>("signToggle");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("comma becomes point") << false << "1,5"
                                         << "1.5";
    QTest::newRow("letters dropped") << false << "1x2q"
                                     << "12";
    // On a Russian keyboard ю shares a key with the point and у with e, so 2ю5у3 gives 2.5e3
    // without switching the layout.
    QTest::newRow("Russian layout keys") << false << "2ю5у3"
                                         << "2.5e3";
    // A minus typed after the digit does not land at the cursor; it puts the sign in front of the
    // number.
    QTest::newRow("sign toggles") << true << "5-"
                                  << "-5";
    QTest::newRow("sign toggles back") << true << "5--"
                                       << "5";
    // The comma would become a second point, so it is dropped, while the 3 after it is still
    // accepted.
    QTest::newRow("one point only") << true << "1.2,3"
                                    << "1.23";
}

void WidgetUtilsTest::numberFilterOnTypedKeys() {
    QFETCH(bool, signToggle);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit edit;
    ws::InstallNumberKeyFilter(&edit,
                               signToggle ? ws::NumberEntry::SignToggle : ws::NumberEntry::Filter);
    edit.show();
    TypeText(&edit, typed);
    QCOMPARE(edit.text(), shown);
    // Enter and editing keys are left to the edit.
    QSignalSpy returned(&edit, &QLineEdit::returnPressed);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);
    // Backspace removes the last character only if the cursor is at the end, so a sign toggle must
    // leave it there: -5 becomes "-".
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), shown.chopped(1));
}

void WidgetUtilsTest::buttonPanelPressAndRelease() {
    ws::ButtonPanel panel(QStringLiteral("Применить"));
    panel.resize(100, 30);
    panel.show();
    QSignalSpy pressed(&panel, &ws::ButtonPanel::pressed);
    QSignalSpy clicked(&panel, &ws::ButtonPanel::clicked);
    // Press and release are sent separately so that the sunken state between them can be checked;
    // pressed belongs to the first, clicked to the second.
    QTest::mousePress(&panel, Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(panel.frameShadow(), QFrame::Sunken);
    QTest::mouseRelease(&panel, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(panel.frameShadow(), QFrame::Raised);
    // A click on the caption is a click on the panel.
    QTest::mouseClick(panel.captionLabel(), Qt::LeftButton);
    // The spy keeps counting from the first click, hence 2.
    QCOMPARE(clicked.count(), 2);
}

// Controls that wait for a calibrator are disabled; the operator must see
// that, not only find that a press does nothing.
void WidgetUtilsTest::disabledButtonPanelLooksDisabled() {
    // Each call builds a fresh panel, so the pictures can differ only through the enabled flag.
    const auto picture = [](bool enabled) {
        ws::ButtonPanel panel(QStringLiteral("+ 0.100"));
        panel.setColors(ws::kButtonColor, Qt::white);
        panel.resize(100, 30);
        panel.setEnabled(enabled);
        return panel.grab().toImage();
    };
    const QImage enabled = picture(true);
    // Two enabled panels must render identically first; otherwise the difference checked next
    // could be mere rendering variation.
    QCOMPARE(picture(true), enabled);
    QVERIFY(picture(false) != enabled);
    // Still the panel's own colour around the caption.
    QCOMPARE(picture(false).pixelColor(5, 15), enabled.pixelColor(5, 15));
}

void WidgetUtilsTest::disabledCaptionIsSilverWhateverTheColours_data() {
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // In every row the text, the background and the disabled colour must differ from one another.
    // The test looks for exact colours in the caption's rectangle, and a background equal to one
    // of the others would be taken for text.
    QTest::newRow("dark, white") << ws::kButtonColor << QColor(Qt::white);
    QTest::newRow("red, white") << QColor(176, 0, 0) << QColor(Qt::white);
    QTest::newRow("lime, black") << QColor(0, 255, 0) << QColor(Qt::black);
    QTest::newRow("dark, lime") << ws::kButtonColor << QColor(0, 255, 0);
}

// Painted, not only set: the caption's pixels are the disabled colour, and
// the caption comes back in its own colour when the panel is enabled again.
void WidgetUtilsTest::disabledCaptionIsSilverWhateverTheColours() {
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    // Full blocks give solid areas of the exact text colour, where thin letters could leave only
    // blended, antialiased pixels.
    ws::ButtonPanel panel(QStringLiteral("████"));
    panel.setColors(background, text);
    panel.resize(100, 30);
    const auto captionColours = [&panel] {
        QSet<QRgb> colours;
        const QImage picture = panel.grab().toImage();
        // Read after grab(), which lays out a panel that was never shown, so the rectangle is the
        // one just painted.
        const QRect caption = panel.captionLabel()->geometry();
        // QRect's bottom() and right() are the last pixels inside the rectangle, hence <=.
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                colours.insert(picture.pixel(x, y));
        return colours;
    };
    panel.setEnabled(false);
    // Presence and absence are both checked, since a caption painted partly in each colour would
    // pass either check alone.
    QVERIFY(captionColours().contains(ws::kDisabledCaptionColor.rgb()));
    QVERIFY(!captionColours().contains(text.rgb()));
    panel.setEnabled(true);
    QVERIFY(captionColours().contains(text.rgb()));
    QVERIFY(!captionColours().contains(ws::kDisabledCaptionColor.rgb()));
}

// Creates the QApplication that widgets need before any test runs. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WidgetUtilsTest)
#include "widget_utils_test.moc"
