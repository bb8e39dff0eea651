// The COM-port submenus: one radio-like item per port, owned by the submenu,
// named and captioned after the port, its number as tag; "Все доступные"
// (tag 0) stands for a search of every port.
#ifndef ARM_SHELL_COM_PORT_MENU_H
#define ARM_SHELL_COM_PORT_MENU_H

#include <QAction>
#include <QList>
#include <QMenu>
#include <vector>

#include "port_list.h"

namespace arm {

extern const char* const kAllPortsName;     // object name of the all-ports item
extern const char* const kAllPortsCaption;  // "Все доступные"

// The port number of a port item (0 for the all-ports item).
int PortItemTag(const QAction* item);

// Adds one port item; it is enabled only when the port could be opened.
QAction* AddComPortItem(QMenu* submenu, int number, bool enabled, const QString& caption);

// Rebuilds the submenu: the all-ports item first when `withAll`, then one
// item per port. Every item starts unchecked.
void FillComPortMenu(QMenu* submenu, bool withAll, const std::vector<ComPortInfo>& ports);

// The port items of a submenu, in menu order.
QList<QAction*> PortItems(const QMenu* submenu);

// Checks `item` and unchecks every other item of its submenu.
void CheckOnlyItem(const QMenu* submenu, QAction* item);

// Leaves exactly one checked item: the first checked one, or the all-ports
// item when none is checked. No handler runs.
void EnsureOnePortChecked(const QMenu* submenu);

}  // namespace arm

#endif
