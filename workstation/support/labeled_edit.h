// An edit box with its caption label above it, as one control. Form-state
// persistence stores its text under its own name; the inner edit has no name
// of its own, so it is not stored twice.
#ifndef WS_SUPPORT_LABELED_EDIT_H
#define WS_SUPPORT_LABELED_EDIT_H

#include <QWidget>

class QLabel;
class QLineEdit;

namespace ws {

class LabeledEdit : public QWidget {
    Q_OBJECT
  public:
    explicit LabeledEdit(const QString& caption = QString(), QWidget* parent = nullptr);
    explicit LabeledEdit(QWidget* parent) : LabeledEdit(QString(), parent) {}

    QString text() const;
    void setText(const QString& text);
    QLabel* label() const { return label_; }
    QLineEdit* edit() const { return edit_; }

  signals:
    void textChanged(const QString& text);

  private:
    QLabel* label_;
    QLineEdit* edit_;
};

}  // namespace ws

#endif
