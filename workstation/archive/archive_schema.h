// The archive's tables, grown by numbered migrations. Version 1 is the
// first archive ever written; each later version is reached from the one
// before it, so an archive of any age is brought up to date step by step
// and never rebuilt.
#ifndef ARM_ARCHIVE_ARCHIVE_SCHEMA_H
#define ARM_ARCHIVE_ARCHIVE_SCHEMA_H

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace archive {

// The version this program writes.
constexpr int kSchemaVersion = 4;

// The version whose migration starts the hash chain.
constexpr int kChainVersion = 4;

// The version stored in the open database: 0 for an empty database, -1
// when it cannot be read (`error` says why: not a database, a database
// of something else, a damaged file).
int StoredSchemaVersion(QSqlDatabase& db, QString* error);

// Brings the database from its version up to `target` (<= kSchemaVersion)
// in one transaction, holding a lock so that two benches opening a new
// archive at once do not both create it. False with `error` set, nothing
// changed.
// `afterStep`, when set, runs after each step inside the same transaction
// (the store chains the entries stored before the chain began).
using AfterStepFn = std::function<bool(QSqlDatabase& db, int version, QString* error)>;
bool MigrateSchema(QSqlDatabase& db, int target, QString* error, const AfterStepFn& afterStep = {});

}  // namespace archive

#endif
