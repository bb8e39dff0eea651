/*
 * Reads a number from a widget's text through TextToFloat.
 */
#include "control_numbers.h"

#include <QLabel>
#include <QLineEdit>

#include "labeled_edit.h"
#include "number_format.h"

namespace ws {

float EditToFloat(const QLineEdit* edit) {
    return edit != nullptr ? TextToFloat(edit->text()) : 0.0f;
}

// qobject_cast returns null for a null pointer, so a missing control falls through to 0, just like
// an object of another class.
float ControlToFloat(const QObject* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return TextToFloat(edit->text());
    if (const auto* label = qobject_cast<const QLabel*>(control)) return TextToFloat(label->text());
    if (const auto* labeled = qobject_cast<const LabeledEdit*>(control))
        return TextToFloat(labeled->text());
    return 0.0f;
}

}  // namespace ws
