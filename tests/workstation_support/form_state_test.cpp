// Form-state persistence: what a view's controls hold goes into the INI
// file under the owner-derived section and comes back the same.
#include "support/form_state.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "support/ini_file.h"
#include "support/labeled_edit.h"
#include "support/radio_group.h"

namespace {

// Checks that the values held by a view's controls are written under a section made from their
// owners' names, and that loading puts them back. Form builds a widget tree with fixed object
// names; Fill and Scramble give its controls two different sets of values, so a load that does
// nothing shows up. A test saves the form or writes an IniFile by hand, calls SaveLoadComponent
// for a whole tree or SaveLoadControl for one control, then compares widgets, keys or signal
// counts. The section constants repeat the names that Form assigns, so both must change together.
const QString kParamSection = QStringLiteral("_FormMain_Frame_Mode_3_Param1_");
// The points frame lies inside the parameter view, so its own name is added to that view's
// section: "_FormMain_Frame_Mode_3_Param1_" plus "Frame_Points1_".
const QString kPointsSection = QStringLiteral("_FormMain_Frame_Mode_3_Param1_Frame_Points1_");
// The port menu hangs below a menu bar and the N_Settings menu, yet neither adds a part: the
// window's name is followed directly by the menu's.
const QString kPortsSection = QStringLiteral("_FormMain_COMselect_");

// The parent owns the new widget, so the returned pointer must not be deleted and is dead once the
// parent is gone. The object name matters as much as the type: it becomes the key in the INI file
// or, for an owner, a part of the section.
template <typename W>
W* Make(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A line edit with a class name of its own: not one of the stored kinds.
class SpecialEdit : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;
};

// The main window with the verification-parameters view and the port menu,
// shaped as the program builds them.
struct Form {
    // Root of the whole tree. Through Qt parenthood it owns what the raw pointers below refer to,
    // so they stay valid exactly as long as the Form does.
    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    QWidget* view;
    QLineEdit* edTemp;
    ws::LabeledEdit* labeled;
    QSpinBox* spin;
    QDoubleSpinBox* doubleSpin;
    QComboBox* combo;
    QListWidget* list;
    QSlider* slider;
    QCheckBox* check;
    QRadioButton* radioA;
    QRadioButton* radioB;
    QTabWidget* tabs;
    QTabWidget* pages;
    ws::RadioGroup* group;
    QPlainTextEdit* memo;
    QLineEdit* date;
    QLineEdit* insideSteps;
    SpecialEdit* special;
    QRadioButton* points[3];
    QMenu* portMenu;
    QAction* ports[3];
    QAction* toggleItem;

    // The names set here are the ones the tests spell out in their expected sections and keys.
    // Renaming a control, or moving it to another owner, changes where its value is stored.
    Form() {
        main->setObjectName(QStringLiteral("FormMain"));
        view = Make<QWidget>(main.get(), "Frame_Mode_3_Param1");  // an owner by its name
        auto* box = Make<QGroupBox>(view, "GroupBox1");           // layout only, not an owner
        edTemp = Make<QLineEdit>(box, "ed_Temp");
        labeled = Make<ws::LabeledEdit>(box, "amp_D1_SH_NUM");
        spin = Make<QSpinBox>(box, "edRelay_speed");
        // A spin box ends at 99 by default, so without the wider range the 250 set by Fill would
        // be clamped.
        spin->setRange(0, 1000);
        doubleSpin = Make<QDoubleSpinBox>(box, "ed_Factor");
        // With the default two decimals, the 0.125 set by Fill would be rounded and could not come
        // back unchanged.
        doubleSpin->setDecimals(3);
        combo = Make<QComboBox>(box, "cb_Class_Brask");
        // Four entries make indexes 0 to 3 valid. Tests start from 2 or 3, so a fall back to index
        // 0 is a visible change.
        combo->addItems(
            {QStringLiteral("A0"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        list = Make<QListWidget>(box, "lb_Methods");
        // Adding items selects none of them: the current row is still -1 until Fill or a load sets
        // it.
        list->addItems({QStringLiteral("МП 1"), QStringLiteral("МП 2"), QStringLiteral("МП 3")});
        slider = Make<QSlider>(box, "tb_Speed");
        slider->setRange(0, 100);
        check = Make<QCheckBox>(box, "cbRelay_1");
        radioA = Make<QRadioButton>(box, "RadioButton1");
        radioB = Make<QRadioButton>(box, "rb_IsPeriodic");
        // Radio buttons with the same parent exclude each other, so checking radioB in Fill also
        // clears this one. Starting with radioA checked gives both buttons a change to restore.
        radioA->setChecked(true);
        tabs = Make<QTabWidget>(view, "pc_Mode");
        pages = Make<QTabWidget>(view, "Pages");
        // Both tab widgets get the same three pages and differ in nothing but their names, so when
        // pc_Mode is stored and Pages is not, the name must be what decides.
        for (QTabWidget* t : {tabs, pages}) {
            for (int i = 0; i < 3; ++i) t->addTab(new QWidget, QString::number(i));
        }
        group = Make<ws::RadioGroup>(view, "rg_Digits");
        group->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        memo = Make<QPlainTextEdit>(view, "amp_CD_ADDRESS");
        date = Make<QLineEdit>(view, "amp_CD_DATE");
        // A plain container whose name puts it among the skipped ones. The edit inside has an
        // ordinary name, so the tests can tell that skipping a container also skips what it holds.
        auto* steps = Make<QWidget>(view, "lv_Steps");
        insideSteps = Make<QLineEdit>(steps, "ed_StepValue");
        // Named like a stored edit and placed directly in the view, so its class is the one thing
        // that keeps it out of the file.
        special = new SpecialEdit(view);
        special->setObjectName(QStringLiteral("ed_Special"));
        // A parent of their own makes the three points a separate exclusive set, independent of
        // radioA and radioB, and also gives them a separate section.
        auto* pointsFrame = Make<QWidget>(view, "Frame_Points1");
        for (int i = 0; i < 3; ++i) {
            // Names run from rb_1 for index 0 to rb_3 for index 2. The temporary string behind
            // qPrintable lives until the end of this statement, which is enough because Make
            // copies the name into the widget.
            points[i] =
                Make<QRadioButton>(pointsFrame, qPrintable(QStringLiteral("rb_%1").arg(i + 1)));
        }
        points[0]->setChecked(true);

        auto* bar = new QMenuBar(main.get());
        auto* settings = bar->addMenu(QStringLiteral("Настройки"));
        settings->setObjectName(QStringLiteral("N_Settings"));
        portMenu = new QMenu(QStringLiteral("Порт"), settings);
        portMenu->setObjectName(QStringLiteral("COMselect"));
        settings->addMenu(portMenu);
        // The group makes the port items exclude each other, like radio buttons. It is also the
        // parent of the actions, so the search for an owner has to pass through it to reach the
        // COMselect menu.
        auto* exclusive = new QActionGroup(portMenu);
        const char* names[3] = {"menuAll_item", "COM1", "COM3"};
        for (int i = 0; i < 3; ++i) {
            // An action created with a group as its parent joins that group by itself; no separate
            // call is needed.
            ports[i] = new QAction(QLatin1String(names[i]), exclusive);
            ports[i]->setObjectName(QLatin1String(names[i]));
            ports[i]->setCheckable(true);
            portMenu->addAction(ports[i]);
        }
        // Checkable like the ports, but its parent is the menu and it belongs to no group, so it
        // does not count as a radio item.
        toggleItem = new QAction(QStringLiteral("ПОДКЛЮЧИТЬ"), portMenu);
        toggleItem->setObjectName(QStringLiteral("menuExtTulm_isOn"));
        toggleItem->setCheckable(true);
        portMenu->addAction(toggleItem);
    }

    // Each value set here differs from the one Scramble sets and from the state after
    // construction, so neither a skipped save nor a skipped load can look like success.
    void Fill() {
        edTemp->setText(QStringLiteral("21.5"));
        labeled->setText(QStringLiteral("№ 1234"));
        spin->setValue(250);
        doubleSpin->setValue(0.125);
        combo->setCurrentIndex(2);
        list->setCurrentRow(1);
        slider->setValue(77);
        check->setChecked(true);
        radioB->setChecked(true);
        tabs->setCurrentIndex(2);
        group->setItemIndex(1);
        // The line break makes this memo take two keys, one for each line.
        memo->setPlainText(QStringLiteral("г. Москва,\nул. Ленина, д. 5"));
        points[2]->setChecked(true);
        ports[2]->setChecked(true);
        toggleItem->setChecked(true);
    }

    // A checked radio button cannot simply be unchecked in Qt, so the exclusive sets are changed
    // by checking another member. The toggle item ends up off although Fill switched it on before
    // the save; if a load turned it on again, it would have been stored.
    void Scramble() {
        edTemp->setText(QStringLiteral("x"));
        labeled->setText(QStringLiteral("y"));
        spin->setValue(1);
        doubleSpin->setValue(9);
        combo->setCurrentIndex(0);
        list->setCurrentRow(2);
        slider->setValue(3);
        check->setChecked(false);
        radioA->setChecked(true);
        tabs->setCurrentIndex(0);
        group->setItemIndex(2);
        memo->setPlainText(QStringLiteral("other"));
        points[0]->setChecked(true);
        ports[0]->setChecked(true);
        toggleItem->setChecked(false);
    }
};

// Sends the state through its written bytes and back, as a file would, but without the disk. A
// value that exists just in memory and is lost in writing would therefore be missed by the load.
ws::IniFile Reread(const ws::IniFile& ini) {
    ws::IniFile copy;
    copy.SetContent(ini.Content());
    return copy;
}

}  // namespace

// Each slot builds its own Form, so no widget state passes from one test to the next; the
// temporary directory is all they share.
class FormStateTest : public QObject {
    Q_OBJECT
  private slots:
    void sectionsFollowOwners();
    void controlsInsideToolkitContainersAreStored();
    void savedStateRestoresTheSameControls();
    void keysAreTheControlNames();
    void checkBoxStoredAsOneIsCheckedAndClicked();
    void radioButtonPasses();
    void comboWithoutKeyGetsIndexZeroAndHandler();
    void listIndexBelowZeroBecomesZero();
    void memoShrinkingLeavesOnlyItsLines();
    void emptyMemoClearsOnRestore();
    void memoWithoutKeysKeepsItsLines();
    void skippedNamesUntouchedBothWays();
    void portMenuItemsAreRadioItems();
    void damagedFileRestoresDefaults();

  private:
    // Slots that need a real file use different names in here, so they do not meet each other's
    // data. The directory is removed together with the test object.
    QTemporaryDir dir_;
};

// A section is made from the owners above a control and leaves out the control's own name. The
// view itself therefore gives "_FormMain_", while the window and an edit without a parent have
// nothing above them and give an empty string. GroupBox1 lies between ed_Temp and the view but
// adds no part.
void FormStateTest::sectionsFollowOwners() {
    Form f;
    QCOMPARE(ws::ComponentSection(f.edTemp), kParamSection);
    QCOMPARE(ws::ComponentSection(f.points[0]), kPointsSection);
    QCOMPARE(ws::ComponentSection(f.ports[0]), kPortsSection);
    QCOMPARE(ws::ComponentSection(f.view), QStringLiteral("_FormMain_"));
    QCOMPARE(ws::ComponentSection(f.main.get()), QString());
    QLineEdit orphan;
    QCOMPARE(ws::ComponentSection(&orphan), QString());
}

// Qt puts helper widgets of its own between a container and its content. They must neither stop
// the walk down to the real controls nor leave their names in sections or keys.
void FormStateTest::controlsInsideToolkitContainersAreStored() {
    Form f;
    // A control on a tab page sits under the tab widget's own page stack.
    auto* onPage = new QLineEdit(QStringLiteral("on page"), f.tabs->widget(1));
    onPage->setObjectName(QStringLiteral("ed_OnPage"));
    auto* scroll = Make<QScrollArea>(f.view, "sa_Devices");
    auto* content = new QWidget;
    auto* inScroll = Make<QLineEdit>(content, "ed_InScroll");
    inScroll->setText(QStringLiteral("in scroll"));
    // Until this call the content widget has no parent and is not part of the view; the scroll
    // area then takes ownership of it.
    scroll->setWidget(content);
    // The device grid's in-place editor belongs to its list view, which
    // belongs to the grid frame.
    auto* grid = Make<QWidget>(f.view, "Frame_ParamDevGrid1");
    auto* listView = Make<QTreeWidget>(grid, "ListView1");
    // The edit sits on the list's viewport, a Qt helper. The section expected below goes from
    // Frame_ParamDevGrid1 straight to ListView1, so the viewport adds no part.
    auto* cellEdit = Make<QLineEdit>(listView->viewport(), "ListView_Edit");
    cellEdit->setText(QStringLiteral("cell"));
    // A container marked as owner by the program.
    auto* marked = Make<QWidget>(f.view, "pn_Marked");
    // The mark has to be set before the save, since it is what gives this container a section
    // ending in "pn_Marked_".
    ws::MarkOwner(marked);
    auto* inMarked = Make<QCheckBox>(marked, "cb_InMarked");

    ws::IniFile ini;
    ws::SaveLoadComponent(ini, ws::kSaveState, f.view);
    QCOMPARE(ini.ReadString(kParamSection, QStringLiteral("ed_OnPage"), {}),
             QStringLiteral("on page"));
    QCOMPARE(ini.ReadString(kParamSection, QStringLiteral("ed_InScroll"), {}),
             QStringLiteral("in scroll"));
    QCOMPARE(ini.ReadString(
                 QStringLiteral("_FormMain_Frame_Mode_3_Param1_Frame_ParamDevGrid1_ListView1_"),
                 QStringLiteral("ListView_Edit"), {}),
             QStringLiteral("cell"));
    QVERIFY(ini.ValueExists(QStringLiteral("_FormMain_Frame_Mode_3_Param1_pn_Marked_"),
                            QStringLiteral("cb_InMarked")));
    QVERIFY(inMarked != nullptr);
    // Qt gives its inner widgets names starting with "qt_", for example the line edit inside a
    // spin box. Storing those would record the same value a second time under a name the program
    // does not control.
    for (const QString& section : ini.Sections()) {
        for (const QString& key : ini.Keys(section))
            QVERIFY2(!key.startsWith(QLatin1String("qt_")), qPrintable(key));
    }
    // The edits are emptied so that the text found afterwards can have come from the load alone.
    onPage->clear();
    inScroll->clear();
    ws::SaveLoadComponent(ini, ws::kLoadState, f.view);
    QCOMPARE(onPage->text(), QStringLiteral("on page"));
    QCOMPARE(inScroll->text(), QStringLiteral("in scroll"));
}

// Saves, changes the controls, and loads from a reread copy. The view and the port menu are
// separate branches under the window, so each needs its own call, but one IniFile can hold both
// because their sections differ.
void FormStateTest::savedStateRestoresTheSameControls() {
    Form f;
    f.Fill();
    ws::IniFile ini;
    ws::SaveLoadComponent(ini, ws::kSaveState, f.view);
    ws::SaveLoadComponent(ini, ws::kSaveState, f.portMenu);
    f.Scramble();
    ws::IniFile reread = Reread(ini);
    ws::SaveLoadComponent(reread, ws::kLoadState, f.view);
    ws::SaveLoadComponent(reread, ws::kLoadState, f.portMenu);

    QCOMPARE(f.edTemp->text(), QStringLiteral("21.5"));
    QCOMPARE(f.labeled->text(), QStringLiteral("№ 1234"));
    QCOMPARE(f.spin->value(), 250);
    QCOMPARE(f.doubleSpin->value(), 0.125);
    QCOMPARE(f.combo->currentIndex(), 2);
    QCOMPARE(f.list->currentRow(), 1);
    QCOMPARE(f.slider->value(), 77);
    QVERIFY(f.check->isChecked());
    QVERIFY(f.radioB->isChecked());
    QVERIFY(!f.radioA->isChecked());
    QCOMPARE(f.tabs->currentIndex(), 2);
    QCOMPARE(f.group->itemIndex(), 1);
    QCOMPARE(f.memo->toPlainText(), QStringLiteral("г. Москва,\nул. Ленина, д. 5"));
    QVERIFY(f.points[2]->isChecked());
    QVERIFY(!f.points[0]->isChecked());
    QVERIFY(f.ports[2]->isChecked());
    QVERIFY(!f.ports[0]->isChecked());
    // Not a radio item, so not stored: restoring must not switch it.
    QVERIFY(!f.toggleItem->isChecked());
}

// Compares the complete key list, so one key too many fails just like a missing one. The memo
// accounts for two of the keys, numbered from _str0; sorting both lists keeps the order of saving
// out of the comparison.
void FormStateTest::keysAreTheControlNames() {
    Form f;
    f.Fill();
    ws::IniFile ini;
    ws::SaveLoadComponent(ini, ws::kSaveState, f.view);
    QStringList keys = ini.Keys(kParamSection);
    keys.sort();
    QStringList expected = {QStringLiteral("amp_CD_ADDRESS_str0"),
                            QStringLiteral("amp_CD_ADDRESS_str1"),
                            QStringLiteral("amp_D1_SH_NUM"),
                            QStringLiteral("cbRelay_1"),
                            QStringLiteral("cb_Class_Brask"),
                            QStringLiteral("ed_Factor"),
                            QStringLiteral("ed_Temp"),
                            QStringLiteral("edRelay_speed"),
                            QStringLiteral("lb_Methods"),
                            QStringLiteral("pc_Mode"),
                            QStringLiteral("RadioButton1"),
                            QStringLiteral("rb_IsPeriodic"),
                            QStringLiteral("rg_Digits"),
                            QStringLiteral("tb_Speed")};
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(ini.ReadString(kParamSection, QStringLiteral("rb_IsPeriodic"), {}),
             QStringLiteral("1"));
    QCOMPARE(ini.ReadString(kParamSection, QStringLiteral("RadioButton1"), {}),
             QStringLiteral("0"));
    // No sorting here: the points are expected in the order in which Form created them.
    QCOMPARE(ini.Keys(kPointsSection),
             (QStringList{QStringLiteral("rb_1"), QStringLiteral("rb_2"), QStringLiteral("rb_3")}));
    // Containers that are not owners, such as GroupBox1, leave no section behind, not even an
    // empty one.
    QCOMPARE(ini.Sections(), (QStringList{kParamSection, kPointsSection}));
}

// Changing a box with setChecked does not emit clicked in Qt, so one recorded click means that the
// load acts like a user's click and the program's handler runs.
void FormStateTest::checkBoxStoredAsOneIsCheckedAndClicked() {
    Form f;
    QSignalSpy clicked(f.check, &QCheckBox::clicked);
    ws::IniFile ini;
    ini.WriteString(kParamSection, QStringLiteral("cbRelay_1"), QStringLiteral("1"));
    ws::SaveLoadControl(ini, ws::kLoadState, f.check, kParamSection);
    QVERIFY(f.check->isChecked());
    QCOMPARE(clicked.count(), 1);
    // First argument of the first emission: the handler is told the new state, which is checked.
    QCOMPARE(clicked.at(0).at(0).toBool(), true);
}

void FormStateTest::radioButtonPasses() {
    Form f;
    // The spies are attached before any load and after Form has checked radioA, so they count
    // nothing but what the loads cause.
    QSignalSpy clickedA(f.radioA, &QRadioButton::clicked);
    QSignalSpy clickedB(f.radioB, &QRadioButton::clicked);
    ws::IniFile ini;
    ini.WriteInteger(kParamSection, QStringLiteral("RadioButton1"), 0);
    ini.WriteInteger(kParamSection, QStringLiteral("rb_IsPeriodic"), 1);
    // RadioButton1 was checked: stored 0 unchecks it, its handler runs once
    // (first pass only).
    ws::SaveLoadControl(ini, ws::kLoadState, f.radioA, kParamSection);
    // Qt ignores a plain setChecked(false) on the checked button of an exclusive set, so the load
    // has to do more than that. Afterwards neither button is checked until radioB is loaded.
    QVERIFY(!f.radioA->isChecked());
    QCOMPARE(clickedA.count(), 1);
    // Stored 1: checked, handler in both passes.
    ws::SaveLoadControl(ini, ws::kLoadState, f.radioB, kParamSection);
    QVERIFY(f.radioB->isChecked());
    // Two clicks come from the one call above, so a handler connected to a radio button has to
    // bear being run twice.
    QCOMPARE(clickedB.count(), 2);
}

// A missing key does not leave a combo box as it was: from index 3 it goes to 0. Qt emits
// activated for a user's choice and not for setCurrentIndex, so the single signal shows that the
// load runs the handler even without a stored value.
void FormStateTest::comboWithoutKeyGetsIndexZeroAndHandler() {
    Form f;
    f.combo->setCurrentIndex(3);
    QSignalSpy activated(f.combo, &QComboBox::activated);
    ws::IniFile empty;
    ws::SaveLoadComponent(empty, ws::kLoadState, f.view);
    QCOMPARE(f.combo->currentIndex(), 0);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 0);
}

// Qt uses -1 for "no current row", and the load turns it into the first row. The new list is at -1
// already, so the 0 must have been set by the load.
void FormStateTest::listIndexBelowZeroBecomesZero() {
    Form f;
    ws::IniFile ini;
    ini.WriteInteger(kParamSection, QStringLiteral("lb_Methods"), -1);
    ws::SaveLoadControl(ini, ws::kLoadState, f.list, kParamSection);
    QCOMPARE(f.list->currentRow(), 0);
}

// Five lines are saved as _str0 to _str4, then two lines over them. If the second save left _str2
// to _str4 in place, the next load would bring back "3", "4" and "5" below the new text.
void FormStateTest::memoShrinkingLeavesOnlyItsLines() {
    const QString path = dir_.filePath(QStringLiteral("memo.aip"));
    Form f;
    f.memo->setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
    {
        ws::IniFile ini(path);
        ws::SaveLoadComponent(ini, ws::kSaveState, f.view);
        QVERIFY(ini.UpdateFile());
    }
    f.memo->setPlainText(QStringLiteral("first\nsecond"));
    {
        // Opening the same path reads the five old keys in, so this save has something to remove.
        ws::IniFile ini(path);
        ws::SaveLoadComponent(ini, ws::kSaveState, f.view);
        QVERIFY(ini.UpdateFile());
    }
    // A third object reads the result from disk and knows nothing of the earlier two.
    ws::IniFile ini(path);
    QStringList memoKeys = ini.Keys(kParamSection).filter(QStringLiteral("amp_CD_ADDRESS"));
    QCOMPARE(memoKeys, (QStringList{QStringLiteral("amp_CD_ADDRESS_str0"),
                                    QStringLiteral("amp_CD_ADDRESS_str1")}));
    f.memo->setPlainText(QStringLiteral("something else"));
    ws::SaveLoadComponent(ini, ws::kLoadState, f.view);
    QCOMPARE(f.memo->toPlainText(), QStringLiteral("first\nsecond"));
}

void FormStateTest::emptyMemoClearsOnRestore() {
    // An address cleared and saved must not come back as the text of
    // whatever project was shown before.
    Form f;
    ws::IniFile ini;
    f.memo->setPlainText(QStringLiteral("a\nb\nc"));
    ws::SaveLoadComponent(ini, ws::kSaveState, f.view);
    f.memo->clear();
    // Saves into the same object, which still holds the keys of the three-line text.
    ws::SaveLoadComponent(ini, ws::kSaveState, f.view);
    f.memo->setPlainText(QStringLiteral("previous project"));
    ws::SaveLoadComponent(ini, ws::kLoadState, f.view);
    QCOMPARE(f.memo->toPlainText(), QString());
    // One key has to remain. With none at all the load would take the memo as not stored and keep
    // the shown text, as memoWithoutKeysKeepsItsLines requires.
    QCOMPARE(ini.Keys(kParamSection).filter(QStringLiteral("amp_CD_ADDRESS")).size(), 1);
}

void FormStateTest::memoWithoutKeysKeepsItsLines() {
    Form f;
    f.memo->setPlainText(QStringLiteral("design text"));
    ws::IniFile ini;
    ini.WriteString(kParamSection, QStringLiteral("amp_CD_ADDRESS_str1"),
                    QStringLiteral("orphan line"));
    ws::SaveLoadControl(ini, ws::kLoadState, f.memo, kParamSection);
    QCOMPARE(f.memo->toPlainText(), QStringLiteral("design text"));
}

// Covers a skipped name, a skipped container with its content, a skipped tab widget and an unknown
// class, first while saving and then while loading.
void FormStateTest::skippedNamesUntouchedBothWays() {
    Form f;
    f.date->setText(QStringLiteral("16.12.2026"));
    f.insideSteps->setText(QStringLiteral("step"));
    f.special->setText(QStringLiteral("special"));
    f.pages->setCurrentIndex(1);
    ws::IniFile ini;
    ws::SaveLoadComponent(ini, ws::kSaveState, f.view);
    for (const QString& key :
         {QStringLiteral("amp_CD_DATE"), QStringLiteral("ed_StepValue"), QStringLiteral("Pages"),
          QStringLiteral("lv_Steps"), QStringLiteral("ed_Special")}) {
        QVERIFY2(!ini.ValueExists(kParamSection, key), qPrintable(key));
    }
    for (const QString& key : ini.Keys(kParamSection))
        QVERIFY2(!key.startsWith(QLatin1String("qt_")), qPrintable(key));
    // The save wrote none of these keys, so they are added by hand. Without them the load would
    // find nothing to apply, and unchanged controls would prove nothing.
    ini.WriteString(kParamSection, QStringLiteral("amp_CD_DATE"), QStringLiteral("01.01.2000"));
    ini.WriteString(kParamSection, QStringLiteral("ed_StepValue"), QStringLiteral("changed"));
    ini.WriteString(kParamSection, QStringLiteral("ed_Special"), QStringLiteral("changed"));
    ini.WriteInteger(kParamSection, QStringLiteral("Pages"), 2);
    ws::SaveLoadComponent(ini, ws::kLoadState, f.view);
    QCOMPARE(f.date->text(), QStringLiteral("16.12.2026"));
    QCOMPARE(f.insideSteps->text(), QStringLiteral("step"));
    QCOMPARE(f.special->text(), QStringLiteral("special"));
    QCOMPARE(f.pages->currentIndex(), 1);
}

// Port items are stored like radio buttons, under the action's object name with "1" or "0". Here
// they go through save, load and a load with no keys.
void FormStateTest::portMenuItemsAreRadioItems() {
    Form f;
    f.ports[0]->setChecked(true);
    ws::IniFile settings;
    ws::SaveLoadComponent(settings, ws::kSaveState, f.portMenu);
    QCOMPARE(settings.ReadString(kPortsSection, QStringLiteral("menuAll_item"), {}),
             QStringLiteral("1"));
    QCOMPARE(settings.ReadString(kPortsSection, QStringLiteral("COM3"), {}), QStringLiteral("0"));
    QVERIFY(!settings.ValueExists(kPortsSection, QStringLiteral("menuExtTulm_isOn")));

    // A settings file naming COM3: restoring checks it and runs its click
    // handler once, which is what reconnects the calibrator at start.
    ws::IniFile stored;
    stored.SetContent("[_FormMain_COMselect_]\r\nmenuAll_item=0\r\nCOM1=0\r\nCOM3=1\r\n");
    // At this point menuAll_item is still checked, so the load has to move the check mark as well
    // as run the handler of COM3.
    QSignalSpy all(f.ports[0], &QAction::triggered);
    QSignalSpy com3(f.ports[2], &QAction::triggered);
    ws::SaveLoadComponent(stored, ws::kLoadState, f.portMenu);
    QVERIFY(f.ports[2]->isChecked());
    QVERIFY(!f.ports[0]->isChecked());
    QCOMPARE(com3.count(), 1);
    // Losing the check mark runs no handler here, while a radio button in radioButtonPasses does
    // get one click when it is unchecked.
    QCOMPARE(all.count(), 0);

    // No port keys at all: nothing is checked, no handler runs.
    ws::IniFile none;
    // COM3 is still checked from the load above. Missing keys clear port items, unlike a spin box
    // or a line edit, which keep their value when nothing usable is stored.
    QSignalSpy com3Again(f.ports[2], &QAction::triggered);
    ws::SaveLoadComponent(none, ws::kLoadState, f.portMenu);
    for (QAction* a : f.ports) QVERIFY(!a->isChecked());
    QCOMPARE(com3Again.count(), 0);
}

void FormStateTest::damagedFileRestoresDefaults() {
    const QString path = dir_.filePath(QStringLiteral("garbage.aip"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes(8192, '\0');
        // A fixed seed gives the same garbage in each run, so a failure can be repeated.
        QRandomGenerator rng(7);
        for (char& c : bytes) c = static_cast<char>(rng.bounded(256));
        // A section that parses, with values that do not.
        bytes += "\r\n[" + kParamSection.toLatin1() +
                 "]\r\nedRelay_speed=fast\r\ncbRelay_1=\xFF\r\ncb_Class_Brask=2x\r\n";
        file.write(bytes);
    }
    Form f;
    // Values other than the initial ones make it possible to tell "kept the current value" from
    // "reset to the initial one".
    f.Fill();
    ws::IniFile ini(path);
    ws::SaveLoadComponent(ini, ws::kLoadState, f.view);
    ws::SaveLoadComponent(ini, ws::kLoadState, f.portMenu);
    QCOMPARE(f.spin->value(), 250);  // not a number: the current value stays
    QVERIFY(f.check->isChecked());
    // Fill had chosen index 2, so reading "2x" by its leading digit would leave 2 here. The 0
    // shows that the whole text has to be a number.
    QCOMPARE(f.combo->currentIndex(), 0);  // a combo box falls back to index 0
    QCOMPARE(f.edTemp->text(), QStringLiteral("21.5"));
}

// The tests create real widgets, so this main sets up a full QApplication. The moc file is
// included below because the Q_OBJECT classes are defined in this .cpp and not in a header.
QTEST_MAIN(FormStateTest)
#include "form_state_test.moc"
