#include "labeled_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ws {

LabeledEdit::LabeledEdit(const QString& caption, QWidget* parent)
    : QWidget(parent), label_(new QLabel(caption, this)), edit_(new QLineEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    label_->setBuddy(edit_);
    connect(edit_, &QLineEdit::textChanged, this, &LabeledEdit::textChanged);
}

QString LabeledEdit::text() const {
    return edit_->text();
}

void LabeledEdit::setText(const QString& text) {
    edit_->setText(text);
}

}  // namespace ws
