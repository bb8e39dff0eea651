#include "host/record_text.h"

#include "orvel/cp1251.h"

namespace host {

size_t Utf8ToRecordText(const char* utf8, char* field, size_t size) {
    return orvel::Utf8ToCp1251(utf8, field, size);
}

size_t RecordTextToUtf8(const char* cp1251, char* out, size_t size) {
    return orvel::Cp1251ToUtf8(cp1251, out, size);
}

}  // namespace host
