#include "widget_tree.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace ws {

namespace {

bool IsPanel(const QWidget* w) {
    const auto* frame = qobject_cast<const QFrame*>(w);
    // Labels and scroll areas are frames in Qt, but not panels.
    return frame != nullptr && !frame->inherits("QLabel") &&
           !frame->inherits("QAbstractScrollArea") && !frame->inherits("QSplitter") &&
           !frame->inherits("QStackedWidget") && !frame->inherits("QToolBox");
}

void EnableAll(QWidget* w, bool enabled) {
    w->setEnabled(enabled);
    for (QObject* child : w->children()) {
        if (auto* cw = qobject_cast<QWidget*>(child); cw != nullptr && !cw->isWindow())
            EnableAll(cw, enabled);
    }
}

// Edits that are parts of other controls (a spin box's or an editable combo
// box's own line) are not inputs in their own right.
bool IsInnerEdit(const QLineEdit* edit) {
    const QObject* parent = edit->parent();
    return qobject_cast<const QAbstractSpinBox*>(parent) != nullptr ||
           qobject_cast<const QComboBox*>(parent) != nullptr;
}

}  // namespace

void EnableTree(QWidget* control, bool enabled) {
    if (control == nullptr) return;
    const bool ownFlag = !control->testAttribute(Qt::WA_Disabled);
    if (ownFlag == enabled) return;
    EnableAll(control, enabled);
}

void PanelPressEffect(QWidget* control) {
    if (control == nullptr) return;
    QWidget* panel = control;
    if (!IsPanel(panel)) {
        panel = control->parentWidget();
        if (panel == nullptr || !IsPanel(panel)) return;
    }
    auto* frame = static_cast<QFrame*>(panel);
    frame->setFrameShadow(frame->frameShadow() == QFrame::Sunken ? QFrame::Raised : QFrame::Sunken);
}

void ClearInputs(QObject* component) {
    if (component == nullptr || component->children().isEmpty()) return;
    // Processing events may delete objects of the tree; hold weak references.
    QList<QPointer<QObject>> children;
    for (QObject* child : component->children()) children << child;
    for (const QPointer<QObject>& child : children) {
        if (child.isNull()) continue;
        ClearInputs(child);
        if (child.isNull()) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(child); edit != nullptr && !IsInnerEdit(edit)) {
            edit->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
            combo->setCurrentIndex(-1);
        }
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace ws
