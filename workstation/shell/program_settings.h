// The program settings file beside the program: window geometry, the
// current project file and the checked COM-port items. It is read once at
// start and written once at close, and only when it already exists and may
// be written: the program never creates it.
#ifndef ARM_SHELL_PROGRAM_SETTINGS_H
#define ARM_SHELL_PROGRAM_SETTINGS_H

#include <QRect>
#include <QString>

#include "support/ini_file.h"

namespace arm {

// The window's design geometry, also the default of the settings file.
inline constexpr QRect kDesignGeometry{339, 107, 1171, 866};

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

// The project file named in section Path, or the default project of the
// program folder when it names no existing file.
QString ReadProjectFileName(const ws::IniFile& ini, const QString& programFolder);
void WriteProjectFileName(ws::IniFile& ini, const QString& projectFileName);

// Whether the settings file may be written back: it exists and is not
// read-only.
bool SettingsFileWritable(const QString& path);

}  // namespace arm

#endif
