/*
 * Keeps the buttons both in a vector and in an exclusive button group, under ids equal to their
 * vector positions, so the group's checked id serves as the item index. Clicks are passed on as
 * they come, and a newly checked button is reported as the changed index. Losing the selection
 * checks no button, so -1 is emitted by hand.
 */
#include "radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ws {

RadioGroup::RadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
    new QVBoxLayout(this);
    connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
    // Moving from item 0 to item 2 toggles both buttons; ignoring the unchecked one leaves a
    // single report, with 2.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) emit itemIndexChanged(id);
    });
}

void RadioGroup::setItems(const QStringList& captions) {
    // Read before the buttons are deleted, as the selection goes with them; without one there is
    // no change to report.
    const int before = itemIndex();
    for (QRadioButton* b : buttons_) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
    for (const QString& caption : captions) {
        auto* b = new QRadioButton(caption, this);
        group_->addButton(b, static_cast<int>(buttons_.size()));
        layout()->addWidget(b);
        buttons_.push_back(b);
    }
    if (before >= 0) emit itemIndexChanged(-1);
}

QStringList RadioGroup::items() const {
    QStringList captions;
    for (const QRadioButton* b : buttons_) captions << b->text();
    return captions;
}

QRadioButton* RadioGroup::button(int index) const {
    return index >= 0 && index < count() ? buttons_[static_cast<size_t>(index)] : nullptr;
}

int RadioGroup::itemIndex() const {
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    if (index == itemIndex()) return;
    if (QRadioButton* b = button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked.
    group_->setExclusive(false);
    for (QRadioButton* b : buttons_) b->setChecked(false);
    group_->setExclusive(true);
    emit itemIndexChanged(-1);
}

}  // namespace ws
