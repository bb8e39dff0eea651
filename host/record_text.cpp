#include "host/record_text.h"

#include <cstring>

#include "link/core/cp1251.h"

namespace host {

namespace {

// A Windows-1251 byte takes at most three bytes of UTF-8.
constexpr size_t kUtf8PerByte = 3;

std::string ToUtf8(const char* terminated, size_t length) {
    std::string out(length * kUtf8PerByte + 1, '\0');
    out.resize(orvel::Cp1251ToUtf8(terminated, out.data(), out.size()));
    return out;
}

}  // namespace

size_t Utf8ToRecordText(const char* utf8, char* field, size_t size) {
    if (field == nullptr || size == 0) return 0;
    const size_t written = orvel::Utf8ToCp1251(utf8, field, size);
    std::memset(field + written, 0, size - written);
    return written;
}

std::string RecordTextToUtf8(const char* field, size_t capacity) {
    if (field == nullptr) return std::string();
    const void* end = std::memchr(field, 0, capacity);
    const size_t length =
        end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : capacity;
    // The conversion reads up to a terminator, which a full field lacks.
    const std::string text(field, length);
    return ToUtf8(text.c_str(), length);
}

std::string LibraryTextToUtf8(const char* text) {
    if (text == nullptr) return std::string();
    return ToUtf8(text, std::strlen(text));
}

}  // namespace host
