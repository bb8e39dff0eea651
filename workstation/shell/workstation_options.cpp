/*
 * Settles how a run is set up, in two steps: DefaultWorkstationOptions fills in folders, library
 * location and callbacks, then ApplyCommandLine overwrites single fields from the arguments.
 * WantsUsage has to be asked before that, because ApplyCommandLine rejects --help as unknown.
 */
#include "workstation_options.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <string>

#include "host/shipped_folders.h"
#include "port_list.h"
#include "support/program_info.h"

namespace arm {

namespace {
// Matches exactly and in lower case. On a mismatch *family is left untouched, so a bad --family
// value does not disturb the family already set.
bool ParseFamily(const QString& text, int* family) {
    if (text == "brask")
        *family = ORVEL_FAMILY_BRASK;
    else if (text == "orvel")
        *family = ORVEL_FAMILY_ORVEL;
    else
        return false;
    return true;
}
}  // namespace

void UseBuildVersion() {
#ifdef ARM_FILE_VERSION
    QCoreApplication::setApplicationVersion(QStringLiteral(ARM_FILE_VERSION));
#endif
}

WorkstationOptions DefaultWorkstationOptions() {
    WorkstationOptions options;
    options.programFolder = ws::ProgramFolder();
    const std::string programFolder = options.programFolder.toStdString();
    const host::ShippedFolders shipped = host::FindShippedFolders(programFolder);
    options.dataFolder = QString::fromStdString(shipped.data);
    options.helperFolder = QString::fromStdString(shipped.libraries);
    options.library = host::DefaultLibraryLocation(programFolder);
    // Only stored here; a bench is built when the callback is called.
    options.attachSimulator = AttachSimulatedBench;
    options.bindingMessages = [](const std::string& text) {
        QMessageBox::critical(nullptr, QString(), QString::fromStdString(text), QMessageBox::Ok);
    };
    return options;
}

const char* WorkstationUsage() {
    return "usage: arm_brask [--family brask|orvel] [--simulate brask|orvel] [--library PATH]\n"
           "                 [--ports-dir DIR]\n"
           "  --family F      the calibrator family of the workstation (default brask)\n"
           "  --simulate F    a simulated calibrator of family F behind COM5 and its external\n"
           "                  module behind COM6, connected at start\n"
           "  --library PATH  the link library to load (default: liborvel.so beside the program,\n"
           "                  else the installed one)\n"
           "  --ports-dir DIR the ports directory (default ~/.config/orvel/ports)\n"
           "  --help, -h      this text\n";
}

// Works on the raw argv, so it needs no application object.
bool WantsUsage(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

// Fields are set while the arguments are read: a repeated option takes its last value, and after a
// failure the options before the bad one stay applied.
bool ApplyCommandLine(const QStringList& arguments, WorkstationOptions& options, QString* error) {
    bool familyGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // An option in last place has no value and ends in the final branch: a lone --library
        // reports "unknown argument: --library".
        const bool hasValue = i + 1 < arguments.size();
        if (arg == "--simulate" && hasValue) {
            // The increment consumes the value, so the loop does not read it as an option.
            options.simulate = arguments[++i];
            int family = ORVEL_FAMILY_BRASK;
            if (!ParseFamily(options.simulate, &family)) {
                if (error) *error = "--simulate takes brask or orvel";
                return false;
            }
            // An explicit --family wins in either order. "--family orvel --simulate brask" keeps
            // Orvel because familyGiven is set; with the two swapped, --family overwrites the
            // family later.
            if (!familyGiven) options.family = family;
        } else if (arg == "--family" && hasValue) {
            if (!ParseFamily(arguments[++i], &options.family)) {
                if (error) *error = "--family takes brask or orvel";
                return false;
            }
            familyGiven = true;
        } else if (arg == "--ports-dir" && hasValue) {
            options.portsDir = arguments[++i];
        } else if (arg == "--library" && hasValue) {
            options.library.primary = arguments[++i].toStdString();
        } else {
            if (error) *error = "unknown argument: " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace arm
