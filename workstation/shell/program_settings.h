// The program settings file arm_orvel.ini: window geometry, the current
// project file and the checked COM-port items. It lives in the user's
// configuration folder; one beside the program (a portable install) is read
// and updated instead. Read once at start, written once at close.
#ifndef ARM_SHELL_PROGRAM_SETTINGS_H
#define ARM_SHELL_PROGRAM_SETTINGS_H

#include <QRect>
#include <QString>

#include "support/ini_file.h"

namespace arm {

// The window's design geometry, also the default of the settings file.
inline constexpr QRect kDesignGeometry{339, 107, 1171, 866};

// The settings file in force (see ws::FindConfigFile).
QString ProgramSettingsPath(const QString& programFolder);
QString DefaultProjectPath(const QString& programFolder);

// Window geometry from section MainForm; each key defaults to `current`.
QRect ReadWindowGeometry(const ws::IniFile& ini, const QRect& current);
void WriteWindowGeometry(ws::IniFile& ini, const QRect& geometry);

// Moves (never resizes) a window so that as much of it as fits lies on the
// available screen area: the design position reaches past a 1280-pixel-wide
// screen, and a stored position may be on a monitor that is gone. A window
// larger than the area keeps its top-left corner on it. An empty area
// changes nothing.
QRect KeepOnScreen(QRect wanted, const QRect& available);

// The project file named in section Path, else the default project of the
// program folder when there is one, else empty (no project open).
QString ReadProjectFileName(const ws::IniFile& ini, const QString& programFolder);
void WriteProjectFileName(ws::IniFile& ini, const QString& projectFileName);

// The external module's port checked in the settings (its menu item
// COMn of the window's module port menu), or 0.
int ReadCheckedModulePort(const ws::IniFile& ini);

// Whether the settings may be written to `path`, making the user's
// configuration folder when needed. A read-only file is left alone, and a
// missing one beside the program is not created.
bool PrepareSettingsFile(const QString& path, const QString& programFolder);

}  // namespace arm

#endif
