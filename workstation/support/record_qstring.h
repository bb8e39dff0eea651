// The shared record's texts as QStrings: a thin layer over the host's
// conversion (host/record_text.h), the one place that turns the record's
// Windows-1251 into text and back. Qt Core only, header only, so the views,
// the report and the archive all use it alike.
#ifndef WS_SUPPORT_RECORD_QSTRING_H
#define WS_SUPPORT_RECORD_QSTRING_H

#include <QByteArray>
#include <QString>
#include <cstddef>

#include "host/record_text.h"

namespace ws {

// The text of a zero-terminated Windows-1251 field of at most `size` bytes
// (stops at the first zero byte or at the end of the field).
inline QString FieldText(const char* field, std::size_t size) {
    return QString::fromStdString(host::RecordTextToUtf8(field, size));
}

template <std::size_t N>
QString FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

// Writes text into a zero-terminated field of `size` bytes, cut so that the
// terminator always fits; the rest of the field is zeroed.
inline void SetFieldText(char* field, std::size_t size, const QString& text) {
    host::Utf8ToRecordText(text.toUtf8().constData(), field, size);
}

// A text the library keeps behind a pointer of the record (unit, state and
// response texts); empty for a null pointer.
inline QString LibraryText(const char* text) {
    return QString::fromStdString(host::LibraryTextToUtf8(text));
}

}  // namespace ws

#endif
