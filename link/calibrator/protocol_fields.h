// Reading the fields of a reply payload. Pure: they take the payload text
// and its length and never read beyond it.
//
// Fields are numbered from 0 and each ends in ';'. Field `index` exists
// when the payload has at least `index` + 1 separators.
#ifndef ORVEL_PROTOCOL_FIELDS_H
#define ORVEL_PROTOCOL_FIELDS_H

#include <cstddef>
#include <cstdint>

namespace orvel {

// Start of field `index`, or nullptr when the payload has no such field.
const char* FindPayloadField(const char* text, size_t length, int index);

// Copies the field's characters (up to its ';') into `dest`, zero-terminated
// and cut to `size` - 1 characters. A payload beginning with ';' has that
// first ';' skipped. 0; -1 for bad arguments; -2 when the field is missing
// (`dest` then holds an empty text).
int32_t PayloadFieldText(const char* text, size_t length, int index, char* dest, size_t size);

// The field as a decimal integer / a decimal float ('.' whatever the
// locale). 0, or -1 when the field is missing, does not start with a number
// or the number is out of range; `out` is then unchanged.
int32_t PayloadFieldInt(const char* text, size_t length, int index, int32_t* out);
int32_t PayloadFieldFloat(const char* text, size_t length, int index, float* out);

// 8 hex digits from the field's start into the 4 bytes of the value (least
// significant first). Decoding runs on across ';' up to the payload's end;
// bytes it does not reach keep their value. A missing field gives bytes
// 0xFF (a NaN, -1). 0, or -1 for a missing `out` or a negative index.
int32_t PayloadFieldHexFloat(const char* text, size_t length, int index, float* out);
int32_t PayloadFieldHexInt(const char* text, size_t length, int index, int32_t* out);

}  // namespace orvel

#endif
