// The program's version as the caption shows it.
#ifndef ARM_SHELL_PROGRAM_VERSION_H
#define ARM_SHELL_PROGRAM_VERSION_H

#include <QString>

namespace arm {

// The four-part file version cut at its last "." twice: 1.9.0.0 gives 1.9.
QString ShortVersion(const QString& fileVersion);

// The short version of this build's file version.
QString GetProgramVersion();

}  // namespace arm

#endif
