// The texts of the shared record are Windows-1251; a host that shows, prints
// or fills them converts at this edge, and only here. The conversion is the
// library's own (compiled into the host library), so both sides agree on
// every byte; the workstation's QString helpers (support/record_qstring.h)
// are a thin layer over these.
#ifndef ORVEL_HOST_RECORD_TEXT_H
#define ORVEL_HOST_RECORD_TEXT_H

#include <cstddef>
#include <string>

namespace host {

// UTF-8 into a record text field of `size` bytes, cut so that the
// terminator always fits, the rest of the field zeroed; characters the code
// page lacks become '?'. Returns the bytes written, terminator excluded.
size_t Utf8ToRecordText(const char* utf8, char* field, size_t size);

// A record text field of `capacity` bytes as UTF-8: up to its terminator,
// never past the field's end (a field a faulty device filled need not be
// terminated).
std::string RecordTextToUtf8(const char* field, size_t capacity);

// A text the library keeps behind one of the record's pointers (a unit,
// state or response text; zero-terminated and owned by the library) as
// UTF-8; empty for a null pointer.
std::string LibraryTextToUtf8(const char* text);

}  // namespace host

#endif
