/*
 * Works out where the program keeps its settings, data and documents, from the XDG variables, the
 * desktop's documents folder and the home folder. The folder functions only build paths and create
 * nothing, so EnsureFolder has to be called before writing into one.
 */
#include "user_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ws {

namespace {

constexpr const char* kAppFolder = "orvel";

// $name when it holds an absolute path, else `fallback` under the home
// folder.
QString XdgFolder(const char* name, const QString& fallback) {
    const QString value = QString::fromLocal8Bit(qgetenv(name));
    // A relative value is ignored as if unset. XDG_CONFIG_HOME=/srv/cfg/ is cleaned to /srv/cfg,
    // so the settings folder becomes /srv/cfg/orvel.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + "/" + fallback);
}

}  // namespace

QString UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config") + "/" + kAppFolder;
}

QString UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share") + "/" + kAppFolder;
}

QString UserDocumentsFolder() {
    // The desktop's documents folder (user-dirs.dirs), else ~/Documents.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QDir::isAbsolutePath(documents))
        documents = QDir::homePath() + "/Documents";
    return QDir::cleanPath(documents) + "/Orvel";
}

QString ProjectsFolder() {
    return UserDocumentsFolder() + "/projects";
}

QString ReportsFolder() {
    return UserDocumentsFolder() + "/reports";
}

QString GraphExportsFolder() {
    return UserDocumentsFolder() + "/graphs";
}

bool EnsureFolder(const QString& folder) {
    // Missing parent folders are created too, and a folder that already exists counts as success.
    return QDir().mkpath(folder);
}

// A file beside the program wins over the user's own. The fallback path is returned unchecked, so
// callers must expect that it may not exist.
QString FindConfigFile(const QString& fileName, const QString& programFolder) {
    if (!programFolder.isEmpty()) {
        const QString beside = programFolder + "/" + fileName;
        if (QFileInfo(beside).isFile()) return beside;
    }
    return UserConfigFolder() + "/" + fileName;
}

}  // namespace ws
