#include "program_settings.h"

#include <QFileInfo>

#include "support/user_folders.h"

namespace arm {

QString ProgramSettingsPath(const QString& programFolder) {
    return ws::FindConfigFile("arm_orvel.ini", programFolder);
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
    const QString name = ini.ReadString("Path", "ProjectFileName", QString());
    if (!name.isEmpty() && QFileInfo(name).isFile()) return name;
    const QString fallback = DefaultProjectPath(programFolder);
    return QFileInfo(fallback).isFile() ? fallback : QString();
}

void WriteProjectFileName(ws::IniFile& ini, const QString& projectFileName) {
    ini.WriteString("Path", "ProjectFileName", projectFileName);
}

int ReadCheckedModulePort(const ws::IniFile& ini) {
    const QString section = "_FormMain_menuExtTulm_port_";
    for (const QString& key : ini.Keys(section)) {
        if (!key.startsWith("COM", Qt::CaseInsensitive) || !ini.ReadBool(section, key, false))
            continue;
        bool ok = false;
        const int port = key.mid(3).toInt(&ok);
        if (ok && port > 0) return port;
    }
    return 0;
}

bool PrepareSettingsFile(const QString& path, const QString& programFolder) {
    const QFileInfo file(path);
    if (file.exists()) return file.isFile() && !ws::IsReadOnlyFile(path);
    // A portable install's file beside the program is only ever updated;
    // the user's own one is made on the first close.
    if (!programFolder.isEmpty() &&
        file.absolutePath() == QFileInfo(programFolder).absoluteFilePath())
        return false;
    return ws::EnsureFolder(file.absolutePath());
}

}  // namespace arm
