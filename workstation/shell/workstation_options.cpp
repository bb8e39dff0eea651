#include "workstation_options.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "port_list.h"
#include "support/program_info.h"

namespace arm {

namespace {
bool ParseFamily(const QString& text, int* family) {
    if (text == "brask")
        *family = 0;
    else if (text == "orvel")
        *family = 1;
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
    options.library = DefaultLibraryLocation(options.programFolder.toStdString());
    options.attachSimulator = AttachSimulatedBench;
    options.bindingMessages = [](const std::string& text) {
        QMessageBox::critical(nullptr, QString(), QString::fromStdString(text), QMessageBox::Ok);
    };
    return options;
}

bool ApplyCommandLine(const QStringList& arguments, WorkstationOptions& options, QString* error) {
    bool familyGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (arg == "--simulate" && hasValue) {
            options.simulate = arguments[++i];
            int family = 0;
            if (!ParseFamily(options.simulate, &family)) {
                if (error) *error = "--simulate takes brask or orvel";
                return false;
            }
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
