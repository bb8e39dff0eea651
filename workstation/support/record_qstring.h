// Texts of the shared record are zero-terminated CP1251 in fixed arrays.
#ifndef ARM_SUPPORT_RECORD_QSTRING_H
#define ARM_SUPPORT_RECORD_QSTRING_H

#include <QString>
#include <QStringDecoder>
#include <cstddef>
#include <cstring>

namespace arm {

// The text in `field` up to its terminator, never past `capacity` bytes (a
// record filled by a faulty device need not be terminated).
inline QString RecordText(const char* field, size_t capacity) {
    if (!field) return QString();
    const void* end = std::memchr(field, 0, capacity);
    const size_t length =
        end ? static_cast<size_t>(static_cast<const char*>(end) - field) : capacity;
    QStringDecoder decoder("windows-1251");
    return decoder(QByteArrayView(field, static_cast<qsizetype>(length)));
}

template <size_t N>
QString RecordText(const char (&field)[N]) {
    return RecordText(field, N);
}

}  // namespace arm

#endif
