// Texts the HART layer hands to the workstation through the shared record.
//
// The tables are written in UTF-8; the record carries its texts in the
// workstation's code page. Every text that leaves the HART layer passes
// through HartRecordText, the one place that knows the record's encoding.
#ifndef ORVEL_HART_RECORD_TEXT_H
#define ORVEL_HART_RECORD_TEXT_H

#include <cstddef>

namespace orvel {

// Writes `utf8` into `out` in the record's encoding (Windows-1251), always
// zero-terminated (nothing is written when capacity is 0); a text that does
// not fit is cut. Returns the length written.
size_t HartRecordText(const char* utf8, char* out, size_t capacity);

}  // namespace orvel

#endif
