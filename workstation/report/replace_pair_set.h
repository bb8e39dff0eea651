// The replacements a protocol is made of: placeholder keys with their
// values, sheets to hide, and table columns that grow one row per recorded
// point. The set knows nothing about verification; the report builder fills
// it and the spreadsheet helper applies it to a copy of the template.
#ifndef WS_REPORT_REPLACE_PAIR_SET_H
#define WS_REPORT_REPLACE_PAIR_SET_H

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace report {

struct ReportColumn {
    QString key;
    QStringList values;  // filled slots, in row order
};

class ReplacePairSet {
  public:
    static constexpr int kMaxHiddenSheets = 15;
    static constexpr int kMaxPairs = 1024;
    static constexpr int kMaxColumns = 29;
    // The result table holds 200 rows, so a column takes as many values.
    static constexpr int kMaxValues = 200;

    // Stores the template path and the report path; when a file of the
    // report path exists already, the first free "name(n).ext" instead, so
    // an operator's earlier protocol is never overwritten. -1 when a path
    // is missing or an existing name has no extension.
    int SetFiles(const QString& templatePath, const QString& reportPath);
    // "%d" of `format` replaced by n. -1 when full, -2 without "%d".
    int AddHiddenSheet(const QString& format, int n);
    // A name taken as it stands (a set read back); -1 when full.
    int AddHiddenSheetName(const QString& name);
    // -1 when full or when the key contains an earlier, shorter key:
    // replacing the shorter one first would break the longer one. The
    // refusal is also kept as an operator message (see messages()).
    int Add_ReplacePair(const QString& key, const QString& value);
    // Add_ReplacePair with "%d" of the key format replaced by n; -2 without
    // "%d".
    int AddReplacePairN(const QString& format, int n, const QString& value);
    // Values written per column; -1 outside 0..kMaxValues.
    int SetValueCount(int count);
    // -1 when kMaxColumns exist.
    int AddColumn(const QString& key);
    // Appends to the column with exactly this key; -1 when there is none or
    // it holds valueCount() values already.
    int AddColumnText(const QString& key, const QString& text);
    // Fixed notation with `decimals` decimals; a value that is not a number
    // is written as an empty cell.
    int AddColumnNumber(const QString& key, double x, int decimals);
    // Empties pairs, hidden sheets, columns and messages (paths and the
    // value count stay).
    void ClearAll();

    const QString& templatePath() const { return templatePath_; }
    const QString& reportPath() const { return reportPath_; }
    const QStringList& hiddenSheets() const { return hiddenSheets_; }
    const std::vector<std::pair<QString, QString>>& pairs() const { return pairs_; }
    const std::vector<ReportColumn>& columns() const { return columns_; }
    int valueCount() const { return valueCount_; }
    // Ordering-rule refusals, as the operator is told of them.
    const QStringList& messages() const { return messages_; }

    // For a set read back from a job file.
    void SetPathsAsGiven(const QString& templatePath, const QString& reportPath) {
        templatePath_ = templatePath;
        reportPath_ = reportPath;
    }

  private:
    QString templatePath_;
    QString reportPath_;
    QStringList hiddenSheets_;
    std::vector<std::pair<QString, QString>> pairs_;
    std::vector<ReportColumn> columns_;
    int valueCount_ = 0;
    QStringList messages_;
};

// The text of the ordering-rule refusal (caption OrderingMessageCaption()).
QString OrderingMessage(const QString& newKey, const QString& earlierKey);
QString OrderingMessageCaption();

// Key format with "%d" replaced by the channel number; empty without "%d".
QString KeyForChannel(const QString& format, int n);

}  // namespace report

#endif
