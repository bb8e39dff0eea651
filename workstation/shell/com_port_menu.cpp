#include "com_port_menu.h"

namespace arm {

const char* const kAllPortsName = "menuAll_item";
const char* const kAllPortsCaption = "Все доступные";

namespace {
constexpr const char* kTagProperty = "tag";
}

int PortItemTag(const QAction* item) {
    return item ? item->property(kTagProperty).toInt() : 0;
}

QAction* AddComPortItem(QMenu* submenu, int number, bool enabled, const QString& caption) {
    auto* item = new QAction(caption, submenu);
    item->setObjectName(number == 0 ? QString(kAllPortsName) : caption);
    item->setProperty(kTagProperty, number);
    // Each port has a group of its own (the low byte of its number), so the
    // toolkit does not pair items up; the click handler keeps one checked.
    item->setProperty("groupIndex", number & 0xFF);
    item->setProperty("radioItem", true);
    item->setCheckable(true);
    item->setChecked(false);
    item->setEnabled(enabled);
    submenu->addAction(item);
    return item;
}

void FillComPortMenu(QMenu* submenu, bool withAll, const std::vector<ComPortInfo>& ports) {
    for (QAction* item : PortItems(submenu)) {
        submenu->removeAction(item);
        delete item;
    }
    if (withAll) AddComPortItem(submenu, 0, true, QString::fromUtf8(kAllPortsCaption));
    for (const ComPortInfo& port : ports)
        AddComPortItem(submenu, port.number, port.free, port.name);
}

QList<QAction*> PortItems(const QMenu* submenu) {
    QList<QAction*> items;
    for (QAction* action : submenu->actions())
        if (action->property(kTagProperty).isValid()) items.append(action);
    return items;
}

void CheckOnlyItem(const QMenu* submenu, QAction* item) {
    for (QAction* other : PortItems(submenu)) other->setChecked(other == item);
}

void EnsureOnePortChecked(const QMenu* submenu) {
    const QList<QAction*> items = PortItems(submenu);
    QAction* first = nullptr;
    for (QAction* item : items) {
        if (!item->isChecked()) continue;
        if (!first)
            first = item;
        else
            item->setChecked(false);
    }
    if (!first && !items.isEmpty()) items.front()->setChecked(true);
}

}  // namespace arm
