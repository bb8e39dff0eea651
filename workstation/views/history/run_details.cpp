/*
 * Turns one stored run into lines of text, from the run itself through its devices to later
 * revisions and written protocols. Missing values are spelled out by OrUnknown instead of leaving
 * gaps.
 */
#include "run_details.h"

#include <QStringList>

namespace arm {

namespace {

QString OrUnknown(const QString& text) {
    // Text of nothing but spaces counts as missing; other text is returned untrimmed.
    return text.trimmed().isEmpty() ? QStringLiteral("не записано") : text;
}

QString RowList(const std::vector<int>& rows) {
    QStringList list;
    // Rows are stored from 0 and shown from 1, so {0, 4} becomes "1, 5".
    for (int row : rows) list << QString::number(row + 1);
    return list.join(", ");
}

}  // namespace

QString RunDetailsText(const archive::StoredRun& stored) {
    const archive::RunRecord& run = stored.run;
    const archive::RunTrace& t = run.trace;
    const archive::RunJob& j = run.job;
    QStringList lines;
    // The number goes in first and the texts together in one arg() call. A text that itself
    // contains "%1" is then not taken for a place marker; the lines below with numbers keep the
    // same order.
    lines << QStringLiteral("Запись %1 от %2, протокол № %3")
                 .arg(run.id)
                 .arg(run.endedAt.toLocalTime().toString("dd.MM.yyyy hh:mm:ss"),
                      OrUnknown(j.protocolNumber));
    lines << QStringLiteral("Оператор: %1").arg(OrUnknown(t.operatorName));
    lines << QStringLiteral("Рабочее место: %1").arg(OrUnknown(run.workstation));
    lines << QStringLiteral("Программа: %1; библиотека связи: %2")
                 .arg(OrUnknown(t.programVersion), OrUnknown(t.libraryVersion));
    lines << QStringLiteral("Калибратор: модель %1, зав. № %2, действителен до %3")
                 .arg(OrUnknown(j.calibratorModel), OrUnknown(j.calibratorSerial),
                      t.calibratorDue.isValid() ? t.calibratorDue.toString("dd.MM.yyyy")
                                                : QStringLiteral("не записано"));
    lines << QStringLiteral("Внешний эталонный модуль: %1")
                 .arg(j.externalSerial != 0
                          ? QStringLiteral("Tulm, зав. № %1").arg(j.externalSerial)
                          : QStringLiteral("не использовался"));
    lines << QStringLiteral("Эталоны: %1").arg(OrUnknown(j.referenceEquipment));
    // A percent sign without a digit after it is no marker, so the one behind the humidity is
    // printed as it stands.
    lines << QStringLiteral(
                 "Условия: температура %1 °C, влажность %2 %, атм. давление %3 мм рт.ст.")
                 .arg(OrUnknown(j.ambientTemperature), OrUnknown(j.ambientHumidity),
                      OrUnknown(j.ambientPressure));
    for (const archive::RunDevice& d : run.devices) {
        lines << QStringLiteral("Канал %1, %2 зав. № %3: методика %4")
                     .arg(d.channel + 1)
                     .arg(d.name, d.serial, OrUnknown(d.methodDocument));
    }
    lines << QStringLiteral("Шаблон протокола: %1").arg(OrUnknown(t.templatePath));
    if (stored.revisions.empty()) lines << QStringLiteral("Изменений после запуска нет");
    for (const archive::RunRevision& r : stored.revisions) {
        // Only the kinds of change that took place are collected, so joining them leaves no stray
        // semicolon when rows were just added or just removed.
        QStringList changes;
        if (!r.removedRows.empty())
            changes << QStringLiteral("удалены строки %1").arg(RowList(r.removedRows));
        if (!r.addedRows.empty())
            changes << QStringLiteral("добавлены строки %1").arg(RowList(r.addedRows));
        lines << QStringLiteral("Изменение %1 от %2 (%3, %4): %5; исходные строки сохранены")
                     .arg(r.number)
                     .arg(r.madeAt.toLocalTime().toString("dd.MM.yyyy hh:mm:ss"),
                          OrUnknown(r.operatorName), OrUnknown(r.workstation), changes.join("; "));
    }
    for (const archive::ProtocolRecord& p : stored.protocols) {
        lines << QStringLiteral("Протокол от %1 (%2): %3; %4; SHA-256 %5")
                     .arg(p.writtenAt.toLocalTime().toString("dd.MM.yyyy hh:mm:ss"),
                          OrUnknown(p.operatorName),
                          p.revision == 0 ? QStringLiteral("таблица запуска")
                                          : QStringLiteral("изменение %1").arg(p.revision),
                          p.path, OrUnknown(p.sha256));
    }
    return lines.join('\n');
}

}  // namespace arm
