#include "text_codec.h"

#include <QHash>
#include <QStringDecoder>

namespace ws {

QString FromCp1251(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid()) return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray ToCp1251(const QString& text) {
    // The upper half of the code page, decoded once and turned round. The
    // converter's own substitute for a missing character is a control byte,
    // which must not end up in files, so missing characters become "?".
    static const QHash<char16_t, char> upper = [] {
        QHash<char16_t, char> table;
        QByteArray half;
        for (int b = 0x80; b <= 0xFF; ++b) half += static_cast<char>(b);
        const QString decoded = FromCp1251(half);
        if (decoded.size() == half.size()) {
            for (qsizetype i = 0; i < decoded.size(); ++i) {
                if (decoded[i] != QChar::ReplacementCharacter)
                    table.insert(decoded[i].unicode(), half[i]);
            }
        }
        return table;
    }();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out += static_cast<char>(c.unicode());
        } else {
            out += upper.value(c.unicode(), '?');
        }
    }
    return out;
}

QString DecodeFileText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    return FromCp1251(bytes);
}

QByteArray EncodeFileText(const QString& text) {
    return ToCp1251(text);
}

}  // namespace ws
