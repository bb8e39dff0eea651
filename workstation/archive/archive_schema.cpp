#include "archive/archive_schema.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <vector>

#include "host/pressure_units.h"
#include "orvel/orvel_api.h"

namespace archive {

namespace {

bool IsPostgres(const QSqlDatabase& db) {
    return db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

// One step from version n - 1 to n. "%ID%" is the dialect's generated key.
// `convert` moves data the statements cannot (none: nothing to move).
struct Migration {
    int version;
    std::vector<const char*> statements;
    bool (*convert)(QSqlDatabase& db, QString* error) = nullptr;
};

// Runs stored before the display unit had columns of its own kept its
// factor in the settings text ("unit=0;...;unitFactor=0.001"): taken out
// once, here, so that nothing reads that text again.
bool FillProtocolColumnsOfOldRuns(QSqlDatabase& db, QString* error) {
    QSqlQuery dial(db);
    dial.prepare(
        "UPDATE runs SET dial_gauge = 1 WHERE id IN"
        " (SELECT run_id FROM run_devices WHERE signal_type = ?)");
    dial.addBindValue(static_cast<int>(ORVEL_SIGNAL_DIAL_GAUGE));
    if (!dial.exec()) {
        *error = dial.lastError().text();
        return false;
    }
    QSqlQuery runs(db);
    if (!runs.exec("SELECT id, calibrator_settings FROM runs")) {
        *error = runs.lastError().text();
        return false;
    }
    QSqlQuery set(db);
    set.prepare("UPDATE runs SET unit_factor = ?, display_unit = ? WHERE id = ?");
    while (runs.next()) {
        double factor = 1;
        int unit = -1;
        for (const QString& item : runs.value(1).toString().split(';')) {
            bool ok = false;
            if (item.startsWith("unitFactor=")) {
                const double v = item.mid(11).toDouble(&ok);
                if (ok && v > 0) factor = v;
            } else if (item.startsWith("unit=")) {
                const int v = item.mid(5).toInt(&ok);
                if (ok) unit = v;
            }
        }
        const host::PressureUnit* named = host::PressureUnitAt(unit);
        set.addBindValue(factor);
        set.addBindValue(named != nullptr ? QString::fromUtf8(named->name) : QString(""));
        set.addBindValue(runs.value(0));
        if (!set.exec()) {
            *error = set.lastError().text();
            return false;
        }
    }
    return true;
}

const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> steps = {
        {1,
         {"CREATE TABLE archive_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
          "CREATE TABLE runs ("
          " id %ID%, uid TEXT NOT NULL UNIQUE, kind INTEGER NOT NULL, stopped INTEGER NOT NULL,"
          " ended_at TEXT NOT NULL, workstation TEXT NOT NULL, protocol_path TEXT NOT NULL,"
          " protocol_number TEXT NOT NULL, protocol_date TEXT NOT NULL,"
          " is_calibration INTEGER NOT NULL, is_periodic INTEGER NOT NULL,"
          " ambient_temperature TEXT NOT NULL, ambient_humidity TEXT NOT NULL,"
          " ambient_pressure TEXT NOT NULL, reference_equipment TEXT NOT NULL,"
          " ready_time INTEGER NOT NULL, ready_corridor DOUBLE PRECISION,"
          " analysis_factor DOUBLE PRECISION, strict_mode INTEGER NOT NULL,"
          " table_decimals INTEGER NOT NULL, range_base DOUBLE PRECISION,"
          " range_span DOUBLE PRECISION, family INTEGER NOT NULL, calibrator_serial TEXT NOT NULL,"
          " calibrator_model TEXT NOT NULL, external_serial INTEGER NOT NULL,"
          " calibrator_settings TEXT NOT NULL)",
          "CREATE INDEX runs_ended_at ON runs (ended_at)",
          "CREATE TABLE run_devices ("
          " run_id BIGINT NOT NULL REFERENCES runs (id), channel INTEGER NOT NULL,"
          " name TEXT NOT NULL, model TEXT NOT NULL, serial TEXT NOT NULL,"
          " inventory TEXT NOT NULL, owner TEXT NOT NULL, allowed_error DOUBLE PRECISION,"
          " damping DOUBLE PRECISION, transfer_function INTEGER NOT NULL,"
          " lower_limit DOUBLE PRECISION, upper_limit DOUBLE PRECISION,"
          " lower_limit_kpa DOUBLE PRECISION, upper_limit_kpa DOUBLE PRECISION,"
          " unit TEXT NOT NULL, output_low DOUBLE PRECISION, output_high DOUBLE PRECISION,"
          " output_unit TEXT NOT NULL, signal_type INTEGER NOT NULL,"
          " kpa_factor DOUBLE PRECISION, passed INTEGER NOT NULL,"
          " PRIMARY KEY (run_id, channel))",
          "CREATE INDEX run_devices_serial ON run_devices (serial)",
          "CREATE TABLE run_points ("
          " run_id BIGINT NOT NULL REFERENCES runs (id), channel INTEGER NOT NULL,"
          " row_index INTEGER NOT NULL, percent DOUBLE PRECISION, reference_kpa DOUBLE PRECISION,"
          " electrical DOUBLE PRECISION, ideal_electrical DOUBLE PRECISION,"
          " pressure DOUBLE PRECISION, pressure_kpa DOUBLE PRECISION,"
          " reduced_error DOUBLE PRECISION, uncertainty DOUBLE PRECISION,"
          " PRIMARY KEY (run_id, channel, row_index))"}},
        // Relay checks keep their settings and findings; a run keeps the
        // protocol's document fields (a JSON list of [key, text]); the HART
        // operations that change a transmitter are logged.
        {2,
         {"ALTER TABLE runs ADD COLUMN relay1_selected INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE runs ADD COLUMN relay2_selected INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE runs ADD COLUMN relay1_nominal DOUBLE PRECISION",
          "ALTER TABLE runs ADD COLUMN relay2_nominal DOUBLE PRECISION",
          "ALTER TABLE runs ADD COLUMN relay1_hysteresis DOUBLE PRECISION",
          "ALTER TABLE runs ADD COLUMN relay2_hysteresis DOUBLE PRECISION",
          "ALTER TABLE runs ADD COLUMN document_fields TEXT NOT NULL DEFAULT ''",
          "CREATE TABLE run_relays ("
          " run_id BIGINT NOT NULL REFERENCES runs (id), channel INTEGER NOT NULL,"
          " relay1_active INTEGER NOT NULL, relay1_on DOUBLE PRECISION,"
          " relay1_off DOUBLE PRECISION, relay2_active INTEGER NOT NULL,"
          " relay2_on DOUBLE PRECISION, relay2_off DOUBLE PRECISION,"
          " PRIMARY KEY (run_id, channel))",
          "CREATE TABLE hart_operations ("
          " id %ID%, uid TEXT NOT NULL UNIQUE, at TEXT NOT NULL, workstation TEXT NOT NULL,"
          " operation TEXT NOT NULL, channel INTEGER NOT NULL, serial TEXT NOT NULL,"
          " ok INTEGER NOT NULL, detail TEXT NOT NULL)",
          "CREATE INDEX hart_operations_serial ON hart_operations (serial, at)"}},
        // A run keeps what its protocol is written with: the display unit
        // and its factor, whether the readings were taken by eye (a dial
        // gauge), each device's method document. Runs stored before were
        // written in dial gauge mode when one of their devices was a dial
        // gauge, as the set-up decided then. And who made it with what:
        // operator, program and library, the calibrator's due date, the
        // template (unknown for runs stored before: empty).
        {3,
         {"ALTER TABLE runs ADD COLUMN display_unit TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE runs ADD COLUMN unit_factor DOUBLE PRECISION",
          "ALTER TABLE runs ADD COLUMN dial_gauge INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE runs ADD COLUMN operator_name TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE runs ADD COLUMN program_version TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE runs ADD COLUMN library_version TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE runs ADD COLUMN calibrator_due TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE runs ADD COLUMN template_path TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE run_devices ADD COLUMN method_document TEXT NOT NULL DEFAULT ''"},
         FillProtocolColumnsOfOldRuns},
        // Tamper evidence: one hash chain over every entry (its first entry
        // says where it starts; ArchiveStore chains what was stored before).
        // Nothing stored is changed any more: a protocol written for a run
        // is an entry of its own, with the revision of the run's table it
        // shows, its document fields and the SHA-256 of its file; rows the
        // operator deleted or added after the run are a revision of it.
        {4,
         {"CREATE TABLE chain ("
          " seq %ID%, kind TEXT NOT NULL, entry_uid TEXT NOT NULL, at TEXT NOT NULL,"
          " note TEXT NOT NULL, hash TEXT NOT NULL)",
          "CREATE UNIQUE INDEX chain_entries ON chain (kind, entry_uid)",
          "CREATE TABLE run_revisions ("
          " id %ID%, uid TEXT NOT NULL UNIQUE, run_uid TEXT NOT NULL, number INTEGER NOT NULL,"
          " made_at TEXT NOT NULL, workstation TEXT NOT NULL, operator_name TEXT NOT NULL,"
          " removed_rows TEXT NOT NULL, added_rows TEXT NOT NULL, points TEXT NOT NULL)",
          "CREATE UNIQUE INDEX run_revisions_run ON run_revisions (run_uid, number)",
          "CREATE TABLE protocols ("
          " id %ID%, uid TEXT NOT NULL UNIQUE, run_uid TEXT NOT NULL, revision INTEGER NOT NULL,"
          " written_at TEXT NOT NULL, workstation TEXT NOT NULL, operator_name TEXT NOT NULL,"
          " path TEXT NOT NULL, sha256 TEXT NOT NULL, document_fields TEXT NOT NULL)",
          "CREATE INDEX protocols_run ON protocols (run_uid, id)"}},
    };
    return steps;
}

QString Dialect(const QSqlDatabase& db, QString statement) {
    return statement.replace(
        "%ID%", IsPostgres(db) ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
}

bool Exec(QSqlDatabase& db, const QString& statement, QString* error) {
    QSqlQuery query(db);
    if (query.exec(statement)) return true;
    *error = query.lastError().text();
    return false;
}

}  // namespace

int StoredSchemaVersion(QSqlDatabase& db, QString* error) {
    // A query on the catalog is the first read of the file: a file that is
    // not a database fails here.
    QSqlQuery tables(db);
    const bool postgres = IsPostgres(db);
    const QString list = postgres ? "SELECT table_name FROM information_schema.tables"
                                    " WHERE table_schema = current_schema()"
                                  : "SELECT name FROM sqlite_master WHERE type = 'table'"
                                    " AND name NOT LIKE 'sqlite_%'";
    if (!tables.exec(list)) {
        *error = QStringLiteral("не читается как база данных: %1").arg(tables.lastError().text());
        return -1;
    }
    QStringList names;
    while (tables.next()) names << tables.value(0).toString();
    if (names.isEmpty()) return 0;
    if (!names.contains("archive_meta")) {
        *error = QStringLiteral("это база данных другой программы (нет таблицы archive_meta)");
        return -1;
    }
    QSqlQuery version(db);
    if (!version.exec("SELECT value FROM archive_meta WHERE name = 'schema_version'") ||
        !version.next()) {
        *error = QStringLiteral("в архиве не записана версия схемы");
        return -1;
    }
    bool ok = false;
    const int value = version.value(0).toString().toInt(&ok);
    if (!ok || value < 1) {
        *error = QStringLiteral("версия схемы архива не читается: \"%1\"")
                     .arg(version.value(0).toString());
        return -1;
    }
    return value;
}

bool MigrateSchema(QSqlDatabase& db, int target, QString* error, const AfterStepFn& afterStep) {
    const bool postgres = IsPostgres(db);
    // SQLite: take the write lock at once. PostgreSQL: one advisory lock
    // for every bench that opens the archive.
    if (!(postgres ? db.transaction() : Exec(db, "BEGIN IMMEDIATE", error))) {
        if (error->isEmpty()) *error = db.lastError().text();
        return false;
    }
    auto fail = [&](const QString& why) {
        *error = why;
        db.rollback();
        return false;
    };
    if (postgres && !Exec(db, "SELECT pg_advisory_xact_lock(7316420)", error)) return fail(*error);
    // Read again under the lock: another bench may have done the work.
    QString readError;
    const int from = StoredSchemaVersion(db, &readError);
    if (from < 0) return fail(readError);
    if (from > target) return fail(QStringLiteral("схема архива уже новее (%1)").arg(from));
    for (const Migration& step : Migrations()) {
        if (step.version <= from || step.version > target) continue;
        for (const char* statement : step.statements)
            if (!Exec(db, Dialect(db, QString::fromUtf8(statement)), error)) return fail(*error);
        if (step.convert != nullptr && !step.convert(db, error)) return fail(*error);
        if (afterStep && !afterStep(db, step.version, error)) return fail(*error);
    }
    QSqlQuery set(db);
    set.prepare(from == 0 ? "INSERT INTO archive_meta (name, value) VALUES ('schema_version', ?)"
                          : "UPDATE archive_meta SET value = ? WHERE name = 'schema_version'");
    set.addBindValue(QString::number(target));
    if (!set.exec()) return fail(set.lastError().text());
    if (!db.commit()) return fail(db.lastError().text());
    return true;
}

}  // namespace archive
