// Where the result archive lives: an SQLite file in the user's data folder
// (nothing to set up), or a PostgreSQL server that several benches share,
// named in the program settings:
//
//   [Archive]
//   Driver=postgres        ; or sqlite (the default)
//   Host=db.lab.local      ; a host name, or the folder of a Unix socket
//   Port=5432
//   Database=orvel
//   User=bench
//   Password=...
//   File=/path/archive.sqlite   ; sqlite only; default in the data folder
#ifndef ARM_ARCHIVE_ARCHIVE_LOCATION_H
#define ARM_ARCHIVE_ARCHIVE_LOCATION_H

#include <QString>
#include <functional>

namespace archive {

struct ArchiveLocation {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString file;  // SQLite
    QString host;  // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;

    static ArchiveLocation SQLiteFile(const QString& file);
    // The operator-readable name of the place, without the password.
    QString Describe() const;
};

// The archive file in the user's data folder (ws::UserDataFolder()), and
// the queue file beside it.
QString DefaultArchiveFile();
QString DefaultQueueFile();
// The same in another data folder.
QString DefaultArchiveFile(const QString& dataFolder);
// The local queue of runs waiting to be written, beside the default file.
QString DefaultQueueFile(const QString& dataFolder);

// The place the settings name, through `value` (key -> text, empty when
// missing: Driver, Host, Port, Database, User, Password, File); the SQLite
// file in `dataFolder` unless Driver names postgres and Host is given.
ArchiveLocation LocationFromSettings(const std::function<QString(const QString& key)>& value,
                                     const QString& dataFolder);

// A location written on a command line: a file path (SQLite), or
// postgres://user[:password]@host[:port]/database, or
// postgres://user@/database?host=/socket/folder for a Unix socket.
ArchiveLocation LocationFromText(const QString& text);

}  // namespace archive

#endif
