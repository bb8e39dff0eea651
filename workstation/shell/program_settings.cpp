#include "program_settings.h"

#include <QFileInfo>

#include "file_access.h"

namespace arm {

QString ProgramSettingsPath(const QString& programFolder) {
    return programFolder + "/arm_orvel.ini";
}

QString DefaultProjectPath(const QString& programFolder) {
    return programFolder + "/default.aip";
}

QRect ReadWindowGeometry(const ws::IniFile& ini, const QRect& current) {
    return QRect(ini.ReadInteger("MainForm", "Left", current.left()),
                 ini.ReadInteger("MainForm", "Top", current.top()),
                 ini.ReadInteger("MainForm", "Width", current.width()),
                 ini.ReadInteger("MainForm", "Height", current.height()));
}

void WriteWindowGeometry(ws::IniFile& ini, const QRect& geometry) {
    ini.WriteInteger("MainForm", "Left", geometry.left());
    ini.WriteInteger("MainForm", "Top", geometry.top());
    ini.WriteInteger("MainForm", "Width", geometry.width());
    ini.WriteInteger("MainForm", "Height", geometry.height());
}

QRect KeepOnScreen(QRect wanted, const QRect& available) {
    if (available.isEmpty()) return wanted;
    if (wanted.right() > available.right()) wanted.moveRight(available.right());
    if (wanted.bottom() > available.bottom()) wanted.moveBottom(available.bottom());
    if (wanted.left() < available.left()) wanted.moveLeft(available.left());
    if (wanted.top() < available.top()) wanted.moveTop(available.top());
    return wanted;
}

QString ReadProjectFileName(const ws::IniFile& ini, const QString& programFolder) {
    const QString fallback = DefaultProjectPath(programFolder);
    const QString name = ini.ReadString("Path", "ProjectFileName", fallback);
    return QFileInfo::exists(name) ? name : fallback;
}

void WriteProjectFileName(ws::IniFile& ini, const QString& projectFileName) {
    ini.WriteString("Path", "ProjectFileName", projectFileName);
}

bool SettingsFileWritable(const QString& path) {
    const QFileInfo file(path);
    return file.exists() && file.isFile() && !FileIsReadOnly(file);
}

}  // namespace arm
