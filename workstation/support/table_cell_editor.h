// In-place cell editing for a table whose first column holds captions (or
// row numbers) and whose other columns hold values: a press on a value cell
// opens an editor exactly over it - a text box, a number box or a drop-down
// list - or flips a two-state cell at once. Enter or a choice writes the
// value into the cell and reports it once to the owner; Esc, a click
// elsewhere, the editor losing the focus or a list closed without a choice
// writes nothing (and closes the editor). Pressing another cell while an
// editor is open writes the open one first.
//
// The editor kind is chosen per row (parameter tables, one column per
// channel) or per column (lists, one row per item). Cell coordinates of the
// interface leave out the caption column: column 0 is the table's second
// column.
#ifndef ARM_SUPPORT_TABLE_CELL_EDITOR_H
#define ARM_SUPPORT_TABLE_CELL_EDITOR_H

#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

class QTableWidget;
class QLineEdit;

namespace ws {

class TableCellEditor : public QStyledItemDelegate {
    Q_OBJECT
  public:
    enum Kind { kReadOnly = 0, kText = 1, kNumber = 2, kChoice = 3, kToggle = 4 };
    enum class Choose { ByRow, ByColumn };

    // Installs itself on the table; `entries` rows (or columns) can be
    // configured.
    TableCellEditor(QTableWidget* table, int entries, Choose choose = Choose::ByRow);

    // Each returns 0, or -1 when the entry does not exist.
    int SetTextRow(int entry);
    int SetNumberRow(int entry);
    int SetChoiceRow(int entry, const QStringList& texts);
    int SetToggleRow(int entry, const QString& state0, const QString& state1);
    Kind KindOf(int row, int column) const;

    // Cell access; out of the table: 255 (row) / 254 (column) from SetText,
    // an empty text from GetText.
    int SetText(int row, int column, const QString& text);
    QString GetText(int row, int column) const;
    // 0 for an empty text or one with characters other than "-0.123456789"
    // and an exponent's "eE+" (the first "," counts as "."); otherwise the
    // number.
    float GetFloat(int row, int column) const;
    // Position of the cell text in the entry's list (-1 when absent) for
    // choice and two-state cells; 0 for other kinds.
    int GetChoiceIndex(int row, int column) const;
    // -1 for a negative index or another kind, -2 beyond the list (a choice
    // cell is then emptied).
    int SetChoiceIndex(int row, int column, int index);

    // A press on a cell, as the mouse gives it (column of the interface);
    // true when an editor opened or a two-state cell switched.
    bool Click(int row, int column);
    // Writes and reports the open text or choice editor, then closes it.
    void Commit();
    // Closes the open editor without writing.
    void Cancel();
    // The open editor, or none.
    QWidget* OpenEditor() const { return open_; }

    // true vetoes an edit of (row, column).
    std::function<bool(int row, int column)> beforeEdit;
    // A committed edit: (row, text, column).
    std::function<void(int row, const QString& text, int column)> afterEdit;

    // QStyledItemDelegate
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The number box's key rule: what the text becomes when `key` is typed
    // into `text` (a "-" toggles the sign of a non-empty text, a decimal
    // key types "." once, other characters than digits are dropped).
    static QString NumberKeyResult(const QString& text, QChar key);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Entry {
        Kind kind = kReadOnly;
        QStringList texts;
    };
    const Entry* EntryFor(int row, int column) const;
    // A printable key on the table with no editor open: opens the current
    // text or number cell with that key typed; false when it does not.
    bool TypeIntoCurrentCell(const QString& typed);
    void Close();

    QTableWidget* table_;
    Choose choose_;
    std::vector<Entry> entries_;
    QPointer<QWidget> open_;
    int openRow_ = -1;
    int openColumn_ = -1;
};

}  // namespace ws

#endif
