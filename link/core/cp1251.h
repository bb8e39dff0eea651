// Windows-1251, the code page of every text the library shares with its
// host. Sources are UTF-8; texts are converted once, at the edge.
#ifndef LINK_CORE_CP1251_H
#define LINK_CORE_CP1251_H

#include <cstddef>

namespace orvel {

// Converts UTF-8 into CP1251, writing at most size-1 bytes and a terminator
// (nothing when size is 0). Characters the code page lacks, and malformed
// UTF-8, become '?'. Returns the number of bytes written, terminator excluded.
size_t Utf8ToCp1251(const char* utf8, char* out, size_t size);

// Converts CP1251 into UTF-8 the same way (a CP1251 byte takes at most three
// UTF-8 bytes; a character that does not fit is left out whole).
size_t Cp1251ToUtf8(const char* cp1251, char* out, size_t size);

// The CP1251 form of one of the library's fixed texts, converted on first
// use and kept for the life of the library (pointers into the shared record
// may point at it). `utf8` must be a string literal or outlive the library.
const char* Cp1251(const char* utf8);

}  // namespace orvel

#endif
