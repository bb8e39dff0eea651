// Saving and restoring the input controls of a window part to an INI file,
// so that views need no code of their own for ordinary fields.
//
// Section of a control: the names of its owners from the outermost down to
// its direct owner, each followed by "_". Owners are, among a control's
// ancestors in the object tree:
//   - windows (top-level widgets and dialogs; a parentless window is itself
//     owned by the application object, whose name is empty, hence the
//     leading "_": "_FormMain_Frame_Mode_3_Param1_");
//   - views and nested frames embedded in a window: objects whose name
//     begins with "Frame_" ("Frame_Mode_3_Param1", "Frame_Points1"), and
//     any object marked with MarkOwner;
//   - item views (a list view owns its in-place editors:
//     "..._Frame_ParamDevGrid1_ListView1_");
//   - for a menu action, the menu it sits in ("_FormMain_COMselect_").
// Layout containers in between (group boxes, plain widgets, splitters, a
// menu bar) are not owners. A control without parent has the empty section.
//
// Key: the control's objectName. Handled classes, matched by exact class
// name (a subclass with a class name of its own is not handled):
//   QLineEdit, ws::LabeledEdit       text
//   QSpinBox / QDoubleSpinBox        value
//   QComboBox                        current index (missing key: 0), then
//                                    activated(index) is emitted
//   QListWidget                      current row (below 0 becomes 0)
//   QSlider                          value
//   QCheckBox                        0/1, then clicked(checked)
//   QRadioButton                     0/1 then clicked(checked); again as a
//                                    flag, and when set: checked, clicked
//   QTabWidget / QStackedWidget      current index, then currentChanged
//                                    (one named "Pages" is not stored)
//   ws::RadioGroup                   item index, then clicked(index)
//   QPlainTextEdit                   lines, keys <name>_str0, _str1, ...
//   QAction                          checked, for radio items only (an
//                                    action in a QActionGroup, or one with
//                                    the property "radioItem" set); when it
//                                    is checked after loading, triggered
//                                    (true) is emitted
// The property is set first, so the toolkit's own change signals
// (toggled, currentIndexChanged, ...) fire as usual when the value changes;
// the operator-action signal named above is then emitted exactly once, as if
// the operator had made the choice.
//
// Never stored nor restored, and neither is anything inside them:
// amp_CD_DATE, devicePage, lv_Steps, ed_Orvel_SN. Unnamed objects
// and the toolkit's own parts (names beginning with "qt_", such as a tab
// widget's page stack or a scroll area's viewport) are not stored
// themselves, but the controls inside them are.
#ifndef WS_SUPPORT_FORM_STATE_H
#define WS_SUPPORT_FORM_STATE_H

#include <QString>

class QObject;

namespace ws {

class IniFile;

// Direction of SaveLoadComponent / SaveLoadControl.
constexpr int kLoadState = 0;
constexpr int kSaveState = 1;

// Walks the component and everything inside it, children before their
// parent, in the children's order, and saves (direction 1) or restores
// (direction 0) every handled control. The caller opens the INI file and
// decides when to flush it.
void SaveLoadComponent(IniFile& ini, int direction, QObject* component);

// Saves or restores one control in the given section, by its class.
void SaveLoadControl(IniFile& ini, int direction, QObject* component, const QString& section);

// The section a control's state is stored in.
QString ComponentSection(const QObject* component);

// Makes an embedded view or frame an owner for the section names of the
// controls inside it.
void MarkOwner(QObject* object);
bool IsOwner(const QObject* object);

// True for the names that are never stored (nor anything they hold).
bool IsSkippedComponentName(const QString& name);

}  // namespace ws

#endif
