#include "view_frame.h"

#include <QLabel>
#include <QVBoxLayout>

#include "look.h"

namespace arm {

TViewFrame::TViewFrame(const ViewContext& context, const QString& objectName, QWidget* parent)
    : QFrame(parent), dev_(context.dev), setTask_(context.setTask), session_(context.session) {
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, look::Light());
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setVisible(false);
}

void TViewFrame::ShowView(bool show) {
    shown_ = show;
    // Views lie on top of each other; the one sent to the back is hidden so
    // that it neither paints nor takes the keyboard focus.
    setVisible(show);
    if (show) raise();
}

void TViewFrame::OnLibraryEvent(int, int, intptr_t) {}

int TViewFrame::StartTask(OrvelTask code, uint32_t* arg) const {
    return setTask_ ? setTask_(static_cast<uint32_t>(code), arg) : -1;
}

TCaptionedViewFrame::TCaptionedViewFrame(const ViewContext& context, const QString& objectName,
                                         const QString& caption, QWidget* parent)
    : TViewFrame(context, objectName, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(caption, this);
    title->setObjectName("lab_Caption");
    QFont f = title->font();
    f.setPointSize(16);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title, 0, Qt::AlignTop | Qt::AlignHCenter);
    layout->addStretch(1);
}

}  // namespace arm
