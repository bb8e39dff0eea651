/*
 * Serves as both the table's item delegate and its event filter, so one object decides when an
 * editor opens and whether its text is kept. A press or a typed key leads to Click, which commits
 * the open editor, then has the table call createEditor for the new cell. While open_ is set,
 * eventFilter handles the editor's keys and focus, ending in Commit or Cancel; both go through
 * Close. The open cell is remembered in openRow_ and openColumn_, which must match open_ until
 * Commit has read them.
 */
#include "table_cell_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtDebug>
#include <functional>

namespace ws {

namespace {

// A drop-down list that says when its list closes: closed without a choice
// it writes nothing and goes (a choice reports itself first, see below).
class ChoiceBox : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> closedUp;

    // The callback runs after the base class has hidden the list, and on every closing, whether or
    // not something was chosen; the receiver has to tell the two apart.
    void hidePopup() override {
        QComboBox::hidePopup();
        if (closedUp) closedUp();
    }
};

// On a Russian keyboard layout Б and Ю sit on the comma and period keys, so a decimal point can be
// typed without switching the layout.
bool IsDecimalKey(QChar c) {
    static const QString keys = QStringLiteral(".,бБюЮ");
    return keys.contains(c);
}

}  // namespace

// A negative count is taken as 0. Entries start as read-only, so a row or column left unconfigured
// does not open. The table is the parent and deletes the delegate, which setItemDelegate alone
// would not arrange.
TableCellEditor::TableCellEditor(QTableWidget* table, int entries, Choose choose)
    : QStyledItemDelegate(table),
      table_(table),
      choose_(choose),
      entries_(static_cast<size_t>(std::max(entries, 0))) {
    table_->setItemDelegate(this);
    // The view must not open editors by itself: Click has to ask beforeEdit, commit the previous
    // editor and record the cell first.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Typing into the current cell starts editing it, as in a spreadsheet.
    table_->installEventFilter(this);
    // The signal counts the caption column, the interface does not: table column 3 becomes 2, and
    // a press on a caption becomes -1, which Click refuses.
    connect(table_, &QTableWidget::cellPressed, this,
            [this](int row, int column) { Click(row, column - 1); });
}

int TableCellEditor::SetTextRow(int entry) {
    if (entry < 0 || entry >= static_cast<int>(entries_.size())) return -1;
    entries_[static_cast<size_t>(entry)] = Entry{kText, {}};
    return 0;
}

int TableCellEditor::SetNumberRow(int entry) {
    if (entry < 0 || entry >= static_cast<int>(entries_.size())) return -1;
    entries_[static_cast<size_t>(entry)] = Entry{kNumber, {}};
    return 0;
}

int TableCellEditor::SetChoiceRow(int entry, const QStringList& texts) {
    if (entry < 0 || entry >= static_cast<int>(entries_.size())) return -1;
    entries_[static_cast<size_t>(entry)] = Entry{kChoice, texts};
    return 0;
}

int TableCellEditor::SetToggleRow(int entry, const QString& state0, const QString& state1) {
    if (entry < 0 || entry >= static_cast<int>(entries_.size())) return -1;
    entries_[static_cast<size_t>(entry)] = Entry{kToggle, {state0, state1}};
    return 0;
}

// Picks the entry by row or by column, and gives null outside the configured range. The vector is
// sized once in the constructor, so the pointer stays valid while the delegate lives, although a
// Set...Row call changes what it points to.
const TableCellEditor::Entry* TableCellEditor::EntryFor(int row, int column) const {
    const int e = choose_ == Choose::ByRow ? row : column;
    if (e < 0 || e >= static_cast<int>(entries_.size())) return nullptr;
    return &entries_[static_cast<size_t>(e)];
}

TableCellEditor::Kind TableCellEditor::KindOf(int row, int column) const {
    const Entry* e = EntryFor(row, column);
    return e ? e->kind : kReadOnly;
}

int TableCellEditor::SetText(int row, int column, const QString& text) {
    if (row < 0 || row >= table_->rowCount()) {
        qDebug("ERROR !!! TableCellEditor::SetText() - ROW value - !!!");
        return 255;
    }
    if (column < 0 || column + 1 >= table_->columnCount()) {
        qDebug("ERROR !!! TableCellEditor::SetText() - COLUMN value - !!!");
        return 254;
    }
    QTableWidgetItem* item = table_->item(row, column + 1);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        table_->setItem(row, column + 1, item);
    }
    item->setText(text);
    return 0;
}

QString TableCellEditor::GetText(int row, int column) const {
    if (row < 0 || row >= table_->rowCount()) {
        qDebug("ERROR !!! TableCellEditor::GetText() - ROW value - !!!");
        return QString();
    }
    if (column < 0 || column + 1 >= table_->columnCount()) {
        qDebug("ERROR !!! TableCellEditor::GetText() - COLUMN value - !!!");
        return QString();
    }
    const QTableWidgetItem* item = table_->item(row, column + 1);
    return item ? item->text() : QString();
}

float TableCellEditor::GetFloat(int row, int column) const {
    QString text = GetText(row, column);
    if (text.isEmpty()) return 0;
    // Only the first comma is replaced: "1,5" reads as 1.5, while "1,2,3" keeps its second comma
    // and gives 0. The replacement is needed because toFloat expects a point whatever the locale.
    const auto comma = text.indexOf(',');
    if (comma >= 0) text[comma] = '.';
    // Exponents are read too: a limit of 1E5 is 100000, not 0.
    static const QString allowed = QStringLiteral("-0.123456789eE+");
    for (QChar c : text)
        if (!allowed.contains(c)) return 0;
    bool ok = false;
    // The character check alone lets texts such as "1-2" or "E" through; these fail here and give
    // 0, as does a number too large for a float.
    const float value = text.toFloat(&ok);
    return ok ? value : 0.0f;
}

int TableCellEditor::GetChoiceIndex(int row, int column) const {
    const Entry* e = EntryFor(row, column);
    if (e == nullptr || (e->kind != kChoice && e->kind != kToggle)) return 0;
    return static_cast<int>(e->texts.indexOf(GetText(row, column).trimmed()));
}

int TableCellEditor::SetChoiceIndex(int row, int column, int index) {
    const Entry* e = EntryFor(row, column);
    if (index < 0 || e == nullptr || (e->kind != kChoice && e->kind != kToggle)) return -1;
    // With two texts, index 2 is already beyond the list. A two-state cell keeps its text then,
    // since it has no empty state.
    if (index >= e->texts.size()) {
        if (e->kind == kChoice) SetText(row, column, QString());
        return -2;
    }
    SetText(row, column, e->texts.at(index));
    return 0;
}

bool TableCellEditor::Click(int row, int column) {
    if (row < 0 || row >= table_->rowCount() || column < 0 || column + 1 >= table_->columnCount())
        return false;
    // The veto is asked before anything changes, so a refused press neither writes the open editor
    // nor moves to the new cell.
    if (beforeEdit && beforeEdit(row, column)) return false;
    // Must run before openRow_ and openColumn_ are overwritten below, or the old editor's text
    // would land in the newly pressed cell.
    Commit();
    const Entry* e = EntryFor(row, column);
    if (e == nullptr) return false;
    switch (e->kind) {
        case kText:
        case kNumber:
        case kChoice: {
            openRow_ = row;
            openColumn_ = column;
            QTableWidgetItem* item = table_->item(row, column + 1);
            // editItem needs an existing item, so a cell never filled gets an empty one; the
            // pointer is then fetched again.
            if (item == nullptr) SetText(row, column, QString());
            item = table_->item(row, column + 1);
            // The view refuses to edit an item without this flag, even when asked from code.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            table_->setCurrentCell(row, column + 1);
            table_->editItem(item);
            // createEditor sets open_ during the editItem call, so this tells whether an editor
            // really appeared.
            return open_ != nullptr;
        }
        case kToggle: {
            const int state = static_cast<int>(e->texts.indexOf(GetText(row, column).trimmed()));
            // State 1 goes to 0; state 0 and a text matching neither (-1) go to 1, so an empty
            // cell first becomes the second text.
            const QString next = e->texts.at(state == 1 ? 0 : 1);
            SetText(row, column, next);
            if (afterEdit) afterEdit(row, next, column);
            return true;
        }
        case kReadOnly:
            break;
    }
    return false;
}

// Cell and text are copied before Close gives the editor away. As open_ is already null when
// afterEdit runs, a Commit or Cancel called from that handler finds nothing to do, and one edit is
// reported once.
void TableCellEditor::Commit() {
    QWidget* editor = open_;
    if (editor == nullptr) return;
    const int row = openRow_;
    const int column = openColumn_;
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    Close();
    SetText(row, column, text);
    if (afterEdit) afterEdit(row, text, column);
}

void TableCellEditor::Cancel() {
    Close();
}

void TableCellEditor::Close() {
    QWidget* editor = open_;
    // Cleared before closeEditor is emitted: closing moves the focus, and events raised by that
    // must no longer find an open editor to cancel.
    open_ = nullptr;
    if (editor == nullptr) return;
    editor->removeEventFilter(this);
    // A press on another cell makes the table take its editor back (hidden,
    // to be deleted) before the press reaches us; one it still shows is
    // handed back here.
    if (editor->isHidden()) return;
    emit const_cast<TableCellEditor*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Called by the view from within editItem. The interface makes it const, yet the new editor has to
// be recorded in open_, hence the cast. Two-state and read-only entries get no editor.
QWidget* TableCellEditor::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
    auto* self = const_cast<TableCellEditor*>(this);
    const Entry* e = EntryFor(index.row(), index.column() - 1);
    if (e == nullptr) return nullptr;
    QWidget* editor = nullptr;
    if (e->kind == kText || e->kind == kNumber) {
        auto* line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("ListView_Edit"));
        line->setFrame(false);
        editor = line;
    } else if (e->kind == kChoice) {
        auto* combo = new ChoiceBox(parent);
        combo->setObjectName(QStringLiteral("instComboBox"));
        combo->setMaxVisibleItems(20);
        QFont f = table_->font();
        // A font sized in pixels reports a point size of -1 and is left alone; the test also keeps
        // the result at 1 or more.
        if (f.pointSize() > 1) f.setPointSize(f.pointSize() - 1);
        combo->setFont(f);
        combo->addItems(e->texts);
        // A choice writes and reports once.
        connect(combo, qOverload<int>(&QComboBox::activated), self, [self] { self->Commit(); });
        // The list closes before its choice is reported: only a list still
        // open once that is done was closed without a choice.
        combo->closedUp = [self, box = QPointer<QComboBox>(combo)] {
            QTimer::singleShot(0, self, [self, box] {
                // After a choice, Commit has already cleared open_, so the test fails and the
                // written value stays. The guarded pointer covers a box deleted before the timer
                // fires.
                if (box != nullptr && self->open_ == box) self->Cancel();
            });
        };
        editor = combo;
    }
    if (editor == nullptr) return nullptr;
    editor->installEventFilter(self);
    self->open_ = editor;
    return editor;
}

void TableCellEditor::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data().toString();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A cell text missing from the list gives -1, leaving the box without a selection. Setting
        // the index from code does not emit activated, so no commit follows.
        combo->setCurrentIndex(combo->findText(text.trimmed()));
        // Dropped down at once, as soon as it is on the screen.
        QTimer::singleShot(0, combo, [combo] {
            if (combo->isVisible()) combo->showPopup();
        });
    }
}

void TableCellEditor::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
    // Only Commit writes a cell: the table's own commit on focus loss must
    // not.
}

void TableCellEditor::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const {
    const QRect r = option.rect;
    // One pixel shorter than the cell, so 24 becomes 23, but at least 1 for a very flat row.
    editor->setGeometry(r.left(), r.top(), r.width(), std::max(r.height() - 1, 1));
}

// Works on the whole text, without a caret: "-" turns "5" into "-5" and back, and a lone "-" is
// allowed as a start. "12" with a decimal key becomes "12.", while "1.2" stays as it is. The limit
// of 128 keeps out digits of other scripts, which isDigit accepts.
QString TableCellEditor::NumberKeyResult(const QString& text, QChar key) {
    if (key == '-') {
        if (text.isEmpty()) return QStringLiteral("-");
        return text.startsWith('-') ? text.mid(1) : QStringLiteral("-") + text;
    }
    if (IsDecimalKey(key)) return text.contains('.') ? text : text + '.';
    if (key.isDigit() && key.unicode() < 128) return text + key;
    return text;
}

bool TableCellEditor::TypeIntoCurrentCell(const QString& typed) {
    // Enter, Esc and arrow keys carry no printable text, so they return false here and stay with
    // the table.
    if (open_ != nullptr || typed.isEmpty() || !typed.at(0).isPrint()) return false;
    const int row = table_->currentRow();
    const int column = table_->currentColumn() - 1;
    const Kind kind = KindOf(row, column);
    if (kind != kText && kind != kNumber) return false;
    // The typed key replaces the cell's text, through the box's own rule; a
    // key a number box drops opens nothing.
    const QString text = kind == kNumber ? NumberKeyResult(QString(), typed.at(0)) : typed;
    // Click opens the editor with the cell's old text, which is then replaced below. It can also
    // fail through a beforeEdit veto, and the key goes on to the table.
    if (text.isEmpty() || !Click(row, column)) return false;
    auto* line = qobject_cast<QLineEdit*>(open_.data());
    if (line == nullptr) return false;
    line->setText(text);
    return true;
}

bool TableCellEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_) {
        if (event->type() == QEvent::KeyPress &&
            TypeIntoCurrentCell(static_cast<QKeyEvent*>(event)->text()))
            return true;
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    auto* editor = qobject_cast<QWidget*>(watched);
    // Past this point the open editor's events no longer reach the base class, whose own handling
    // of Enter, Tab and focus loss would commit and close through the view.
    if (editor == nullptr || editor != open_)
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Commit();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Cancel();
            return true;
        }
        auto* line = qobject_cast<QLineEdit*>(editor);
        const Entry* e = EntryFor(openRow_, openColumn_);
        if (line && e && e->kind == kNumber && !key->text().isEmpty() &&
            key->text().at(0).isPrint()) {
            const QChar c = key->text().at(0);
            // Digits are typed where the caret is; the sign and the decimal
            // point follow the box's own rule.
            if (c.isDigit() && c.unicode() < 128) return false;
            const QString before = line->text();
            const QString after = NumberKeyResult(before, c);
            if (after != before) {
                if (c == '-' || !IsDecimalKey(c)) {
                    line->setText(after);
                } else {
                    // Inserted at the caret instead of taking the appended result: in "125" with
                    // the caret after the 1 this gives "1.25". The comparison above has already
                    // ruled out a second point.
                    line->insert(QStringLiteral("."));
                }
            }
            // Consumed even when nothing changed, which is how letters are kept out of a number
            // box.
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // A list box's own drop-down takes the focus while it is open.
        if (qobject_cast<QComboBox*>(editor) != nullptr) return false;
        // A mouse press on the table moves the focus to it before the table
        // says which cell was pressed. A press on another value cell must
        // still write this editor first (Click), so the editor is given up
        // only once the press has been handled and nothing took it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* now = QApplication::focusWidget();
        if (reason == Qt::MouseFocusReason && now != nullptr &&
            (now == table_ || table_->isAncestorOf(now))) {
            const QPointer<QWidget> pressedAway(editor);
            // The zero delay lets the press reach Click first. If Click committed this editor,
            // open_ is null or holds the next one, and nothing is cancelled; a press that opened
            // nothing, as on a caption, ends in Cancel.
            QTimer::singleShot(0, this, [this, pressedAway] {
                if (pressedAway != nullptr && open_ == pressedAway) Cancel();
            });
            return false;
        }
        Cancel();
        return false;
    }
    if (event->type() == QEvent::Hide && qobject_cast<QComboBox*>(editor) == nullptr) return false;
    return false;
}

}  // namespace ws
