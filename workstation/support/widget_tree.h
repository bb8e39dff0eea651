// Operations over a control and everything inside it.
#ifndef WS_SUPPORT_WIDGET_TREE_H
#define WS_SUPPORT_WIDGET_TREE_H

class QObject;
class QWidget;

namespace ws {

// Nothing when the control's own enabled flag already has that state (its
// children are then left as they are); otherwise sets it on the control and
// on every widget inside it.
void EnableTree(QWidget* control, bool enabled);

// The pressed / released look of a panel used as a button: a sunken panel
// is raised, any other one sunk. For a control inside a panel (its caption
// label) the panel is treated instead.
void PanelPressEffect(QWidget* control);

// Empties every edit box and deselects every combo box the component holds,
// depth first, then lets pending paint and timer events run at the end of
// each level so the emptied view is on screen before a long task starts
// (operator input is held back meanwhile, so no handler runs re-entrantly).
void ClearInputs(QObject* component);

}  // namespace ws

#endif
