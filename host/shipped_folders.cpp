/*
 * Finds the shipped folders by probing for the library file beside the program; failing that,
 * joins the build's relative paths to the program's folder, without checking that the result
 * exists.
 */
#include "host/shipped_folders.h"

#include <filesystem>
#include <system_error>

namespace host {

namespace {

// Set by the build from the install layout, relative to the programs'
// folder.
#ifndef ORVEL_PROGRAMS_TO_LIBRARIES
#define ORVEL_PROGRAMS_TO_LIBRARIES "../lib/orvel"
#endif
#ifndef ORVEL_PROGRAMS_TO_DATA
#define ORVEL_PROGRAMS_TO_DATA "../share/orvel"
#endif

std::string Below(const std::string& programFolder, const char* relative) {
    // Purely textual: /usr/bin with ../lib/orvel gives /usr/lib/orvel, and symbolic links are not
    // followed.
    std::string folder =
        (std::filesystem::path(programFolder) / relative).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

ShippedFolders FindShippedFolders(const std::string& programFolder) {
    std::error_code error;
    // With `error` passed, a failed probe counts as absent instead of throwing.
    if (std::filesystem::is_regular_file(programFolder + "/" + LinkLibraryFileName(), error))
        return {programFolder, programFolder};
    return {Below(programFolder, ORVEL_PROGRAMS_TO_LIBRARIES),
            Below(programFolder, ORVEL_PROGRAMS_TO_DATA)};
}

LibraryLocation DefaultLibraryLocation(const std::string& programFolder) {
    return {programFolder + "/" + LinkLibraryFileName(),
            Below(programFolder, ORVEL_PROGRAMS_TO_LIBRARIES) + "/" + LinkLibraryFileName()};
}

}  // namespace host
