#include "archive/archive_location.h"

#include <QUrl>
#include <QUrlQuery>

#include "support/user_folders.h"

namespace archive {

ArchiveLocation ArchiveLocation::SQLiteFile(const QString& file) {
    ArchiveLocation location;
    location.file = file;
    return location;
}

QString ArchiveLocation::Describe() const {
    if (kind == Kind::SQLite) return file;
    return QStringLiteral("postgres://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

QString DefaultArchiveFile() {
    return DefaultArchiveFile(ws::UserDataFolder());
}

QString DefaultQueueFile() {
    return DefaultQueueFile(ws::UserDataFolder());
}

QString DefaultArchiveFile(const QString& dataFolder) {
    return dataFolder + "/archive.sqlite";
}

QString DefaultQueueFile(const QString& dataFolder) {
    return dataFolder + "/archive-queue.json";
}

ArchiveLocation LocationFromSettings(const std::function<QString(const QString& key)>& value,
                                     const QString& dataFolder) {
    ArchiveLocation location = ArchiveLocation::SQLiteFile(DefaultArchiveFile(dataFolder));
    const QString file = value("File").trimmed();
    if (!file.isEmpty()) location.file = file;
    const QString driver = value("Driver").trimmed().toLower();
    const QString host = value("Host").trimmed();
    if ((driver != "postgres" && driver != "postgresql") || host.isEmpty()) return location;
    ArchiveLocation server;
    server.kind = ArchiveLocation::Kind::PostgreSQL;
    server.host = host;
    const int port = value("Port").trimmed().toInt();
    server.port = port > 0 ? port : 5432;
    server.database = value("Database").trimmed();
    if (server.database.isEmpty()) server.database = "orvel";
    server.user = value("User").trimmed();
    server.password = value("Password");
    return server;
}

ArchiveLocation LocationFromText(const QString& text) {
    const QUrl url(text);
    if (!url.isValid() || (url.scheme() != "postgres" && url.scheme() != "postgresql"))
        return ArchiveLocation::SQLiteFile(text);
    ArchiveLocation server;
    server.kind = ArchiveLocation::Kind::PostgreSQL;
    // A Unix socket's folder comes as ?host=/folder, as libpq takes it.
    const QUrlQuery query(url);
    server.host =
        query.hasQueryItem("host") ? query.queryItemValue("host", QUrl::FullyDecoded) : url.host();
    server.port = url.port(5432);
    server.database = url.path().mid(1);
    if (server.database.isEmpty()) server.database = "orvel";
    server.user = url.userName();
    server.password = url.password();
    return server;
}

}  // namespace archive
