// Whether a file is a project the workstation can open. The INI reader
// takes anything (it keeps what parses and carries the rest), so opening a
// picture or an empty file by mistake would silently reset every control of
// the verification set-up to its default; this check comes first.
#ifndef ARM_SHELL_PROJECT_FILE_H
#define ARM_SHELL_PROJECT_FILE_H

#include <QString>

namespace arm {

// True when `path` is a readable text file holding at least one section a
// project writes (the set-up view's controls, a device record, a point set
// or the protocol template).
bool IsReadableProject(const QString& path);

}  // namespace arm

#endif
