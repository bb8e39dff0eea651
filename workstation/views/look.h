// The workstation's colours, shared by the main window and the views.
#ifndef ARM_VIEWS_LOOK_H
#define ARM_VIEWS_LOOK_H

#include <QColor>

#include "support/button_panel.h"

namespace arm::look {

// Window, mode column and buttons.
inline QColor Dark() {
    return ws::kButtonColor;
}
// Views and the selected mode.
inline QColor Light() {
    return ws::kViewColor;
}
inline QColor Silver() {
    return QColor(192, 192, 192);
}
inline QColor Lime() {
    return QColor(0, 255, 0);
}
inline QColor Aqua() {
    return QColor(0, 255, 255);
}
inline QColor Yellow() {
    return QColor(255, 255, 0);
}
inline QColor Red() {
    return QColor(255, 0, 0);
}
// Red that text and white lettering can be read on (4.5:1 and better on
// white, the yellow of an edited value, and as a background under white);
// pure red reaches only 4:1.
inline QColor ReadableRed() {
    return QColor(176, 0, 0);
}

}  // namespace arm::look

#endif
