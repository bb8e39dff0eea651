// The archive and the protocol writer speak to the workstation operator in
// Russian; orvelctl's notes are English. These give orvelctl's wording.
#ifndef ORVELCTL_MODULE_TEXTS_H
#define ORVELCTL_MODULE_TEXTS_H

#include <string>

namespace orvelctl {

// What a protocol writer's error code (report::k...) means.
std::string EnglishReportError(int code);

}  // namespace orvelctl

#endif
