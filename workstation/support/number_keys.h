// Number entry that works with the Russian keyboard layout: the keys that
// carry "," and "." there type "б" and "ю", and the key of "E" types "у".
#ifndef WS_SUPPORT_NUMBER_KEYS_H
#define WS_SUPPORT_NUMBER_KEYS_H

#include <QChar>
#include <QObject>
#include <QValidator>

class QLineEdit;

namespace ws {

// Digits, backspace, "-" and "." pass; ",", "/", "б", "Б", "ю", "Ю" become
// "."; "E", "e", "у", "У" become "e"; anything else gives QChar() (dropped).
QChar FilterNumberKey(QChar key);
// The same over Windows-1251 key codes (0 = dropped), for key codes that
// arrive as bytes.
unsigned char FilterNumberKey1251(unsigned char key);

// FilterNumberKey, then for an edit box: "-" is never typed but toggles the
// sign of the whole text (wherever the caret is) and gives QChar(); a
// second "." gives QChar(). Returns the character to type.
QChar EditNumberKey(QLineEdit* edit, QChar key);

// The rule of a number edit for typed and pasted text alike: every character
// goes through FilterNumberKey (a pasted "1,5" becomes "1.5", characters it
// drops are dropped), and what remains must be on its way to a number: an
// optional "-", digits with at most one ".", then an optional exponent.
// Acceptable when it reads as a number; empty, "-" or "1e" are
// Intermediate (being typed, not a value).
class NumberValidator : public QValidator {
    Q_OBJECT
  public:
    explicit NumberValidator(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

// Installs the filter on an edit box: every typed character goes through
// FilterNumberKey (or EditNumberKey, with signToggle) and is typed as the
// filter returns it. Keys without a printable character (Enter, Tab,
// arrows, shortcuts) are left alone. Pasted text goes through a
// NumberValidator, which the edit gets too. Both are owned by the edit.
enum class NumberEntry { Filter, SignToggle };
void InstallNumberKeyFilter(QLineEdit* edit, NumberEntry mode = NumberEntry::Filter);

class NumberKeyFilter : public QObject {
    Q_OBJECT
  public:
    NumberKeyFilter(QLineEdit* edit, NumberEntry mode);

  signals:
    // A typed character was accepted (possibly replaced) and typed.
    void accepted(QChar typed);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* edit_;
    NumberEntry mode_;
};

}  // namespace ws

#endif
