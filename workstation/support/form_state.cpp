/*
 * Walks a tree of Qt objects and copies the state of its input controls to or from an IniFile held
 * in memory. SaveLoadComponent recurses through the children first, then hands each object to
 * SaveLoadControl together with the section name that ComponentSection builds from the object's
 * ancestors. Control and section are tied only by object names, so renaming a control or one of
 * its owners leaves earlier saved values unread. On a restore many controls also have their
 * operator signal emitted by hand, so the window's handlers run during the walk and may change the
 * tree. Nothing here writes the file to disk.
 */
#include "form_state.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <array>

#include "ini_file.h"
#include "labeled_edit.h"
#include "radio_group.h"

namespace ws {

namespace {

// Dynamic property names: the first is set by MarkOwner and read by IsOwner, the second is only
// read here, by IsRadioItem.
constexpr const char* kOwnerProperty = "wsOwner";
constexpr const char* kRadioItemProperty = "radioItem";

// Compares the exact meta-object name, where qobject_cast would also accept subclasses. The
// static_casts in SaveLoadControl rely on this check having passed.
bool IsClass(const QObject* object, const char* className) {
    return qstrcmp(object->metaObject()->className(), className) == 0;
}

// The menu an action sits in, whether its parent is the menu itself or an
// action group inside the menu.
const QObject* MenuOfAction(const QObject* component) {
    if (qobject_cast<const QAction*>(component) == nullptr) return nullptr;
    // Only action groups may lie between the action and its menu; any other parent ends the search
    // with null. In a submenu the nearest menu is the one returned.
    for (const QObject* p = component->parent(); p != nullptr; p = p->parent()) {
        if (qobject_cast<const QMenu*>(p) != nullptr) return p;
        if (qobject_cast<const QActionGroup*>(p) == nullptr) return nullptr;
    }
    return nullptr;
}

// A QMenu is itself a top-level widget of type Qt::Popup. Without that exclusion every menu among
// the ancestors would count as a window and add its name to the section.
bool IsWindowOwner(const QObject* object) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget != nullptr && widget->isWindow() && widget->windowType() != Qt::Popup;
}

// The lines of a memo: an empty memo has none.
QStringList MemoLines(const QPlainTextEdit* memo) {
    const QString text = memo->toPlainText();
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

// Line numbers start at 0: the third line of a memo "notes" goes under "notes_str2".
QString MemoKey(const QString& name, int line) {
    return name + QStringLiteral("_str") + QString::number(line);
}

// Removes the keys of a memo's lines from index `from` on, left by an
// earlier, longer save.
void DeleteMemoKeysFrom(IniFile& ini, const QString& section, const QString& name, int from) {
    const QString prefix = name + QStringLiteral("_str");
    // Keys returns a separate list, so deleting inside the loop does not disturb it. The prefix is
    // matched without regard to case because IniFile finds keys that way too.
    for (const QString& key : ini.Keys(section)) {
        if (!key.startsWith(prefix, Qt::CaseInsensitive)) continue;
        bool ok = false;
        const QString digits = key.mid(prefix.size());
        const int index = digits.toInt(&ok, 10);
        // Only suffixes that are plain numbers belong to the memo. toInt would accept "+3" as 3,
        // but MemoKey writes no sign, so signed suffixes are left alone.
        if (ok && index >= from && !digits.startsWith(QLatin1Char('+')) &&
            !digits.startsWith(QLatin1Char('-'))) {
            ini.DeleteKey(section, key);
        }
    }
}

// Stores one key per line because IniFile::WriteString turns line breaks into spaces, which would
// run a memo kept under a single key together.
void SaveLoadMemo(IniFile& ini, int direction, QPlainTextEdit* memo, const QString& section,
                  const QString& name) {
    if (direction == kSaveState) {
        QStringList lines = MemoLines(memo);
        // An empty memo is stored as one empty line: without any line key a
        // later load would keep whatever the memo shows at that moment (for
        // instance the previous project's text).
        if (lines.isEmpty()) lines << QString();
        for (int i = 0; i < lines.size(); ++i) ini.WriteString(section, MemoKey(name, i), lines[i]);
        // Loading reads on until an index is missing. If five lines were saved before and two now,
        // _str2 to _str4 must go, or the next load would append them to the new text.
        DeleteMemoKeysFrom(ini, section, name, static_cast<int>(lines.size()));
        return;
    }
    // Without a first line key nothing was saved for this memo, and its present text stays.
    if (!ini.ValueExists(section, MemoKey(name, 0))) return;
    QStringList lines;
    for (int i = 0; ini.ValueExists(section, MemoKey(name, i)); ++i) {
        lines << ini.ReadString(section, MemoKey(name, i), QString());
    }
    memo->setPlainText(lines.join(QLatin1Char('\n')));
}

// An auto-exclusive radio button refuses to be unchecked directly.
void SetRadioChecked(QRadioButton* button, bool checked) {
    // Checking a button, or unchecking one that is already off, needs no detour. Only switching
    // off a checked button has to suspend the exclusivity, which is then put back as it was.
    if (checked || !button->isChecked()) {
        button->setChecked(checked);
        return;
    }
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

bool IsRadioItem(const QAction* action) {
    return action->actionGroup() != nullptr || action->property(kRadioItemProperty).toBool();
}

// Checks directly, so that an exclusive group can drop its former choice itself. Only unchecking
// the checked action of an exclusive group suspends the group's policy, and the old policy is
// restored afterwards.
void SetActionChecked(QAction* action, bool checked) {
    QActionGroup* group = action->actionGroup();
    if (checked || group == nullptr || !action->isChecked() ||
        group->exclusionPolicy() == QActionGroup::ExclusionPolicy::None) {
        action->setChecked(checked);
        return;
    }
    const auto policy = group->exclusionPolicy();
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    action->setChecked(false);
    group->setExclusionPolicy(policy);
}

// The caller must pass a QTabWidget or a QStackedWidget: whatever is not a tab widget is used as a
// stack without a null check.
void SaveLoadPageIndex(IniFile& ini, int direction, QWidget* pages, const QString& section,
                       const QString& name) {
    auto* tabs = qobject_cast<QTabWidget*>(pages);
    auto* stack = qobject_cast<QStackedWidget*>(pages);
    const int current = tabs != nullptr ? tabs->currentIndex() : stack->currentIndex();
    if (direction == kSaveState) {
        ini.WriteInteger(section, name, current);
        return;
    }
    const int index = ini.ReadInteger(section, name, current);
    if (tabs != nullptr) {
        tabs->setCurrentIndex(index);
        // Emitted by hand because setCurrentIndex sends nothing when the stored page is already
        // showing. The index is read back from the widget, so handlers get the page really shown,
        // even if the stored number was out of range.
        emit tabs->currentChanged(tabs->currentIndex());
    } else {
        stack->setCurrentIndex(index);
        emit stack->currentChanged(stack->currentIndex());
    }
}

}  // namespace

void MarkOwner(QObject* object) {
    if (object != nullptr) object->setProperty(kOwnerProperty, true);
}

// The "Frame_" prefix is compared with case. Null is not an owner.
bool IsOwner(const QObject* object) {
    if (object == nullptr) return false;
    return object->property(kOwnerProperty).toBool() || IsWindowOwner(object) ||
           object->objectName().startsWith(QLatin1String("Frame_")) ||
           qobject_cast<const QAbstractItemView*>(object) != nullptr;
}

bool IsSkippedComponentName(const QString& name) {
    static const std::array<QString, 4> skipped = {
        QStringLiteral("amp_CD_DATE"), QStringLiteral("Frame_Mode_2_1_HART1"),
        QStringLiteral("lv_Steps"), QStringLiteral("ed_Orvel_SN")};
    for (const QString& s : skipped) {
        if (name == s) return true;
    }
    return false;
}

// Climbs from the direct parent and prepends each owner, so the outermost name ends up first. For
// an edit in a group box inside "Frame_X" inside the window "FormMain", the group box adds
// nothing, "Frame_X_" comes first, then "FormMain_" before it, and finally the leading "_", giving
// "_FormMain_Frame_X_".
QString ComponentSection(const QObject* component) {
    if (component == nullptr || component->parent() == nullptr) return QString();
    const QObject* menu = MenuOfAction(component);
    QString section;
    const QObject* outermost = component;
    for (const QObject* p = component->parent(); p != nullptr; p = p->parent()) {
        // The root of the tree is always named, even when it is no owner by IsOwner's rules. The
        // component itself is never part of its own section.
        if (p == menu || IsOwner(p) || p->parent() == nullptr) {
            section.prepend(p->objectName() + QLatin1Char('_'));
        }
        outermost = p;
    }
    // A top-level window belongs to the application object, whose name is
    // empty.
    if (IsWindowOwner(outermost)) section.prepend(QLatin1Char('_'));
    return section;
}

// Any direction other than kSaveState loads. Most controls pass their present value as the
// default, so a missing or unreadable entry leaves them unchanged. The tests are separate ifs
// rather than an else chain, which is what lets a radio button be handled twice.
void SaveLoadControl(IniFile& ini, int direction, QObject* component, const QString& section) {
    if (component == nullptr) return;
    const QString name = component->objectName();
    // Unnamed objects and the toolkit's own parts (a spin box's edit line,
    // a tab widget's page stack) are not controls of the window.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) return;
    const bool save = direction == kSaveState;

    if (IsClass(component, "QLineEdit")) {
        auto* edit = static_cast<QLineEdit*>(component);
        if (save) {
            ini.WriteString(section, name, edit->text());
        } else {
            edit->setText(ini.ReadString(section, name, edit->text()));
        }
    }
    if (IsClass(component, "ws::LabeledEdit")) {
        auto* edit = static_cast<LabeledEdit*>(component);
        if (save) {
            ini.WriteString(section, name, edit->text());
        } else {
            edit->setText(ini.ReadString(section, name, edit->text()));
        }
    }
    if (IsClass(component, "QSpinBox")) {
        auto* spin = static_cast<QSpinBox*>(component);
        if (save) {
            ini.WriteInteger(section, name, spin->value());
        } else {
            // The spin box clamps a stored number to its own range.
            spin->setValue(ini.ReadInteger(section, name, spin->value()));
        }
    }
    if (IsClass(component, "QDoubleSpinBox")) {
        auto* spin = static_cast<QDoubleSpinBox*>(component);
        if (save) {
            ini.WriteDouble(section, name, spin->value());
        } else {
            spin->setValue(ini.ReadFloat(section, name, spin->value()));
        }
    }
    if (IsClass(component, "QComboBox")) {
        auto* combo = static_cast<QComboBox*>(component);
        if (save) {
            ini.WriteInteger(section, name, combo->currentIndex());
        } else {
            // The default is 0, not the current index, so a missing key selects the first item.
            // setCurrentIndex does not send activated, which Qt keeps for choices by the user,
            // hence the explicit emit.
            combo->setCurrentIndex(ini.ReadInteger(section, name, 0));
            emit combo->activated(combo->currentIndex());
        }
    }
    if (IsClass(component, "QListWidget")) {
        auto* list = static_cast<QListWidget*>(component);
        if (save) {
            ini.WriteInteger(section, name, list->currentRow());
        } else {
            const int row = ini.ReadInteger(section, name, list->currentRow());
            // A list without a current row is saved as -1 and comes back with its first row
            // selected.
            list->setCurrentRow(row < 0 ? 0 : row);
        }
    }
    if (IsClass(component, "QSlider")) {
        auto* slider = static_cast<QSlider*>(component);
        if (save) {
            ini.WriteInteger(section, name, slider->value());
        } else {
            slider->setValue(ini.ReadInteger(section, name, slider->value()));
        }
    }
    if (IsClass(component, "QCheckBox")) {
        auto* box = static_cast<QCheckBox*>(component);
        if (save) {
            ini.WriteInteger(section, name, box->isChecked() ? 1 : 0);
        } else {
            box->setChecked(ini.ReadInteger(section, name, box->isChecked() ? 1 : 0) != 0);
            // setChecked sends toggled at most, never clicked, so handlers of clicked depend on
            // this emit. It comes even if the state did not change.
            emit box->clicked(box->isChecked());
        }
    }
    if (IsClass(component, "QRadioButton")) {
        auto* radio = static_cast<QRadioButton*>(component);
        if (save) {
            ini.WriteInteger(section, name, radio->isChecked() ? 1 : 0);
        } else {
            SetRadioChecked(radio, ini.ReadInteger(section, name, radio->isChecked() ? 1 : 0) != 0);
            emit radio->clicked(radio->isChecked());
        }
    }
    if ((IsClass(component, "QTabWidget") || IsClass(component, "QStackedWidget")) &&
        name != QLatin1String("Pages")) {
        SaveLoadPageIndex(ini, direction, static_cast<QWidget*>(component), section, name);
    }
    if (IsClass(component, "ws::RadioGroup")) {
        auto* group = static_cast<RadioGroup*>(component);
        if (save) {
            ini.WriteInteger(section, name, group->itemIndex());
        } else {
            group->setItemIndex(ini.ReadInteger(section, name, group->itemIndex()));
            emit group->clicked(group->itemIndex());
        }
    }
    // Second pass over a radio button: the same key read as a flag; a
    // button stored as checked is checked once more and its click emitted
    // again, so handlers of radio buttons see that click twice on restore.
    if (IsClass(component, "QRadioButton")) {
        auto* radio = static_cast<QRadioButton*>(component);
        if (save) {
            // Writes the same "1" or "0" under the same key as the first pass, so the stored value
            // does not change.
            ini.WriteBool(section, name, radio->isChecked());
        } else if (ini.ReadBool(section, name, radio->isChecked())) {
            radio->setChecked(true);
            emit radio->clicked(true);
        }
    }
    if (IsClass(component, "QPlainTextEdit")) {
        SaveLoadMemo(ini, direction, static_cast<QPlainTextEdit*>(component), section, name);
    }
    if (IsClass(component, "QAction")) {
        auto* action = static_cast<QAction*>(component);
        if (IsRadioItem(action)) {
            if (save) {
                ini.WriteBool(section, name, action->isChecked());
            } else {
                // A missing key reads as unchecked here, whatever the action shows now. triggered
                // follows only for an action that ends up checked, so the commands of the
                // unselected items do not run.
                SetActionChecked(action, ini.ReadBool(section, name, false));
                if (action->isChecked()) emit action->triggered(true);
            }
        }
    }
}

// A skipped name returns before the descent, which keeps its whole subtree out as well.
// SaveLoadControl does not test for these names itself.
void SaveLoadComponent(IniFile& ini, int direction, QObject* component) {
    if (component == nullptr || IsSkippedComponentName(component->objectName())) return;
    // A restore may run handlers that rebuild parts of the tree; children
    // deleted meanwhile are passed over.
    QList<QPointer<QObject>> children;
    // Copied first because handlers may alter the live child list during the loop. Children added
    // meanwhile are not visited.
    for (QObject* child : component->children()) children << child;
    for (const QPointer<QObject>& child : children) {
        if (!child.isNull()) SaveLoadComponent(ini, direction, child);
    }
    // Runs after the children, so when a tab widget's page signal is emitted, the controls on its
    // pages already hold their restored values.
    SaveLoadControl(ini, direction, component, ComponentSection(component));
}

}  // namespace ws
