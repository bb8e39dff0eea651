// How one run of the workstation is set up: where its files and its library
// are, which family it is configured for, where the ports are, and whether it
// runs on the built-in simulator. The program fills it from its command line;
// tests fill it themselves.
#ifndef ARM_SHELL_WORKSTATION_OPTIONS_H
#define ARM_SHELL_WORKSTATION_OPTIONS_H

#include <QString>
#include <QStringList>
#include <functional>

#include "link_binding.h"
#include "orvel/orvel_api.h"
#include "training_bench.h"

namespace arm {

class WorkstationContext;

struct WorkstationOptions {
    // Folder of a portable install's settings file and the default project.
    QString programFolder;
    // What ships with the program (host/shipped_folders.h): the catalogs,
    // model codes and templates; the office helper and the plug-ins. Empty:
    // the program folder, as in a build tree.
    QString dataFolder;
    QString helperFolder;
    host::LibraryLocation library;
    // The family written into the record: Brask (the delivered
    // configuration) or Orvel.
    int family = ORVEL_FAMILY_BRASK;
    // The folder the library looks in for COMn entries (`--ports-dir`);
    // empty leaves the library's own choice (DefaultPortsDir()).
    QString portsDir;
    // Where the system's device nodes come and go (watched for the menu).
    QString devDir = "/dev";
    // "brask" or "orvel": run on the in-process simulated calibrator.
    QString simulate;
    // Runs the library on its virtual clock: time moves only when the host
    // pumps it (tests and scripted demonstrations).
    bool virtualClock = false;

    // Shows a binding failure; by default an error box with an OK button.
    BindingMessageSink bindingMessages;
    // Puts the simulated bench behind COM numbers once the library is bound.
    std::function<SimulatorAttachment(WorkstationContext& context, const QString& family)>
        attachSimulator;
};

// Makes this build's file version the application's version, which the
// caption shows.
void UseBuildVersion();

// The defaults of an installed program.
WorkstationOptions DefaultWorkstationOptions();

// The command line's usage text, for --help.
const char* WorkstationUsage();
// True when the command line asks for the usage (--help or -h).
bool WantsUsage(int argc, char** argv);

// Applies the command line (`--simulate brask|orvel`, `--family brask|orvel`,
// `--ports-dir DIR`, `--library PATH`) to `options`. False with `error` set
// for an argument it does not understand.
bool ApplyCommandLine(const QStringList& arguments, WorkstationOptions& options, QString* error);

}  // namespace arm

#endif
