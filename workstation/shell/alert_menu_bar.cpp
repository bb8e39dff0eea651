#include "alert_menu_bar.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace arm {

void AlertMenuBar::SetAlertItem(QAction* item, std::function<bool()> isAlert) {
    alertItem_ = item;
    isAlert_ = std::move(isAlert);
    update();
}

void AlertMenuBar::paintEvent(QPaintEvent* event) {
    QMenuBar::paintEvent(event);
    if (!alertItem_ || !alertItem_->isVisible() || !isAlert_ || !isAlert_()) return;
    // Draw the one item again over the toolkit's drawing, with a red caption.
    const QRect area = actionGeometry(alertItem_);
    if (area.isEmpty()) return;
    QPainter painter(this);
    QStyleOptionMenuItem option;
    initStyleOption(&option, alertItem_);
    option.rect = area;
    option.palette.setColor(QPalette::ButtonText, Qt::red);
    option.palette.setColor(QPalette::WindowText, Qt::red);
    option.palette.setColor(QPalette::Text, Qt::red);
    style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
}

}  // namespace arm
