// Windows-1251 at the edges: files and key codes (the shared record's text
// fields: record_qstring.h). Inside the program every text is a QString.
#ifndef WS_SUPPORT_TEXT_CODEC_H
#define WS_SUPPORT_TEXT_CODEC_H

#include <QByteArray>
#include <QString>

namespace ws {

// Windows-1251 to text. The one byte the code page leaves undefined (0x98)
// comes out as the converter's control character U+0098, and ToCp1251 turns
// it back into 0x98, so every byte of a file survives a read and a write.
QString FromCp1251(const QByteArray& bytes);
// Text to Windows-1251; characters the code page lacks become "?".
QByteArray ToCp1251(const QString& text);

// File content: UTF-8 when it begins with the UTF-8 byte-order mark (a file
// an operator re-saved in a modern editor), Windows-1251 otherwise.
QString DecodeFileText(const QByteArray& bytes);
// File content is always written in Windows-1251.
QByteArray EncodeFileText(const QString& text);

}  // namespace ws

#endif
