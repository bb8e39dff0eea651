/*
 * Turns the host library's unit and pressure-type tables into the QStrings the views show: the
 * list functions walk a table in index order, the single-name functions look up one entry and
 * answer an unknown index with an empty string.
 */
#include "pressure_units.h"

#include "host/pressure_units.h"

namespace arm {

namespace {

// `count` must stay within the table, because the entries are dereferenced here without a null
// check.
QStringList FirstUnitNames(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) names << QString::fromUtf8(host::PressureUnitAt(i)->name);
    return names;
}

}  // namespace

QStringList PressureUnitNames() {
    return FirstUnitNames(host::kPressureUnitCount);
}

int PressureUnitIndex(const QString& name) {
    return host::PressureUnitOfName(name.trimmed().toStdString());
}

QStringList DisplayUnitNames() {
    return FirstUnitNames(host::kChoosableDisplayUnits);
}

QString DisplayUnitName(int index) {
    const host::PressureUnit* unit = host::PressureUnitAt(index);
    return unit ? QString::fromUtf8(unit->name) : QString();
}

QStringList PressureTypeNames() {
    QStringList names;
    for (int i = 0; i < host::kPressureTypeCount; ++i)
        names << QString::fromUtf8(host::PressureTypeAt(i)->name);
    return names;
}

QString PressureTypeName(int type) {
    const host::PressureType* known = host::PressureTypeAt(type);
    return known ? QString::fromUtf8(known->name) : QString();
}

}  // namespace arm
