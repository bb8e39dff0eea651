#include <cstring>
#include <string>
#include <unordered_map>

#include "link/core/cp1251.h"

namespace orvel {

const char* Cp1251(const char* utf8) {
    // Keyed by the literal's address: the library converts a few dozen fixed
    // texts, each once. Values of an unordered_map never move.
    static std::unordered_map<const char*, std::string> converted;
    auto found = converted.find(utf8);
    if (found != converted.end()) return found->second.c_str();
    std::string text(std::strlen(utf8) + 1, '\0');
    text.resize(Utf8ToCp1251(utf8, text.data(), text.size()));
    return converted.emplace(utf8, std::move(text)).first->second.c_str();
}

}  // namespace orvel
