#include "number_keys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace ws {

QChar FilterNumberKey(QChar key) {
    const char16_t c = key.unicode();
    if (c >= u'0' && c <= u'9') return key;
    switch (c) {
        case 8:
        case u'-':
        case u'.':
            return key;
        case u',':
        case u'/':
        case u'б':
        case u'Б':
        case u'ю':
        case u'Ю':
            return QLatin1Char('.');
        case u'E':
        case u'e':
        case u'у':
        case u'У':
            return QLatin1Char('e');
        default:
            return QChar();
    }
}

unsigned char FilterNumberKey1251(unsigned char key) {
    if (key >= '0' && key <= '9') return key;
    switch (key) {
        case 8:
        case '-':
        case '.':
            return key;
        case ',':
        case '/':
        case 225:  // б
        case 193:  // Б
        case 254:  // ю
        case 222:  // Ю
            return '.';
        case 'E':
        case 'e':
        case 243:  // у
        case 211:  // У
            return 'e';
        default:
            return 0;
    }
}

QChar EditNumberKey(QLineEdit* edit, QChar key) {
    const QChar filtered = FilterNumberKey(key);
    if (edit == nullptr) return filtered;
    if (filtered == QLatin1Char('-')) {
        QString text = edit->text();
        if (text.contains(QLatin1Char('-'))) {
            text.remove(0, 1);
        } else {
            text.prepend(QLatin1Char('-'));
        }
        edit->setText(text);
        return QChar();
    }
    if (filtered == QLatin1Char('.') && edit->text().contains(QLatin1Char('.'))) return QChar();
    return filtered;
}

NumberValidator::NumberValidator(QObject* parent) : QValidator(parent) {}

QValidator::State NumberValidator::validate(QString& input, int& pos) const {
    QString kept;
    int keptPos = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input[i] == QChar(8) ? QChar() : FilterNumberKey(input[i]);
        if (!c.isNull()) kept += c;
        if (i < pos) keptPos = static_cast<int>(kept.size());
    }
    input = kept;
    pos = keptPos;
    static const QRegularExpression shape(QStringLiteral("^-?[0-9]*\\.?[0-9]*(e[-+]?[0-9]*)?$"));
    if (!shape.match(input).hasMatch()) return Invalid;
    bool ok = false;
    input.toDouble(&ok);
    return ok ? Acceptable : Intermediate;
}

void InstallNumberKeyFilter(QLineEdit* edit, NumberEntry mode) {
    if (edit == nullptr) return;
    edit->installEventFilter(new NumberKeyFilter(edit, mode));
    edit->setValidator(new NumberValidator(edit));
}

NumberKeyFilter::NumberKeyFilter(QLineEdit* edit, NumberEntry mode)
    : QObject(edit), edit_(edit), mode_(mode) {}

bool NumberKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() != 1 || !text[0].isPrint()) return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QChar typed =
        mode_ == NumberEntry::SignToggle ? EditNumberKey(edit_, text[0]) : FilterNumberKey(text[0]);
    if (typed.isNull()) return true;
    if (typed == text[0]) {
        emit accepted(typed);
        return false;  // the edit types it itself
    }
    edit_->insert(QString(typed));
    emit accepted(typed);
    return true;
}

}  // namespace ws
