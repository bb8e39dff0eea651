// Windows-1251, the code page of every text the library shares with its
// host. Sources keep their texts in UTF-8; they are converted here, at the
// edge where they enter the shared record or a file.
#ifndef ORVEL_FRAME_CP1251_H
#define ORVEL_FRAME_CP1251_H

#include <cstddef>

namespace orvel {

// Converts zero-terminated UTF-8 into Windows-1251 in `out` (`size` bytes,
// always zero-terminated when `size` > 0). A character the code page lacks,
// or a malformed sequence, becomes '?'. Returns the length written, without
// the terminator; output that does not fit is cut at a character boundary.
size_t Utf8ToCp1251(const char* utf8, char* out, size_t size);

// The reverse: Windows-1251 into UTF-8, cut at a character boundary when
// `out` is too small. Byte 0x98, unassigned in the code page, becomes '?'.
size_t Cp1251ToUtf8(const char* cp1251, char* out, size_t size);

}  // namespace orvel

#endif
