/*
 * Draws a bar filled in proportion to a progress value that is held inside an integer scale. The
 * drawing happens only in paintEvent, from the stored scale, progress and colours; a changed
 * progress or colour asks Qt for it through update().
 */
#include "gauge_bar.h"

#include <QPainter>

#include "look.h"

namespace arm {

GaugeBar::GaugeBar(const QString& objectName, QWidget* parent)
    : QWidget(parent), back_(look::Silver()), fore_(look::Lime()) {
    setObjectName(objectName);
    setMinimumHeight(16);
}

void GaugeBar::SetScale(const GaugeScale& scale) {
    scale_ = scale;
    SetProgress(progress_);
}

void GaugeBar::SetProgress(int progress) {
    if (progress < scale_.minimum) progress = scale_.minimum;
    if (progress > scale_.maximum) progress = scale_.maximum;
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

void GaugeBar::SetBackColor(const QColor& color) {
    if (color == back_) return;
    back_ = color;
    update();
}

void GaugeBar::SetForeColor(const QColor& color) {
    fore_ = color;
    update();
}

void GaugeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(area, back_);
    // Subtracted in double because maximum minus minimum can exceed the int range. A scale of zero
    // span skips the fill, which would divide by zero, and shows only background and frame.
    const double span = static_cast<double>(scale_.maximum) - scale_.minimum;
    if (span > 0) {
        const double part = (static_cast<double>(progress_) - scale_.minimum) / span;
        const int width = static_cast<int>(area.width() * part);
        painter.fillRect(QRect(area.left(), area.top(), width, area.height()), fore_);
    }
    painter.setPen(Qt::black);
    painter.drawRect(area);
}

}  // namespace arm
