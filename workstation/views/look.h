// The workstation's colours, shared by the main window and the views.
#ifndef ARM_VIEWS_LOOK_H
#define ARM_VIEWS_LOOK_H

#include <QColor>

namespace arm::look {

// Window, mode column and buttons.
inline QColor Dark() { return QColor(73, 86, 119); }
// Views and the selected mode.
inline QColor Light() { return QColor(189, 207, 233); }
inline QColor Silver() { return QColor(192, 192, 192); }
inline QColor Lime() { return QColor(0, 255, 0); }
inline QColor Aqua() { return QColor(0, 255, 255); }
inline QColor Yellow() { return QColor(255, 255, 0); }
inline QColor Red() { return QColor(255, 0, 0); }

}  // namespace arm::look

#endif
