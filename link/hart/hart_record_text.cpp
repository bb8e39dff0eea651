#include "link/hart/hart_record_text.h"

#include "link/core/cp1251.h"

namespace orvel {

size_t HartRecordText(const char* utf8, char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    return Utf8ToCp1251(utf8 != nullptr ? utf8 : "", out, capacity);
}

}  // namespace orvel
