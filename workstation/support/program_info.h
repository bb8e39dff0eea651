// Facts about the running program.
#ifndef WS_SUPPORT_PROGRAM_INFO_H
#define WS_SUPPORT_PROGRAM_INFO_H

#include <QString>

namespace ws {

// The folder of the program file, without a trailing separator;
// "Error GetModuleFileName()" when the program's file cannot be found.
QString ProgramFolder();

// True when the program runs with administrator rights (on Windows:
// member of the built-in Administrators group; elsewhere: effective user
// root).
bool IsUserAdmin();

// The program's version for the caption: the application version (file
// version such as "1.9.0.0") cut at its last "." twice, giving "1.9"; empty
// when no version is set.
QString GetProgramVersion();
// The cutting rule alone: "1.9.0.0" gives "1.9"; a text with fewer than two
// points gives an empty text.
QString ShortVersion(const QString& fileVersion);

}  // namespace ws

#endif
