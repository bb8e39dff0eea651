/*
 * Collects the changes to make in a protocol template and refuses those that do not fit. Pairs,
 * hidden sheets and columns keep the order they are added in; for pairs that order matters, as a
 * new key is checked against the earlier ones. Columns need SetValueCount and AddColumn first,
 * then take their values one row at a time. A negative code means nothing was stored, apart from
 * the message kept for an ordering refusal.
 */
#include "replace_pair_set.h"

#include <QFileInfo>
#include <cmath>

namespace report {

QString OrderingMessageCaption() {
    return QStringLiteral("  Add_ReplacePair()");
}

QString OrderingMessage(const QString& newKey, const QString& earlierKey) {
    return QStringLiteral(
               " Нужно изменить порядок добавлния!\n Добавляется идентификатор  %1\n Он длинее уже "
               "добавленного  %2\n (сначала длинные)")
        .arg(newKey, earlierKey);
}

QString KeyForChannel(const QString& format, int n) {
    if (!format.contains(QStringLiteral("%d"))) return {};
    QString key = format;
    return key.replace(QStringLiteral("%d"), QString::number(n));
}

int ReplacePairSet::SetFiles(const QString& templatePath, const QString& reportPath) {
    if (templatePath.isEmpty() || reportPath.isEmpty()) return -1;
    QString chosen = reportPath;
    if (QFileInfo::exists(reportPath)) {
        const qsizetype dot = reportPath.lastIndexOf('.');
        // A dot before the last slash belongs to a folder, so /a.b/report counts as having no
        // extension.
        if (dot < 0 || dot < reportPath.lastIndexOf('/')) return -1;
        const QString stem = reportPath.left(dot);
        const QString extension = reportPath.mid(dot + 1);
        chosen.clear();
        // If R.xls and R(1).xls exist, n = 1 is taken and n = 2 gives R(2).xls.
        for (int n = 1; n <= 99998; ++n) {
            const QString candidate = QStringLiteral("%1(%2).%3").arg(stem).arg(n).arg(extension);
            if (!QFileInfo::exists(candidate)) {
                chosen = candidate;
                break;
            }
        }
        if (chosen.isEmpty()) return -1;
    }
    // Reached only with a usable name, so a failed call keeps the earlier paths.
    templatePath_ = templatePath;
    reportPath_ = chosen;
    return 0;
}

int ReplacePairSet::AddHiddenSheet(const QString& format, int n) {
    if (hiddenSheets_.size() >= kMaxHiddenSheets) return -1;
    const QString name = KeyForChannel(format, n);
    if (name.isEmpty()) return -2;
    hiddenSheets_.append(name);
    return 0;
}

int ReplacePairSet::AddHiddenSheetName(const QString& name) {
    if (hiddenSheets_.size() >= kMaxHiddenSheets) return -1;
    hiddenSheets_.append(name);
    return 0;
}

int ReplacePairSet::Add_ReplacePair(const QString& key, const QString& value) {
    if (pairs_.size() >= static_cast<size_t>(kMaxPairs)) return -1;
    for (const auto& earlier : pairs_) {
        // "&D1_SIGNAL_UNITS" (16 characters) after "&D1_SIGNAL" (10) is refused; the other way
        // round both are kept. Equal keys pass, as neither is shorter, and both are stored.
        if (earlier.first.size() < key.size() && key.contains(earlier.first)) {
            messages_.append(OrderingMessage(key, earlier.first));
            return -1;
        }
    }
    pairs_.emplace_back(key, value);
    return 0;
}

int ReplacePairSet::AddReplacePairN(const QString& format, int n, const QString& value) {
    const QString key = KeyForChannel(format, n);
    if (key.isEmpty()) return -2;
    return Add_ReplacePair(key, value);
}

int ReplacePairSet::SetValueCount(int count) {
    if (count < 0 || count > kMaxValues) return -1;
    valueCount_ = count;
    return 0;
}

int ReplacePairSet::AddColumn(const QString& key) {
    if (columns_.size() >= static_cast<size_t>(kMaxColumns)) return -1;
    columns_.push_back({key, {}});
    return 0;
}

int ReplacePairSet::AddColumnText(const QString& key, const QString& text) {
    for (auto& column : columns_) {
        if (column.key != key) continue;
        // valueCount_ starts at 0, so no value is accepted until SetValueCount has raised it.
        if (column.values.size() >= valueCount_) return -1;
        column.values.append(text);
        return 0;
    }
    return -1;
}

int ReplacePairSet::AddColumnNumber(const QString& key, double x, int decimals) {
    // The empty text still takes a slot, so a NaN in row 5 does not move row 6 up.
    return AddColumnText(key, std::isfinite(x) ? QString::number(x, 'f', decimals) : QString());
}

void ReplacePairSet::ClearAll() {
    hiddenSheets_.clear();
    pairs_.clear();
    columns_.clear();
    messages_.clear();
}

}  // namespace report
