#include "button_panel.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "support_placeholders.h"

namespace arm {

TButtonPanel::TButtonPanel(const QString& objectName, const QString& caption, QWidget* parent)
    : QFrame(parent), caption_(new QLabel(caption, this)) {
    setObjectName(objectName);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    caption_->setObjectName(objectName + "_label");
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(caption_);
}

void TButtonPanel::SetColors(const QColor& background, const QColor& text) {
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    setPalette(p);
    QPalette lp = caption_->palette();
    lp.setColor(QPalette::WindowText, text);
    caption_->setPalette(lp);
}

void TButtonPanel::SetCaption(const QString& text) { caption_->setText(text); }

void TButtonPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    PanelPressEffect(this);
    emit mouseDown(this);
}

void TButtonPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
    // The handler of mouseDown may have hidden or moved the panel; only a
    // release over it is a click.
    PanelPressEffect(this);
    if (rect().contains(event->position().toPoint())) emit clicked(this);
}

}  // namespace arm
