// Where the workstation keeps the operator's files on this system. The
// program's own folder is read-only once installed, and the current
// directory is whatever the desktop started the program in, so neither
// holds anything the operator makes.
//
//   configuration  ${XDG_CONFIG_HOME:-~/.config}/orvel        arm_orvel.ini, mp.ini
//   data           ${XDG_DATA_HOME:-~/.local/share}/orvel     archive
//   documents      <desktop documents folder>/Orvel          projects/, reports/, graphs/
//
// Files shipped beside the program (a portable install's arm_orvel.ini,
// mp.ini, catalogs, templates) are still read from there: `FindConfigFile`
// says which copy is in force.
#ifndef WS_SUPPORT_USER_FOLDERS_H
#define WS_SUPPORT_USER_FOLDERS_H

#include <QString>

namespace ws {

// Absolute folders; none is created by asking (see `EnsureFolder`). An
// XDG variable holding a relative path is ignored, as the XDG rules say.
QString UserConfigFolder();
QString UserDataFolder();
QString UserDocumentsFolder();
QString ProjectsFolder();
QString ReportsFolder();
QString GraphExportsFolder();

// Creates the folder and its parents; true when it exists afterwards.
bool EnsureFolder(const QString& folder);

// The copy of a configuration file in force: the one beside the program
// when it exists there (portable install), otherwise the one in the user's
// configuration folder (which need not exist yet).
QString FindConfigFile(const QString& fileName, const QString& programFolder);

}  // namespace ws

#endif
