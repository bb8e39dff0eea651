#include "view_base.h"

#include "look.h"

namespace arm {

ViewBase::ViewBase(const ViewContext& context, const QString& objectName, QWidget* parent)
    : QFrame(parent), dev_(context.dev), setTask_(context.setTask), session_(context.session) {
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, look::Light());
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setVisible(false);
}

void ViewBase::ShowView(bool show) {
    shown_ = show;
    // Views lie on top of each other; the one sent to the back is hidden so
    // that it neither paints nor takes the keyboard focus.
    setVisible(show);
    if (show) raise();
}

void ViewBase::OnLibraryEvent(int, int, intptr_t) {}

int ViewBase::StartTask(OrvelTask code, uint32_t* arg) const {
    return setTask_ ? setTask_(static_cast<uint32_t>(code), arg) : -1;
}

}  // namespace arm
