// A framed group of radio buttons with one selected item index, the way a
// choice among a few fixed options is shown. The buttons are made by the
// group from a list of captions and carry no names of their own, so that
// form-state persistence stores only the group's index.
#ifndef WS_SUPPORT_RADIO_GROUP_H
#define WS_SUPPORT_RADIO_GROUP_H

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace ws {

class RadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    explicit RadioGroup(const QString& title = QString(), QWidget* parent = nullptr);
    explicit RadioGroup(QWidget* parent) : RadioGroup(QString(), parent) {}

    void setItems(const QStringList& captions);
    QStringList items() const;
    int count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* button(int index) const;

    // -1 when no item is selected.
    int itemIndex() const;
    // An index outside the items clears the selection.
    void setItemIndex(int index);

  signals:
    // The operator picked an item (also emitted by form-state restore).
    void clicked(int index);
    // The selection changed, by the operator or by the program.
    void itemIndexChanged(int index);

  private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

}  // namespace ws

#endif
