// Windows-1251, the code page of every text in the shared record (tdev.h).
// The library and its hosts convert with this one implementation (the
// static library orvel_cp1251), so both sides agree on every byte: which
// characters the code page has, and that everything else becomes '?'.
#ifndef ORVEL_CP1251_H
#define ORVEL_CP1251_H

#include <cstddef>

namespace orvel {

// Converts UTF-8 into CP1251, writing at most size-1 bytes and a terminator
// (nothing when size is 0). Characters the code page lacks, and malformed
// UTF-8, become '?'. Returns the number of bytes written, terminator excluded.
size_t Utf8ToCp1251(const char* utf8, char* out, size_t size);

// Converts CP1251 into UTF-8 the same way (a CP1251 byte takes at most three
// UTF-8 bytes; a character that does not fit is left out whole).
size_t Cp1251ToUtf8(const char* cp1251, char* out, size_t size);

}  // namespace orvel

#endif
