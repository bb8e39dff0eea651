// A throw-away PostgreSQL cluster for tests: created in a temporary folder,
// reachable only through a Unix socket in that folder (no TCP port), and
// removed at the end. initdb and postgres refuse to run as root, so as
// root (CI) they run as the user postgres.
#ifndef ORVEL_TESTS_ARCHIVE_PG_CLUSTER_H
#define ORVEL_TESTS_ARCHIVE_PG_CLUSTER_H

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "archive/archive_location.h"

namespace testing_archive {

class PgCluster {
  public:
    PgCluster() = default;
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Creates and starts the cluster; false with `error` set when the
    // server is not installed or does not start.
    bool Create(QString* error);
    bool Start(QString* error = nullptr);
    bool Stop();
    bool Running() const { return running_; }

    archive::ArchiveLocation Location(const QString& database = "postgres") const;

  private:
    bool Run(const QString& program, const QStringList& arguments, QString* error);

    std::unique_ptr<QTemporaryDir> dir_;
    QString bin_;
    bool asPostgresUser_ = false;
    bool running_ = false;
};

}  // namespace testing_archive

#endif
