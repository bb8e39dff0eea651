/*
 * Makes a framed label behave as a button, turning left-button events into pressed and clicked.
 * down_ ties a release to the press that began on the panel, while press() emits both signals
 * without touching it.
 */
#include "button_panel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "widget_tree.h"

namespace ws {

ButtonPanel::ButtonPanel(const QString& caption, QWidget* parent)
    : QFrame(parent), label_(new QLabel(caption, this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    // Without this a child frame would not paint its Window colour.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    // Clicks on the caption are clicks on the panel.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label_);
    setColors(kButtonColor, Qt::white);
}

QString ButtonPanel::caption() const {
    return label_->text();
}

void ButtonPanel::setCaption(const QString& caption) {
    label_->setText(caption);
}

void ButtonPanel::setColors(const QColor& background, const QColor& text) {
    QPalette p = palette();
    // Setting a role without a group changes all colour groups, so the disabled caption colour
    // must be set last.
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    // A panel that cannot be pressed must not look like one that can.
    p.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledCaptionColor);
    setPalette(p);
    label_->setPalette(p);
}

void ButtonPanel::press() {
    if (!isEnabled()) return;
    emit pressed();
    emit clicked();
}

void ButtonPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    down_ = true;
    PanelPressEffect(this);
    emit pressed();
}

void ButtonPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !down_) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    down_ = false;
    PanelPressEffect(this);
    // Qt sends the release to the panel pressed even when the pointer has left it. Dragging off
    // therefore suppresses clicked, but pressed has already gone out.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace ws
