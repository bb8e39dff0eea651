/*
 * Paints a white strip with a green band in the middle and a marker for the reference, reading the
 * record through a reference at paint time, so the record must outlive the widget.
 */
#include "setpoint_bar.h"

#include <QPainter>

#include "orvel/tdev.h"
#include "run_rules.h"

namespace arm {

SetpointBar::SetpointBar(const orvel::TDev& dev, QWidget* parent) : QWidget(parent), dev_(dev) {
    setObjectName("pbEtl");
    setMinimumHeight(18);
}

void SetpointBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), Qt::white);
    // The band spans the middle quarter: at w = 200 it starts at 75 and is 50 wide.
    p.fillRect(QRect(w / 2 - w / 8, 0, w / 4, h), QColor(0, 255, 0));
    const QColor lines(0x3C, 0x3C, 0x3C);
    p.setPen(lines);
    p.drawLine(0, h / 2, w, h / 2);
    p.drawLine(0, 0, 0, h);
    p.drawLine(w - 1, 0, w - 1, h);
    const run::MarkerPlace place =
        run::SetpointMarker(w, dev_.rangeSpan, dev_.span, dev_.readinessCorridor1, dev_.setpoint,
                            dev_.referencePressure);
    p.fillRect(QRect(place.x - 3, 0, 6, h), place.inside ? QColor(0, 0, 255) : QColor(255, 0, 0));
}

}  // namespace arm
