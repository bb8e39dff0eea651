// orvelctl speaks English on both of its outputs; the library's own state
// and error texts are Russian operator texts of the workstation. These give
// their English wording. What a device says (a HART response text, a model
// name, a unit) is data and stays as the device has it.
#ifndef ORVELCTL_LIBRARY_TEXTS_H
#define ORVELCTL_LIBRARY_TEXTS_H

#include <string>

namespace orvelctl {

// The English wording of a library state or channel text (UTF-8); a text it
// does not know comes back unchanged.
std::string EnglishStateText(const std::string& utf8);

// What a library error notice (ORVEL_ERROR_...) means; empty for an unknown
// code.
std::string EnglishErrorText(int code);

}  // namespace orvelctl

#endif
