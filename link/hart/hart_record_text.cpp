#include "link/hart/hart_record_text.h"

#include <cstring>

namespace orvel {

namespace {

// Length of the UTF-8 sequence a lead byte starts (1 for stray bytes, so a
// malformed text is still copied byte by byte and never overrun).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

size_t HartRecordText(const char* utf8, char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    size_t length = 0;
    if (utf8 != nullptr) {
        // The record keeps UTF-8 until the code-page converter is wired in.
        while (utf8[length] != '\0') {
            size_t step = SequenceLength(static_cast<unsigned char>(utf8[length]));
            size_t available = strnlen(utf8 + length, step);
            if (available < step) step = available;
            if (length + step + 1 > capacity) break;
            length += step;
        }
        memcpy(out, utf8, length);
    }
    out[length] = '\0';
    return length;
}

}  // namespace orvel
