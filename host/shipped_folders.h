// Where a program finds what ships with it. A build tree and a portable
// install keep everything beside the programs. The installed package puts
// the programs in <prefix>/bin, the link library, the office helper and the
// plug-ins in <prefix>/lib/<multiarch>/orvel, and the data (catalogs, model
// codes, protocol templates) in <prefix>/share/orvel; those two are found
// from the program's own folder, so the package works under any prefix.
#ifndef ORVEL_HOST_SHIPPED_FOLDERS_H
#define ORVEL_HOST_SHIPPED_FOLDERS_H

#include <string>

#include "host/link_loader.h"

namespace host {

struct ShippedFolders {
    // The link library, the office helper arm_calc, plug-ins.
    std::string libraries;
    // Catalogs, ModelCodes.ini, template_xml/.
    std::string data;
};

// The link library beside the program marks a build tree or a portable
// install: everything is there. Otherwise the installed layout around
// `programFolder` (normalised, no trailing separator).
ShippedFolders FindShippedFolders(const std::string& programFolder);

// The link library beside the program, else the installed one.
LibraryLocation DefaultLibraryLocation(const std::string& programFolder);

}  // namespace host

#endif
