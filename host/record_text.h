// The texts of the shared record are Windows-1251; a host that prints or
// fills them converts at this edge. The conversion is the library's own
// (orvel/cp1251.h, linked into the host library), so both sides agree on
// every byte.
#ifndef ORVEL_HOST_RECORD_TEXT_H
#define ORVEL_HOST_RECORD_TEXT_H

#include <cstddef>

namespace host {

// UTF-8 into a record text field of `size` bytes (terminator included);
// characters the code page lacks become '?'. Returns the bytes written.
size_t Utf8ToRecordText(const char* utf8, char* field, size_t size);

// A record text into UTF-8, at most size-1 bytes and a terminator.
size_t RecordTextToUtf8(const char* cp1251, char* out, size_t size);

}  // namespace host

#endif
