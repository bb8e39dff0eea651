/*
 * Drives PostgreSQL's own command line programs to build, start and stop a private server. Create
 * must come first: it finds the programs, makes the folder, settles which user runs them and ends
 * in Start. After that Stop and Start may alternate, and running_ turns a repeated call into a
 * no-op.
 */
#include "tests/archive/pg_cluster.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace testing_archive {

namespace {

// The newest installed server's programs (Debian keeps them per version).
QString ServerBinFolder() {
    const QByteArray given = qgetenv("ORVEL_PG_BINDIR");
    if (!given.isEmpty()) return QString::fromLocal8Bit(given);
    QDir root("/usr/lib/postgresql");
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, because as text "9.6" would sort after "16".
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
    // Newest first, passing over versions whose folder lacks initdb.
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        const QString bin = root.filePath(*it + "/bin");
        if (QFileInfo(bin + "/initdb").isExecutable()) return bin;
    }
    return {};
}

}  // namespace

// The server must stop before dir_ is destroyed, since that deletes the data folder under it.
PgCluster::~PgCluster() {
    Stop();
}

bool PgCluster::Run(const QString& program, const QStringList& arguments, QString* error) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (asPostgresUser_)
        process.start("runuser",
                      QStringList{"-u", "postgres", "--", bin_ + "/" + program} + arguments);
    else
        process.start(bin_ + "/" + program, arguments);
    // A program that runs longer than 60 seconds counts as failed.
    const bool ok = process.waitForFinished(60000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error)
        *error = program + ": " + QString::fromLocal8Bit(process.readAll()) + process.errorString();
    return ok;
}

bool PgCluster::Create(QString* error) {
    bin_ = ServerBinFolder();
    if (bin_.isEmpty()) {
        *error = "PostgreSQL server programs not found (package postgresql)";
        return false;
    }
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvel-pg-XXXXXX");
    if (!dir_->isValid()) {
        *error = "no temporary folder";
        return false;
    }
    asPostgresUser_ = geteuid() == 0;
    // The temporary folder belongs to root at this point, so postgres could not create its data
    // there without the chown.
    if (asPostgresUser_) {
        const passwd* user = getpwnam("postgres");
        if (user == nullptr ||
            chown(QFile::encodeName(dir_->path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            *error = "cannot hand the folder to the user postgres";
            return false;
        }
    }
    if (!Run("initdb",
             {"-D", dir_->filePath("data"), "-A", "trust", "-U", "tester", "--no-sync", "-E",
              "UTF8", "--locale=C"},
             error))
        return false;
    return Start(error);
}

bool PgCluster::Start(QString* error) {
    if (running_) return true;
    // -k puts the socket into the temporary folder, and the empty address list turns TCP off.
    const QString options =
        QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off").arg(dir_->path());
    running_ = Run("pg_ctl",
                   {"-D", dir_->filePath("data"), "-o", options, "-l", dir_->filePath("server.log"),
                    "-w", "start"},
                   error);
    return running_;
}

bool PgCluster::Stop() {
    if (!running_) return true;
    // After a failed stop running_ stays true, so the destructor tries again.
    running_ = !Run("pg_ctl", {"-D", dir_->filePath("data"), "-m", "fast", "-w", "stop"}, nullptr);
    return !running_;
}

archive::ArchiveLocation PgCluster::Location(const QString& database) const {
    archive::ArchiveLocation location;
    location.kind = archive::ArchiveLocation::Kind::PostgreSQL;
    // libpq takes a host that begins with a slash as a socket folder.
    location.host = dir_ ? dir_->path() : QString();
    location.database = database;
    location.user = "tester";
    return location;
}

}  // namespace testing_archive
