// The number an operator typed into an edit or sees on a label, read as
// number_format.h reads texts.
#ifndef WS_SUPPORT_CONTROL_NUMBERS_H
#define WS_SUPPORT_CONTROL_NUMBERS_H

class QObject;
class QLineEdit;

namespace ws {

// TextToFloat of the edit's text; 0 for none.
float EditToFloat(const QLineEdit* edit);
// TextToFloat of the text of an edit, a label or a labelled edit; 0 for any
// other object and for none.
float ControlToFloat(const QObject* control);

}  // namespace ws

#endif
