/*
 * Stores runs, HART operations, revisions and protocols in an SQLite file or a PostgreSQL database
 * and links them in a hash chain. A write reconnects if needed, takes the chain's lock and head in
 * BeginWrite, inserts its rows, adds a chain entry for a new uid and finishes in EndWrite, so rows
 * and entry are committed together or not at all. A failed write marks the connection broken, and
 * the next call opens a new one. CheckChain rebuilds the records with the same row readers the
 * queries use, so a change in how a stored value is read can affect the check of old entries.
 */
#include "archive/archive_store.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "archive/archive_chain.h"
#include "archive/archive_schema.h"
#include "archive/run_record_json.h"

namespace archive {

namespace {

// Gives each store in the process its own connection name ("orvel-archive-0", "orvel-archive-1");
// addDatabase replaces an existing connection of the same name, so two stores sharing one would
// cut each other off. Atomic because stores can be created on different threads; only uniqueness
// matters, hence the relaxed order.
QAtomicInteger<int> storeCounter;

// NaN is unequal even to itself, so test for it with std::isnan, not with ==.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The PostgreSQL lock that serialises appends to the chain.
constexpr int kChainLock = 7316421;

// NaN ("no value" in the record) is stored as NULL and read back as NaN.
QVariant Num(double v) {
    // The null QVariant still carries the type double, so the driver binds a typed NULL rather
    // than an invalid value.
    return std::isnan(v) ? QVariant(QMetaType::fromType<double>()) : QVariant(v);
}
double NumOf(const QVariant& v) {
    return v.isNull() ? kNoValue : v.toDouble();
}

// Fixed-width UTC text: 10:08:09.010 at UTC+3 is stored as 07:08:09.010Z with its UTC date in
// front. Such texts sort in order of time, and the range filters and ORDER BY clauses on ended_at
// and at depend on that. Changing the format would break comparisons with rows already stored.
QString TimeText(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}
// Text that does not parse, an empty one included, gives an invalid time rather than an error.
// Milliseconds survive the round trip through TimeText.
QDateTime TimeOf(const QVariant& v) {
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.toUTC();
}

// Placeholders(3) gives "?, ?, ?".
QString Placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << "?";
    return marks.join(", ");
}

// A query that binds its values in order and reports its error.
struct Statement {
    QSqlQuery query;
    explicit Statement(const QSqlDatabase& db) : query(db) {}
    bool Prepare(const QString& sql) { return query.prepare(sql); }
    // Binds by position from 0, so `values` must follow the order of the question marks. One
    // prepared statement can be run many times: every position is bound again on each call, as
    // WriteRunRows does for its devices, points and relays.
    bool Run(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) {
            // A null text would be bound as NULL: texts are stored, if
            // empty, as empty texts.
            const QVariant& v = values[i];
            // The text columns filled through here are declared NOT NULL, so a default-constructed
            // QString left as it is would make the whole insert fail.
            const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
            query.bindValue(i, nullText ? QVariant(QString("")) : v);
        }
        return query.exec();
    }
    QString Error() const { return query.lastError().text(); }
};

// A list of pairs such as [["a","1"],["b",""]] rather than a JSON object, so the order of the
// fields and repeated keys are kept. No fields give "[]".
QString DocumentFieldsText(const std::vector<std::pair<QString, QString>>& fields) {
    QJsonArray list;
    for (const auto& [key, text] : fields) list.append(QJsonArray{key, text});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// What cannot be read gives no fields: they only fill a reprinted protocol.
std::vector<std::pair<QString, QString>> DocumentFieldsOf(const QString& text) {
    std::vector<std::pair<QString, QString>> fields;
    // Empty text, the column's default for runs stored before it existed, parses to a null
    // document whose array is empty, so the loop does not run. An element that is not exactly two
    // strings is skipped and the others are kept.
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonArray pair = v.toArray();
        if (pair.size() == 2 && pair[0].isString() && pair[1].isString())
            fields.emplace_back(pair[0].toString(), pair[1].toString());
    }
    return fields;
}

// The order must match RunValues item by item. A missing column shows up as an error when the
// insert runs, but two swapped columns of the same type would be stored in each other's place
// without any error. The id is absent because the database generates it.
const char* const kRunColumns =
    "uid, kind, stopped, ended_at, workstation, protocol_path, protocol_number, protocol_date,"
    " is_calibration, is_periodic, ambient_temperature, ambient_humidity, ambient_pressure,"
    " reference_equipment, ready_time, ready_corridor, analysis_factor, strict_mode,"
    " table_decimals, range_base, range_span, family, calibrator_serial, calibrator_model,"
    " external_serial, calibrator_settings, relay1_selected, relay2_selected, relay1_nominal,"
    " relay2_nominal, relay1_hysteresis, relay2_hysteresis, document_fields, display_unit,"
    " unit_factor, dial_gauge, operator_name, program_version, library_version, calibrator_due,"
    " template_path";

// Booleans go in as 1 or 0 because the columns are INTEGER and PostgreSQL does not convert a
// boolean to an integer by itself. Doubles pass through Num so that "no value" becomes NULL. The
// result is bound by position against kRunColumns; a new column must be added to both, and to
// RunHead.
QVariantList RunValues(const RunRecord& r) {
    const RunJob& j = r.job;
    return {r.uid,
            static_cast<int>(r.kind),
            r.stopped ? 1 : 0,
            TimeText(r.endedAt),
            r.workstation,
            r.protocolPath,
            j.protocolNumber,
            j.protocolDate,
            j.isCalibration ? 1 : 0,
            j.isPeriodic ? 1 : 0,
            j.ambientTemperature,
            j.ambientHumidity,
            j.ambientPressure,
            j.referenceEquipment,
            j.readyTime,
            Num(j.readyCorridor),
            Num(j.analysisFactor),
            j.strictMode ? 1 : 0,
            j.tableDecimals,
            Num(j.rangeBase),
            Num(j.rangeSpan),
            j.family,
            j.calibratorSerial,
            j.calibratorModel,
            j.externalSerial,
            j.calibratorSettings,
            j.relay1Selected ? 1 : 0,
            j.relay2Selected ? 1 : 0,
            Num(j.relay1Nominal),
            Num(j.relay2Nominal),
            Num(j.relay1Hysteresis),
            Num(j.relay2Hysteresis),
            DocumentFieldsText(j.documentFields),
            j.displayUnit,
            Num(j.unitFactor),
            j.dialGauge ? 1 : 0,
            r.trace.operatorName,
            r.trace.programVersion,
            r.trace.libraryVersion,
            r.trace.calibratorDue.toString(Qt::ISODate),
            r.trace.templatePath};
}

// Fills the run without its devices, points and relays; the callers add those from their own
// queries. Values are looked up by column name, so the order of columns in the query does not
// matter, but each name used here has to be in the result.
RunRecord RunHead(const QSqlRecord& q) {
    RunRecord r;
    r.id = q.value("id").toLongLong();
    r.uid = q.value("uid").toString();
    // The kind is stored as the number of the enum value, and DueList filters on that number in
    // SQL, so existing values of RunKind must keep their numbers.
    r.kind = static_cast<RunKind>(q.value("kind").toInt());
    r.stopped = q.value("stopped").toInt() != 0;
    r.endedAt = TimeOf(q.value("ended_at"));
    r.workstation = q.value("workstation").toString();
    r.protocolPath = q.value("protocol_path").toString();
    r.trace.operatorName = q.value("operator_name").toString();
    r.trace.programVersion = q.value("program_version").toString();
    r.trace.libraryVersion = q.value("library_version").toString();
    // An empty text gives an invalid date. Runs stored before schema version 3 have an empty text
    // here, as their due date is unknown.
    r.trace.calibratorDue = QDate::fromString(q.value("calibrator_due").toString(), Qt::ISODate);
    r.trace.templatePath = q.value("template_path").toString();
    RunJob& j = r.job;
    j.protocolNumber = q.value("protocol_number").toString();
    j.protocolDate = q.value("protocol_date").toString();
    j.isCalibration = q.value("is_calibration").toInt() != 0;
    j.isPeriodic = q.value("is_periodic").toInt() != 0;
    j.ambientTemperature = q.value("ambient_temperature").toString();
    j.ambientHumidity = q.value("ambient_humidity").toString();
    j.ambientPressure = q.value("ambient_pressure").toString();
    j.referenceEquipment = q.value("reference_equipment").toString();
    j.readyTime = q.value("ready_time").toInt();
    j.readyCorridor = NumOf(q.value("ready_corridor"));
    j.analysisFactor = NumOf(q.value("analysis_factor"));
    j.strictMode = q.value("strict_mode").toInt() != 0;
    j.tableDecimals = q.value("table_decimals").toInt();
    j.rangeBase = NumOf(q.value("range_base"));
    j.rangeSpan = NumOf(q.value("range_span"));
    j.family = q.value("family").toInt();
    j.calibratorSerial = q.value("calibrator_serial").toString();
    j.calibratorModel = q.value("calibrator_model").toString();
    j.externalSerial = q.value("external_serial").toInt();
    j.calibratorSettings = q.value("calibrator_settings").toString();
    j.relay1Selected = q.value("relay1_selected").toInt() != 0;
    j.relay2Selected = q.value("relay2_selected").toInt() != 0;
    j.relay1Nominal = NumOf(q.value("relay1_nominal"));
    j.relay2Nominal = NumOf(q.value("relay2_nominal"));
    j.relay1Hysteresis = NumOf(q.value("relay1_hysteresis"));
    j.relay2Hysteresis = NumOf(q.value("relay2_hysteresis"));
    j.documentFields = DocumentFieldsOf(q.value("document_fields").toString());
    j.displayUnit = q.value("display_unit").toString();
    j.unitFactor = NumOf(q.value("unit_factor"));
    j.dialGauge = q.value("dial_gauge").toInt() != 0;
    return r;
}

// Must stay in step with DeviceValues, position by position. Reading is done by name in DeviceOf,
// so only the writing side depends on this order.
const char* const kDeviceColumns =
    "run_id, channel, name, model, serial, inventory, owner, allowed_error, damping,"
    " transfer_function, lower_limit, upper_limit, lower_limit_kpa, upper_limit_kpa, unit,"
    " output_low, output_high, output_unit, signal_type, kpa_factor, passed, method_document";

// `runId` is the id the database gave to the run's row, so that row has to be inserted first. Run
// and channel together are the primary key: two devices on one channel make the insert fail, and
// the whole run is rolled back.
QVariantList DeviceValues(qint64 runId, const RunDevice& d) {
    return {runId,
            d.channel,
            d.name,
            d.model,
            d.serial,
            d.inventory,
            d.owner,
            Num(d.allowedError),
            Num(d.damping),
            d.transferFunction,
            Num(d.lowerLimit),
            Num(d.upperLimit),
            Num(d.lowerLimitKpa),
            Num(d.upperLimitKpa),
            d.unit,
            Num(d.outputLow),
            Num(d.outputHigh),
            d.outputUnit,
            d.signalType,
            Num(d.kpaFactor),
            d.passed ? 1 : 0,
            d.methodDocument};
}

// The run's id is not kept in the device; a caller reading devices of several runs has to match
// rows to runs itself.
RunDevice DeviceOf(const QSqlRecord& q) {
    RunDevice d;
    d.channel = q.value("channel").toInt();
    d.name = q.value("name").toString();
    d.model = q.value("model").toString();
    d.serial = q.value("serial").toString();
    d.inventory = q.value("inventory").toString();
    d.owner = q.value("owner").toString();
    d.allowedError = NumOf(q.value("allowed_error"));
    d.damping = NumOf(q.value("damping"));
    d.transferFunction = q.value("transfer_function").toInt();
    d.lowerLimit = NumOf(q.value("lower_limit"));
    d.upperLimit = NumOf(q.value("upper_limit"));
    d.lowerLimitKpa = NumOf(q.value("lower_limit_kpa"));
    d.upperLimitKpa = NumOf(q.value("upper_limit_kpa"));
    d.unit = q.value("unit").toString();
    d.outputLow = NumOf(q.value("output_low"));
    d.outputHigh = NumOf(q.value("output_high"));
    d.outputUnit = q.value("output_unit").toString();
    d.signalType = q.value("signal_type").toInt();
    d.kpaFactor = NumOf(q.value("kpa_factor"));
    d.passed = q.value("passed").toInt() != 0;
    d.methodDocument = q.value("method_document").toString();
    return d;
}

const char* const kPointColumns =
    "run_id, channel, row_index, percent, reference_kpa, electrical, ideal_electrical, pressure,"
    " pressure_kpa, reduced_error, uncertainty";

// The key is run, channel and row, so one channel may have each row number once. A repeated pair
// is refused by the database and takes the whole run with it.
QVariantList PointValues(qint64 runId, const RunPoint& p) {
    return {runId,
            p.channel,
            p.row,
            Num(p.percent),
            Num(p.referenceKpa),
            Num(p.electrical),
            Num(p.idealElectrical),
            Num(p.pressure),
            Num(p.pressureKpa),
            Num(p.reducedError),
            Num(p.uncertainty)};
}

RunPoint PointOf(const QSqlRecord& q) {
    RunPoint p;
    p.channel = q.value("channel").toInt();
    p.row = q.value("row_index").toInt();
    p.percent = NumOf(q.value("percent"));
    p.referenceKpa = NumOf(q.value("reference_kpa"));
    p.electrical = NumOf(q.value("electrical"));
    p.idealElectrical = NumOf(q.value("ideal_electrical"));
    p.pressure = NumOf(q.value("pressure"));
    p.pressureKpa = NumOf(q.value("pressure_kpa"));
    p.reducedError = NumOf(q.value("reduced_error"));
    p.uncertainty = NumOf(q.value("uncertainty"));
    return p;
}

// The values for these columns are listed inline in WriteRunRows, not in a function of their own;
// change the two together.
const char* const kRelayColumns =
    "run_id, channel, relay1_active, relay1_on, relay1_off, relay2_active, relay2_on, "
    "relay2_off";

RunRelay RelayOf(const QSqlRecord& q) {
    RunRelay r;
    r.channel = q.value("channel").toInt();
    r.relay1Active = q.value("relay1_active").toInt() != 0;
    r.relay1On = NumOf(q.value("relay1_on"));
    r.relay1Off = NumOf(q.value("relay1_off"));
    r.relay2Active = q.value("relay2_active").toInt() != 0;
    r.relay2On = NumOf(q.value("relay2_on"));
    r.relay2Off = NumOf(q.value("relay2_off"));
    return r;
}

// Rows 3, 7 and 12 become "3,7,12", and no rows become an empty text. RowsOf reverses it.
QString RowsText(const std::vector<int>& rows) {
    QStringList list;
    for (int row : rows) list << QString::number(row);
    return list.join(',');
}

const char* const kProtocolColumns =
    "uid, run_uid, revision, written_at, workstation, operator_name, path, sha256,"
    " document_fields";

// Follows kProtocolColumns in order. The run is named by its uid, not by its database id, so a
// protocol does not depend on the id its run was given.
QVariantList ProtocolValues(const ProtocolRecord& p) {
    return {p.uid,
            p.runUid,
            p.revision,
            TimeText(p.writtenAt),
            p.workstation,
            p.operatorName,
            p.path,
            p.sha256,
            DocumentFieldsText(p.documentFields)};
}

ProtocolRecord ProtocolOf(const QSqlRecord& q) {
    ProtocolRecord p;
    p.uid = q.value("uid").toString();
    p.runUid = q.value("run_uid").toString();
    p.revision = q.value("revision").toInt();
    p.writtenAt = TimeOf(q.value("written_at"));
    p.workstation = q.value("workstation").toString();
    p.operatorName = q.value("operator_name").toString();
    p.path = q.value("path").toString();
    p.sha256 = q.value("sha256").toString();
    p.documentFields = DocumentFieldsOf(q.value("document_fields").toString());
    return p;
}

std::vector<int> RowsOf(const QString& text) {
    std::vector<int> rows;
    // Without SkipEmptyParts an empty text would split into one empty item and come back as row 0
    // instead of no rows.
    for (const QString& item : text.split(',', Qt::SkipEmptyParts)) rows.push_back(item.toInt());
    return rows;
}

// A revision as stored; its points are read through the queue's JSON form.
RunRevision RevisionOf(const QSqlRecord& q) {
    RunRevision r;
    r.uid = q.value("uid").toString();
    r.runUid = q.value("run_uid").toString();
    r.number = q.value("number").toInt();
    r.madeAt = TimeOf(q.value("made_at"));
    r.workstation = q.value("workstation").toString();
    r.operatorName = q.value("operator_name").toString();
    r.removedRows = RowsOf(q.value("removed_rows").toString());
    r.addedRows = RowsOf(q.value("added_rows").toString());
    // RevisionFromJson expects a whole revision, so the fields already read are turned into JSON
    // and the stored points array is put in place of the still empty one.
    QJsonObject json = RevisionToJson(r);
    json.insert("points", QJsonDocument::fromJson(q.value("points").toString().toUtf8()).array());
    RunRevision withPoints;
    QString error;
    // Only the points are taken from the parsed copy; the other fields stay as the columns gave
    // them. If the JSON is refused, the revision comes back without points.
    if (RevisionFromJson(json, &withPoints, &error)) r.points = withPoints.points;
    return r;
}

HartOperationRecord HartOperationOf(const QSqlRecord& q) {
    HartOperationRecord op;
    op.uid = q.value("uid").toString();
    op.at = TimeOf(q.value("at"));
    op.workstation = q.value("workstation").toString();
    op.operation = q.value("operation").toString();
    op.channel = q.value("channel").toInt();
    op.serial = q.value("serial").toString();
    op.ok = q.value("ok").toInt() != 0;
    op.detail = q.value("detail").toString();
    return op;
}

QString Insert(const char* table, const char* columns) {
    // The number of marks comes from the commas: "kind, entry_uid, at, note, hash" has four, so
    // five marks are written. Table and column names become part of the SQL text and must be
    // constants of the program; data goes through the bound values.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns,
             Placeholders(static_cast<int>(QString(columns).count(QChar(','))) + 1));
}

}  // namespace

ArchiveStore::ArchiveStore()
    : connectionName_(QStringLiteral("orvel-archive-%1").arg(storeCounter.fetchAndAddRelaxed(1))) {}

ArchiveStore::~ArchiveStore() {
    Close();
}

// Returns false so that a caller can fail and leave in one statement. error_ gets the whole
// message, driverError_ the detail alone: Fail("runs", "disk full") leaves "runs: disk full" and
// "disk full".
bool ArchiveStore::Fail(const QString& what, const QString& detail) {
    error_ = detail.isEmpty() ? what : what + ": " + detail;
    driverError_ = detail;
    return false;
}

bool ArchiveStore::Open(const ArchiveLocation& location) {
    return OpenAtVersion(location, kSchemaVersion);
}

bool ArchiveStore::OpenAtVersion(const ArchiveLocation& location, int version) {
    Close();
    // Place and version are remembered before connecting, so after a failed first attempt
    // Reconnect can still try again with the same ones.
    location_ = location;
    targetVersion_ = version;
    return Connect(version);
}

void ArchiveStore::Close() {
    open_ = false;
    if (QSqlDatabase::contains(connectionName_)) {
        {
            // The handle lives in a block of its own because removeDatabase must not be called
            // while a QSqlDatabase for that connection is still in scope. The argument `false`
            // keeps Qt from opening a closed connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

// Opens the connection, reads the stored schema version and migrates if that version is lower than
// `version`. With version 4, an empty database (0) gets steps 1 to 4, an archive at 2 gets steps 3
// and 4, one at 4 is opened as it is and one at 5 is refused. Qt ties a connection to the thread
// that created it, so the store must be used on the thread that calls this.
bool ArchiveStore::Connect(int version) {
    const bool sqlite = location_.kind == ArchiveLocation::Kind::SQLite;
    const QString place = location_.Describe();
    if (!QSqlDatabase::isDriverAvailable(sqlite ? "QSQLITE" : "QPSQL"))
        return Fail(QStringLiteral("Архив %1 недоступен").arg(place),
                    QStringLiteral("нет драйвера Qt SQL %1").arg(sqlite ? "QSQLITE" : "QPSQL"));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", connectionName_);
        if (sqlite) {
            if (location_.file.isEmpty()) return Fail("Не задан файл архива", {});
            // SQLite creates a missing database file but not the folders above it.
            QDir().mkpath(QFileInfo(location_.file).absolutePath());
            db.setDatabaseName(location_.file);
            // In milliseconds: a statement that meets another program's lock waits up to 10
            // seconds before it fails as busy. BEGIN IMMEDIATE in BeginWrite relies on this when
            // several programs write at once.
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
        } else {
            db.setHostName(location_.host);
            db.setPort(location_.port);
            db.setDatabaseName(location_.database);
            db.setUserName(location_.user);
            db.setPassword(location_.password);
            // In seconds. With the server gone, each call on a broken store tries to connect
            // again, and this limits how long one attempt blocks.
            db.setConnectOptions("connect_timeout=3");
        }
        if (!db.open()) {
            Fail(QStringLiteral("Архив %1 недоступен").arg(place), db.lastError().text());
        } else {
            QString why;
            // Decided before any setting is changed or table created, so a database of another
            // program or a newer archive is turned away untouched.
            const int stored = StoredSchemaVersion(db, &why);
            if (stored < 0) {
                Fail(QStringLiteral("Архив %1 не открыт").arg(place), why);
            } else if (stored > kSchemaVersion) {
                // Written by a newer program: reading or writing it could
                // spoil what that program keeps there, so it stays as it is.
                Fail(QStringLiteral("Архив %1 создан более новой версией программы (версия схемы "
                                    "%2, эта программа знает версии до %3). Архив оставлен без "
                                    "изменений; обновите программу")
                         .arg(place)
                         .arg(stored)
                         .arg(kSchemaVersion),
                     {});
            } else if (stored < version &&
                       !MigrateSchema(db, version, &why,
                                      [this](QSqlDatabase&, int step, QString* error) {
                                          // Runs inside the migration's transaction, right after
                                          // the step that creates the chain table. StartChain
                                          // reaches the same connection by its name, so its
                                          // entries are committed or rolled back together with the
                                          // new tables. Its message is handed over through
                                          // `error`, which is what the migration reports.
                                          if (step != kChainVersion || StartChain()) return true;
                                          *error = error_;
                                          return false;
                                      })) {
                Fail(QStringLiteral("Схема архива %1 не обновлена").arg(place), why);
            } else {
                if (sqlite) {
                    // Write-ahead logging: one flush to disk per run instead
                    // of several, and the history view reads while a run is
                    // written. Set only once the file is known to be ours.
                    QSqlQuery(db).exec("PRAGMA journal_mode = WAL");
                    // SQLite leaves foreign keys off by default and keeps the setting per
                    // connection, not in the file, so it has to be set after each connect. It
                    // makes the REFERENCES runs (id) clauses take effect.
                    QSqlQuery(db).exec("PRAGMA foreign_keys = ON");
                }
                ok = true;
            }
            if (!ok) db.close();
        }
    }
    if (!ok) {
        // The handle above has gone out of scope here, as removeDatabase requires. The message set
        // by Fail stays in error_ for the caller.
        QSqlDatabase::removeDatabase(connectionName_);
        return false;
    }
    open_ = true;
    // A successful connect ends the broken state and clears messages left from the failure that
    // led to it.
    broken_ = false;
    error_.clear();
    driverError_.clear();
    return true;
}

bool ArchiveStore::Reconnect() {
    // Version 0 stands for a store that was not given a location yet, so there is nothing to
    // connect to.
    if (targetVersion_ == 0) return Fail("Архив не открыт", {});
    Close();
    return Connect(targetVersion_);
}

bool ArchiveStore::WriteRun(RunRecord& run) {
    // The run is moved into a list of one and back again, so the caller has its record also after
    // a failure, with the id that WriteRuns left in it.
    std::vector<RunRecord> one{std::move(run)};
    const bool written = WriteRuns(one);
    run = std::move(one.front());
    return written;
}

// Stores the runs in one transaction, all or none. A run whose uid is already in the archive
// counts as written and gets its existing id. An empty list commits an empty transaction and
// returns true.
bool ArchiveStore::WriteRuns(std::vector<RunRecord>& runs) {
    if ((!open_ || broken_) && !Reconnect()) return false;
    if (!BeginWrite()) {
        broken_ = true;
        return Fail("Запись в архив не начата", error_);
    }
    bool written = true;
    // Once one run fails, the && keeps the later ones from being tried: with three runs and a
    // failure in the second, the third is not touched.
    for (RunRecord& run : runs) written = written && WriteRunRows(run);
    if (EndWrite(written, "Запуск не записан в архив")) return true;
    // The rollback also took back the runs inserted before the failure, so their ids would point
    // to rows that do not exist.
    for (RunRecord& run : runs) run.id = 0;
    return false;
}

// Appends to the one chain are serialised, so two benches never both build
// on the same head: SQLite takes its write lock before the head is read (a
// transaction that read first would be refused the lock while another one
// writes), PostgreSQL holds a transaction-level lock until the commit.
bool ArchiveStore::BeginWrite() {
    error_.clear();
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    const bool postgres = db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    QSqlQuery begin(db);
    // Qt's transaction() sends a plain BEGIN to SQLite, which takes no write lock yet, so the
    // statement is executed directly there. The commit() and rollback() calls later end this
    // transaction just the same.
    if (postgres ? !db.transaction() : !begin.exec("BEGIN IMMEDIATE")) {
        error_ = postgres ? db.lastError().text() : begin.lastError().text();
        return false;
    }
    // The key differs from the one MigrateSchema uses, so a schema update and an append do not
    // wait for each other through these locks. No unlock is needed: the end of the transaction, by
    // commit or rollback, releases it.
    QSqlQuery lock(db);
    if (postgres &&
        !lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kChainLock))) {
        error_ = lock.lastError().text();
        db.rollback();
        return false;
    }
    // Read as a statement of its own after the lock is held: under PostgreSQL's default isolation
    // it then sees what the previous holder committed. Read before the lock, the head could
    // already be out of date.
    QSqlQuery head(db);
    if (!head.exec("SELECT hash FROM chain ORDER BY seq DESC LIMIT 1")) {
        error_ = head.lastError().text();
        db.rollback();
        return false;
    }
    // An empty chain table gives an empty head, the value the first entry is hashed with.
    chainHead_ = head.next() ? head.value(0).toString() : QString();
    return true;
}

// Commits when `written` is true; a failed statement and a failed commit both end in the rollback.
// A caller must come here after each successful BeginWrite, or the transaction and the chain's
// lock stay open.
bool ArchiveStore::EndWrite(bool written, const QString& what) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (written && db.commit()) return true;
    // A message from the statement that failed is more precise, so the connection's own error is
    // used only when there is none.
    if (error_.isEmpty()) error_ = db.lastError().text();
    const QString why = error_;
    db.rollback();
    // Whatever broke (a server gone, a full disk), the next write starts
    // on a fresh connection.
    broken_ = true;
    return Fail(what, why);
}

// Must run inside a write transaction, because it builds on chainHead_ as read under the lock. The
// hash covers the previous hash, the kind, uid, time, note and the digest of the record. The
// digest itself is not stored: CheckChain computes it again from the record's rows, which is how a
// changed row comes to light.
bool ArchiveStore::AppendChain(const QString& kind, const QString& uid, const QString& digest,
                               const QString& note) {
    // The text that is hashed is the text that is stored. CheckChain hashes the column as it
    // stands, without parsing the time.
    const QString at = TimeText(QDateTime::currentDateTimeUtc());
    const QString hash = ChainHash(chainHead_, kind, uid, at, note, digest);
    Statement add(QSqlDatabase::database(connectionName_, false));
    if (!add.Prepare(Insert("chain", "kind, entry_uid, at, note, hash")) ||
        !add.Run({kind, uid, at, note, hash}))
        return Fail("chain", add.Error());
    // Moved on only after the insert succeeded, so the next entry of the same transaction links to
    // this one. Two runs written together turn head H0 into H1 and then H2. After a rollback the
    // value is stale, but BeginWrite reads it again.
    chainHead_ = hash;
    return true;
}

bool ArchiveStore::WriteRunRows(RunRecord& run) {
    error_.clear();
    driverError_.clear();
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    Statement known(db);
    if (!known.Prepare("SELECT id FROM runs WHERE uid = ?") || !known.Run({run.uid}))
        return Fail("uid", known.Error());
    // A repeated write of the same uid changes nothing and adds no chain entry, yet counts as
    // success. A run sent again after a commit whose answer was lost is therefore not stored
    // twice.
    if (known.query.next()) {
        run.id = known.query.value(0).toLongLong();
        return true;
    }
    Statement head(db);
    // RETURNING hands back the generated id with the insert, in the same way on both databases;
    // next() is needed to step to that one row. The devices, points and relays below refer to this
    // id.
    if (!head.Prepare(Insert("runs", kRunColumns) + " RETURNING id") || !head.Run(RunValues(run)) ||
        !head.query.next())
        return Fail("runs", head.Error());
    run.id = head.query.value(0).toLongLong();

    Statement device(db);
    if (!device.Prepare(Insert("run_devices", kDeviceColumns))) return Fail("", device.Error());
    for (const RunDevice& d : run.devices)
        if (!device.Run(DeviceValues(run.id, d))) return Fail("run_devices", device.Error());

    // Optional hook, called when the run and its devices are inserted, its points are not, and
    // nothing is committed.
    if (midWriteProbe) midWriteProbe();

    Statement point(db);
    if (!point.Prepare(Insert("run_points", kPointColumns))) return Fail("", point.Error());
    for (const RunPoint& p : run.points)
        if (!point.Run(PointValues(run.id, p))) return Fail("run_points", point.Error());

    Statement relay(db);
    if (!relay.Prepare(Insert("run_relays", kRelayColumns))) return Fail("", relay.Error());
    for (const RunRelay& r : run.relays) {
        if (!relay.Run({run.id, r.channel, r.relay1Active ? 1 : 0, Num(r.relay1On),
                        Num(r.relay1Off), r.relay2Active ? 1 : 0, Num(r.relay2On),
                        Num(r.relay2Off)}))
            return Fail("run_relays", relay.Error());
    }
    // The digest comes from the record in memory, while CheckChain takes it from the rows read
    // back. A field that the digest covers must therefore pass through the tables unchanged, or
    // the check would report the run as changed.
    return AppendChain(kChainRun, run.uid, Digest(CanonicalRun(run)));
}

// Looks up the uid, inserts the row and adds its chain entry, all under the chain's lock, so two
// writers with the same uid cannot both find it missing. An operation already stored leads to an
// empty transaction and true.
bool ArchiveStore::WriteHartOperation(const HartOperationRecord& op) {
    if ((!open_ || broken_) && !Reconnect()) return false;
    if (!BeginWrite()) {
        broken_ = true;
        return Fail("Операция HART не записана в архив", error_);
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    Statement known(db), insert(db);
    bool written =
        known.Prepare("SELECT id FROM hart_operations WHERE uid = ?") && known.Run({op.uid});
    if (written && !known.query.next()) {
        written = insert.Prepare(
                      Insert("hart_operations",
                             "uid, at, workstation, operation, channel, serial, ok, detail")) &&
                  insert.Run({op.uid, TimeText(op.at), op.workstation, op.operation, op.channel,
                              op.serial, op.ok ? 1 : 0, op.detail}) &&
                  AppendChain(kChainHart, op.uid, Digest(CanonicalHartOperation(op)));
    }
    // AppendChain sets error_ itself and BeginWrite cleared it, so an empty error_ means that one
    // of the two statements failed. At most one of them holds an error, so joining the texts mixes
    // nothing.
    if (!written && error_.isEmpty()) error_ = known.Error() + insert.Error();
    return EndWrite(written, "Операция HART не записана в архив");
}

// Adds an entry to the protocols table and leaves protocol_path in the run's row alone. A new uid
// is made on each call, so calling twice with one path gives two entries. The hash is taken from
// the file as it is now, so the file must be complete before the call. Revision, operator,
// workstation and document fields keep the record's defaults.
bool ArchiveStore::SetProtocolPath(const QString& runUid, const QString& path) {
    ProtocolRecord protocol;
    protocol.uid = NewRecordUid();
    protocol.runUid = runUid;
    protocol.writtenAt = QDateTime::currentDateTimeUtc();
    protocol.path = path;
    protocol.sha256 = FileSha256(path);
    return WriteProtocol(protocol);
}

// The protocols table has no foreign key to runs, so a protocol is accepted even if its run is not
// in the archive, for instance because the run still waits in a queue. A uid already stored is
// left as it is and counts as success.
bool ArchiveStore::WriteProtocol(const ProtocolRecord& protocol) {
    if ((!open_ || broken_) && !Reconnect()) return false;
    if (!BeginWrite()) {
        broken_ = true;
        return Fail("Протокол не записан в архив", error_);
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    Statement known(db), insert(db);
    bool written =
        known.Prepare("SELECT id FROM protocols WHERE uid = ?") && known.Run({protocol.uid});
    if (written && !known.query.next()) {
        written = insert.Prepare(Insert("protocols", kProtocolColumns)) &&
                  insert.Run(ProtocolValues(protocol)) &&
                  AppendChain(kChainProtocol, protocol.uid, Digest(CanonicalProtocol(protocol)));
    }
    if (!written && error_.isEmpty()) error_ = known.Error() + insert.Error();
    return EndWrite(written, "Протокол не записан в архив");
}

// The store numbers the revision; a number set by the caller is replaced by the stored one or by
// the next free one. The same uid sent again gets its old number back and adds nothing.
bool ArchiveStore::WriteRevision(RunRevision& revision) {
    if ((!open_ || broken_) && !Reconnect()) return false;
    if (!BeginWrite()) {
        broken_ = true;
        return Fail("Изменение записи не сохранено в архиве", error_);
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    Statement known(db), last(db), insert(db);
    bool written = known.Prepare("SELECT number FROM run_revisions WHERE uid = ?") &&
                   known.Run({revision.uid});
    if (written && known.query.next()) {
        revision.number = known.query.value(0).toInt();
    } else if (written) {
        // Numbered under the chain's lock: two benches revising one run
        // get two numbers.
        written = last.Prepare("SELECT MAX(number) FROM run_revisions WHERE run_uid = ?") &&
                  last.Run({revision.runUid}) && last.query.next();
        // MAX over no rows still returns one row, holding NULL, which reads as 0: the first
        // revision gets 1, and after 1 and 2 the next gets 3. The number has to be set before the
        // insert and the digest below, which both use the revision.
        if (written) revision.number = last.query.value(0).toInt() + 1;
        // Taken from the same JSON form that RevisionOf reads the points back with, so the two
        // conversions have to change together.
        const QJsonArray points = RevisionToJson(revision).value("points").toArray();
        written =
            written &&
            insert.Prepare(Insert("run_revisions",
                                  "uid, run_uid, number, made_at, workstation,"
                                  " operator_name, removed_rows, added_rows, points")) &&
            insert.Run({revision.uid, revision.runUid, revision.number, TimeText(revision.madeAt),
                        revision.workstation, revision.operatorName, RowsText(revision.removedRows),
                        RowsText(revision.addedRows),
                        QString::fromUtf8(QJsonDocument(points).toJson(QJsonDocument::Compact))}) &&
            AppendChain(kChainRevision, revision.uid, Digest(CanonicalRevision(revision)));
    }
    if (!written && error_.isEmpty()) error_ = known.Error() + last.Error() + insert.Error();
    return EndWrite(written, "Изменение записи не сохранено в архиве");
}

// Oldest first. No protocols and a failed read both give an empty list; a failure leaves its text
// in error_.
std::vector<ProtocolRecord> ArchiveStore::Protocols(const QString& runUid) {
    std::vector<ProtocolRecord> out;
    if ((!open_ || broken_) && !Reconnect()) return out;
    Statement find(QSqlDatabase::database(connectionName_, false));
    if (!find.Prepare("SELECT * FROM protocols WHERE run_uid = ? ORDER BY id") ||
        !find.Run({runUid})) {
        Fail("Протоколы не прочитаны из архива", find.Error());
        return out;
    }
    while (find.query.next()) out.push_back(ProtocolOf(find.query.record()));
    return out;
}

// In ascending number, so the last element is the newest state of the run's table. As with
// Protocols, an empty list can also mean a failed read.
std::vector<RunRevision> ArchiveStore::Revisions(const QString& runUid) {
    std::vector<RunRevision> out;
    if ((!open_ || broken_) && !Reconnect()) return out;
    Statement find(QSqlDatabase::database(connectionName_, false));
    if (!find.Prepare("SELECT * FROM run_revisions WHERE run_uid = ? ORDER BY number") ||
        !find.Run({runUid})) {
        Fail("Изменения записи не прочитаны из архива", find.Error());
        return out;
    }
    while (find.query.next()) out.push_back(RevisionOf(find.query.record()));
    return out;
}

// Lists devices, not runs: a run with three devices gives up to three entries, and the limit
// counts entries. A run without devices does not appear, because of the join. The serial must
// match exactly after trimming, while the name matches anywhere and in either case.
std::vector<RunListEntry> ArchiveStore::FindRuns(const RunQuery& query) {
    std::vector<RunListEntry> out;
    if ((!open_ || broken_) && !Reconnect()) return out;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // The condition that is true for every row lets each filter below start with AND, whichever of
    // them are set.
    QString sql =
        "SELECT r.id, r.ended_at, r.kind, r.stopped, r.protocol_number, r.workstation,"
        " d.channel, d.serial, d.name, d.model, d.passed"
        " FROM runs r JOIN run_devices d ON d.run_id = r.id WHERE 1 = 1";
    QVariantList values;
    if (!query.serial.trimmed().isEmpty()) {
        sql += " AND d.serial = ?";
        values << query.serial.trimmed();
    }
    // Days are the operator's local days.
    if (query.from.isValid()) {
        sql += " AND r.ended_at >= ?";
        // Local midnight is turned into UTC before comparing: at UTC+3 the day starts at 21:00Z of
        // the day before.
        values << TimeText(query.from.startOfDay());
    }
    if (query.to.isValid()) {
        sql += " AND r.ended_at < ?";
        // The start of the day after `to`, exclusive, so the last day counts in full, also when a
        // clock change makes it shorter or longer than 24 hours.
        values << TimeText(query.to.addDays(1).startOfDay());
    }
    sql += " ORDER BY r.ended_at DESC, r.id DESC, d.channel";
    Statement find(db);
    if (!find.Prepare(sql) || !find.Run(values)) {
        // The next call then opens a new connection instead of trying again on one that may be
        // dead.
        broken_ = true;
        Fail("Поиск в архиве не удался", find.Error());
        return out;
    }
    // The name is matched here: the databases' own case folding does not
    // know Cyrillic letters alike.
    const QString name = query.deviceName.trimmed();
    // The limit is applied here and not in SQL because the name filter drops rows after they are
    // read. A LIMIT 100 in the query could return a hundred rows with no match while older matches
    // exist.
    while (find.query.next() && static_cast<int>(out.size()) < query.limit) {
        const QSqlRecord q = find.query.record();
        RunListEntry e;
        e.name = q.value("name").toString();
        if (!name.isEmpty() && !e.name.contains(name, Qt::CaseInsensitive)) continue;
        e.runId = q.value("id").toLongLong();
        e.endedAt = TimeOf(q.value("ended_at"));
        e.kind = static_cast<RunKind>(q.value("kind").toInt());
        e.stopped = q.value("stopped").toInt() != 0;
        e.protocolNumber = q.value("protocol_number").toString();
        e.workstation = q.value("workstation").toString();
        e.channel = q.value("channel").toInt();
        e.serial = q.value("serial").toString();
        e.model = q.value("model").toString();
        e.passed = q.value("passed").toInt() != 0;
        out.push_back(e);
    }
    return out;
}

// Returns nullopt both for an id that does not exist and for a failed read; of these two, only the
// failure sets a message. The points are those stored with the run; later revisions are not
// applied to them.
std::optional<RunRecord> ArchiveStore::LoadRun(qint64 id) {
    if ((!open_ || broken_) && !Reconnect()) return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    Statement head(db);
    if (!head.Prepare("SELECT * FROM runs WHERE id = ?") || !head.Run({id})) {
        Fail("Запуск не прочитан из архива", head.Error());
        return std::nullopt;
    }
    if (!head.query.next()) return std::nullopt;
    RunRecord run = RunHead(head.query.record());
    Statement devices(db), points(db), relays(db);
    devices.Prepare("SELECT * FROM run_devices WHERE run_id = ? ORDER BY channel");
    // Row by row across the channels: row 0 of channels 1 and 2, then row 1 of both.
    // ForEachStoredRun goes channel by channel instead, so do not rely on one order for both.
    points.Prepare("SELECT * FROM run_points WHERE run_id = ? ORDER BY row_index, channel");
    relays.Prepare("SELECT * FROM run_relays WHERE run_id = ? ORDER BY channel");
    if (!devices.Run({id}) || !points.Run({id}) || !relays.Run({id})) {
        Fail("Запуск не прочитан из архива", devices.Error() + points.Error() + relays.Error());
        return std::nullopt;
    }
    while (devices.query.next()) run.devices.push_back(DeviceOf(devices.query.record()));
    while (points.query.next()) run.points.push_back(PointOf(points.query.record()));
    while (relays.query.next()) run.relays.push_back(RelayOf(relays.query.record()));
    return run;
}

// Puts the revisions and protocols beside the run without merging them into it. They are found by
// the run's uid, not by its id. If one of those two reads fails, the run is still returned, with
// that list empty.
std::optional<StoredRun> ArchiveStore::LoadStoredRun(qint64 id) {
    std::optional<RunRecord> run = LoadRun(id);
    if (!run) return std::nullopt;
    StoredRun stored{std::move(*run), {}, {}};
    stored.revisions = Revisions(stored.run.uid);
    stored.protocols = Protocols(stored.run.uid);
    return stored;
}

// Oldest run first. Each entry has just the device with this serial and that device's points;
// other devices of the run and the relay findings are left out. Two queries serve the whole
// history, and the points are then sorted into their entries by run and channel.
std::vector<RunRecord> ArchiveStore::SerialHistory(const QString& serial) {
    std::vector<RunRecord> out;
    if ((!open_ || broken_) && !Reconnect()) return out;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    Statement heads(db);
    if (!heads.Prepare("SELECT r.*, d.* FROM run_devices d JOIN runs r ON r.id = d.run_id"
                       " WHERE d.serial = ? ORDER BY r.ended_at, r.id, d.channel") ||
        !heads.Run({serial})) {
        Fail("История не прочитана из архива", heads.Error());
        return out;
    }
    // A serial on two channels of one run (a mistake in the set-up) gives
    // two entries, one per channel.
    std::map<std::pair<qint64, int>, size_t> index;
    while (heads.query.next()) {
        // One joined row serves both RunHead and DeviceOf, which works because runs and
        // run_devices have no column name in common. A lookup by name returns the first match, so
        // a column added to both tables would give DeviceOf the run's value.
        const QSqlRecord q = heads.query.record();
        RunRecord run = RunHead(q);
        run.id = q.value("run_id").toLongLong();
        run.devices.push_back(DeviceOf(q));
        // out.size() is the position the run takes in the next line. Positions are kept rather
        // than pointers, since the list moves its elements as it grows.
        index[{run.id, run.devices.front().channel}] = out.size();
        out.push_back(std::move(run));
    }
    Statement points(db);
    if (!points.Prepare("SELECT p.* FROM run_points p JOIN run_devices d"
                        " ON d.run_id = p.run_id AND d.channel = p.channel"
                        " WHERE d.serial = ? ORDER BY p.run_id, p.row_index") ||
        !points.Run({serial})) {
        Fail("История не прочитана из архива", points.Error());
        // The runs found so far are dropped, because without their points they would look like a
        // complete history.
        return {};
    }
    while (points.query.next()) {
        const QSqlRecord q = points.query.record();
        const auto found = index.find({q.value("run_id").toLongLong(), q.value("channel").toInt()});
        // Points of a run stored between the two queries have no entry and are passed over.
        if (found != index.end()) out[found->second].points.push_back(PointOf(q));
    }
    return out;
}

// Both ends of the period are included, to the millisecond, unlike FindRuns, which works in whole
// days. The serial is compared as given, without trimming.
std::vector<HartOperationRecord> ArchiveStore::HartOperations(const QString& serial,
                                                              const QDateTime& from,
                                                              const QDateTime& to) {
    std::vector<HartOperationRecord> out;
    if ((!open_ || broken_) && !Reconnect()) return out;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    Statement find(db);
    if (!find.Prepare("SELECT * FROM hart_operations WHERE serial = ? AND at >= ? AND at <= ?"
                      " ORDER BY at, id") ||
        !find.Run({serial, TimeText(from), TimeText(to)})) {
        Fail("Операции HART не прочитаны из архива", find.Error());
        return out;
    }
    while (find.query.next()) out.push_back(HartOperationOf(find.query.record()));
    return out;
}

namespace {

// Every stored run, one by one in the order stored, read in four passes
// over the tables instead of four queries a run.
bool ForEachStoredRun(QSqlDatabase& db, const std::function<void(const RunRecord&)>& each,
                      QString* error) {
    QSqlQuery heads(db), devices(db), points(db), relays(db);
    // SQLite streams the four passes side by side; PostgreSQL's driver
    // streams one query at a time, so there each pass is read whole.
    if (db.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        for (QSqlQuery* q : {&heads, &devices, &points, &relays}) q->setForwardOnly(true);
    if (!heads.exec("SELECT * FROM runs ORDER BY id") ||
        !devices.exec("SELECT * FROM run_devices ORDER BY run_id, channel") ||
        !points.exec("SELECT * FROM run_points ORDER BY run_id, channel, row_index") ||
        !relays.exec("SELECT * FROM run_relays ORDER BY run_id, channel")) {
        *error = heads.lastError().text() + devices.lastError().text() + points.lastError().text() +
                 relays.lastError().text();
        return false;
    }
    // Each pass is ordered by run id, as the runs are, so one step forward through each is enough.
    // With runs 1 and 3 and device rows of 1, 2 and 3, run 1 takes its own rows, and run 3 first
    // skips those of 2. The id is read from column 0, so run_id must stay the first column of the
    // three tables.
    bool moreDevices = devices.next(), morePoints = points.next(), moreRelays = relays.next();
    // Rows of one run from a pass ordered by run: those of runs gone (a
    // row deleted behind the program's back) are passed over.
    auto take = [](QSqlQuery& q, bool& more, qint64 runId, auto add) {
        while (more && q.value(0).toLongLong() < runId) more = q.next();
        while (more && q.value(0).toLongLong() == runId) {
            add(q.record());
            more = q.next();
        }
    };
    while (heads.next()) {
        RunRecord run = RunHead(heads.record());
        take(devices, moreDevices, run.id,
             [&](const QSqlRecord& r) { run.devices.push_back(DeviceOf(r)); });
        take(points, morePoints, run.id,
             [&](const QSqlRecord& r) { run.points.push_back(PointOf(r)); });
        take(relays, moreRelays, run.id,
             [&](const QSqlRecord& r) { run.relays.push_back(RelayOf(r)); });
        // The record lives only for this call; a callback that wants to keep something has to copy
        // it.
        each(run);
    }
    return true;
}

// The digest of every stored entry of one kind, by uid.
using Digests = QHash<QString, QString>;

// Computes a digest for each stored record with the same canonical forms the writers used, grouped
// by kind and keyed by uid. The protocols are also handed out whole, so that CheckChain can check
// their files without reading the table again.
bool ReadDigests(QSqlDatabase& db, std::map<QString, Digests>* out,
                 std::vector<ProtocolRecord>* protocols, QString* error) {
    // The reference stays valid while other kinds are added below, because std::map does not move
    // its elements.
    Digests& runs = (*out)[kChainRun];
    if (!ForEachStoredRun(
            db, [&](const RunRecord& run) { runs.insert(run.uid, Digest(CanonicalRun(run))); },
            error))
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec("SELECT * FROM hart_operations")) return (*error = q.lastError().text(), false);
    while (q.next()) {
        const HartOperationRecord op = HartOperationOf(q.record());
        (*out)[kChainHart].insert(op.uid, Digest(CanonicalHartOperation(op)));
    }
    if (!q.exec("SELECT * FROM run_revisions")) return (*error = q.lastError().text(), false);
    while (q.next()) {
        // If the stored points can no longer be parsed, RevisionOf leaves them out. The digest is
        // then computed without them and no longer matches a chain entry made with points.
        const RunRevision revision = RevisionOf(q.record());
        (*out)[kChainRevision].insert(revision.uid, Digest(CanonicalRevision(revision)));
    }
    if (!q.exec("SELECT * FROM protocols ORDER BY id"))
        return (*error = q.lastError().text(), false);
    while (q.next()) {
        protocols->push_back(ProtocolOf(q.record()));
        (*out)[kChainProtocol].insert(protocols->back().uid,
                                      Digest(CanonicalProtocol(protocols->back())));
    }
    return true;
}

QString KindName(const QString& kind) {
    if (kind == kChainRun) return QStringLiteral("запуск");
    if (kind == kChainRevision) return QStringLiteral("изменение записи");
    if (kind == kChainProtocol) return QStringLiteral("протокол");
    if (kind == kChainHart) return QStringLiteral("операция HART");
    return QStringLiteral("начало цепочки");
}

}  // namespace

// The chain begins with an entry that says so; what the archive held
// before (an archive of an older version) follows in the order stored.
bool ArchiveStore::StartChain() {
    // Called by the migration within its transaction, so there is no BeginWrite here. Only the
    // tables and columns of schema version 4 exist at this moment: a column added by a later step
    // is not there yet when an older archive is updated, which matters for whatever RunHead and
    // HartOperationOf read. Revisions and protocols need no pass, since the same step has just
    // created their tables.
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QSqlQuery count(db);
    qint64 runs = 0, operations = 0;
    if (count.exec("SELECT COUNT(*) FROM runs") && count.next()) runs = count.value(0).toLongLong();
    if (count.exec("SELECT COUNT(*) FROM hart_operations") && count.next())
        operations = count.value(0).toLongLong();
    const QString note =
        runs + operations == 0
            ? QStringLiteral("Цепочка начата в новом архиве")
            : QStringLiteral(
                  "Цепочка начата при обновлении архива до версии %1; записи, "
                  "сохранённые до этого (запусков: %2, операций HART: %3), внесены "
                  "в неё следом в порядке записи")
                  .arg(kChainVersion)
                  .arg(runs)
                  .arg(operations);
    // The start must be hashed with an empty previous hash, as CheckChain expects; a head from
    // earlier use of the store would break the first link.
    chainHead_.clear();
    // The start has no row in another table, so its digest is that of its own note. The counts
    // written in the note are thereby covered by the hash.
    if (!AppendChain(kChainStart, NewRecordUid(), Digest(note.toUtf8()), note)) return false;
    QString why;
    bool chained = true;
    if (!ForEachStoredRun(
            db,
            [&](const RunRecord& run) {
                // The callback cannot stop the pass, so after a failed append the flag keeps the
                // remaining runs from being added. The failure's message is already in error_.
                chained = chained && AppendChain(kChainRun, run.uid, Digest(CanonicalRun(run)));
            },
            &why))
        return Fail("chain", why);
    if (!chained) return false;
    QSqlQuery ops(db);
    if (!ops.exec("SELECT * FROM hart_operations ORDER BY id"))
        return Fail("chain", ops.lastError().text());
    std::vector<HartOperationRecord> all;
    while (ops.next()) all.push_back(HartOperationOf(ops.record()));
    for (const HartOperationRecord& op : all)
        if (!AppendChain(kChainHart, op.uid, Digest(CanonicalHartOperation(op)))) return false;
    return true;
}

// Walks the chain from its start, recomputing each hash from the stored rows, then looks for rows
// without an entry and finally compares the protocol files. It stops at the first fault found.
// Files that could not be compared are listed in the notes and do not make the check fail.
ChainCheck ArchiveStore::CheckChain() {
    using Fault = ChainCheck::Fault;
    ChainCheck out;
    auto bad = [&](Fault fault, qint64 entry, const QString& kind, const QString& uid,
                   const QString& what) {
        out.ok = false;
        out.fault = fault;
        out.badEntry = entry;
        out.badKind = kind;
        out.badUid = uid;
        // Entry 0 means that the fault belongs to no single chain entry, for example an unreadable
        // archive; the message is then `what` alone.
        out.firstBad = entry > 0 ? QStringLiteral("запись цепочки %1 (%2 %3): %4")
                                       .arg(entry)
                                       .arg(KindName(kind), uid, what)
                                 : what;
        return out;
    };
    if ((!open_ || broken_) && !Reconnect()) return bad(Fault::Unreadable, 0, {}, {}, error_);
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    std::map<QString, Digests> digests;
    std::vector<ProtocolRecord> protocols;
    QString why;
    if (!ReadDigests(db, &digests, &protocols, &why))
        return bad(Fault::Unreadable, 0, {}, {}, "архив не прочитан: " + why);
    QSqlQuery chain(db);
    chain.setForwardOnly(true);
    if (!chain.exec("SELECT seq, kind, entry_uid, at, note, hash FROM chain ORDER BY seq"))
        return bad(Fault::Unreadable, 0, {}, {},
                   "цепочка не прочитана: " + chain.lastError().text());
    QString previous;
    while (chain.next()) {
        ++out.entries;
        const qint64 seq = chain.value(0).toLongLong();
        const QString kind = chain.value(1).toString(), uid = chain.value(2).toString();
        const QString at = chain.value(3).toString(), note = chain.value(4).toString();
        QString digest;
        if (kind == kChainStart) {
            // `previous` is empty only before the first entry, so a start is accepted there and
            // nowhere else.
            if (!previous.isEmpty())
                return bad(Fault::SecondStart, seq, kind, uid, "второе начало цепочки");
            digest = Digest(note.toUtf8());
        } else {
            // A kind that ReadDigests does not know gets an empty table here, so its entry is
            // reported as missing.
            Digests& ofKind = digests[kind];
            const auto found = ofKind.constFind(uid);
            if (found == ofKind.constEnd())
                return bad(Fault::Missing, seq, kind, uid,
                           "строки нет в архиве (удалена в обход программы)");
            digest = *found;
            // Taking out each digest once it is matched leaves exactly the rows no chain entry
            // speaks of, which the loop after this one reports. A second entry for the same uid
            // would find nothing.
            ofKind.erase(found);
        }
        // The arguments must be in the same order as in AppendChain. A changed record alters the
        // digest, a changed time or note alters the input directly, and an entry removed from the
        // middle leaves the next one with the wrong previous hash.
        if (ChainHash(previous, kind, uid, at, note, digest) != chain.value(5).toString())
            return bad(Fault::Changed, seq, kind, uid,
                       "содержимое не совпадает с хешем (изменено в обход программы)");
        previous = chain.value(5).toString();
    }
    if (out.entries == 0) return bad(Fault::NoChain, 0, {}, {}, "цепочка не начата");
    // Also catches a chain cut off at its end: the remaining links still fit, but the record of
    // the removed entry is left over here.
    for (const auto& [kind, left] : digests) {
        if (!left.isEmpty())
            return bad(Fault::Unchained, 0, kind, left.constBegin().key(),
                       QStringLiteral("%1 %2: нет в цепочке (добавлен в обход программы)")
                           .arg(KindName(kind), left.constBegin().key()));
    }
    // A protocol file on this computer must still be the one written.
    for (const ProtocolRecord& p : protocols) {
        // Neither case is a fault: an archive can be shared by several computers, and the file may
        // lie on another one. An entry without a path is passed over without a note.
        if (p.sha256.isEmpty() || !QFileInfo::exists(p.path)) {
            if (!p.path.isEmpty())
                out.notes << QStringLiteral("файл протокола %1 не проверен: %2")
                                 .arg(p.path, p.sha256.isEmpty() ? "хеш не записан"
                                                                 : "нет на этом компьютере");
            continue;
        }
        if (FileSha256(p.path) != p.sha256)
            return bad(
                Fault::ProtocolFile, 0, kChainProtocol, p.uid,
                QStringLiteral("протокол %1: файл %2 изменён после записи").arg(p.uid, p.path));
    }
    return out;
}

// Lists the serials whose next verification falls due within `days` from `today`, overdue ones
// included. With days = 30, a device due in 12 days is listed, as is one 5 days overdue (daysLeft
// = -5), but not one due in 40. Calibrations, stopped runs and failed devices do not count, so a
// device that failed its latest verification is judged by the last one it passed.
std::vector<DueEntry> ArchiveStore::DueList(const QDate& today, int days, int defaultMonths) {
    std::vector<DueEntry> out;
    if ((!open_ || broken_) && !Reconnect()) return out;
    // The newest passing verification of each serial comes first.
    Statement find(QSqlDatabase::database(connectionName_, false));
    if (!find.Prepare("SELECT d.serial, d.name, d.model, d.channel, r.ended_at, r.document_fields"
                      " FROM run_devices d JOIN runs r ON r.id = d.run_id"
                      " WHERE r.kind = ? AND r.stopped = 0 AND d.passed = 1 AND d.serial <> ''"
                      " ORDER BY d.serial, r.ended_at DESC") ||
        !find.Run({static_cast<int>(RunKind::Verification)})) {
        Fail("Сроки поверки не прочитаны из архива", find.Error());
        return out;
    }
    QString last;
    while (find.query.next()) {
        const QString serial = find.query.value(0).toString();
        // The rows are ordered by serial and then newest first, so the first row of a serial is
        // the one wanted and the rest are older. Without that ORDER BY the comparison with the
        // previous serial would not be enough.
        if (serial == last) continue;
        last = serial;
        DueEntry e;
        e.serial = serial;
        e.name = find.query.value(1).toString();
        e.model = find.query.value(2).toString();
        e.lastVerified = TimeOf(find.query.value(4));
        // The channel is passed along because one run's document fields are shared by its devices.
        e.intervalMonths = DeviceIntervalMonths(DocumentFieldsOf(find.query.value(5).toString()),
                                                find.query.value(3).toInt(), defaultMonths);
        // Counted from the local date: a run that ended at 22:30Z belongs to the next day at
        // UTC+3. addMonths falls back to the last day of a shorter month, so 31 January plus one
        // month gives the end of February.
        e.due = e.lastVerified.toLocalTime().date().addMonths(e.intervalMonths);
        e.daysLeft = today.daysTo(e.due);
        if (e.daysLeft <= days) out.push_back(e);
    }
    // Earliest due date first; being stable, the sort leaves devices due on the same day in the
    // order of their serials from the query.
    std::stable_sort(out.begin(), out.end(),
                     [](const DueEntry& a, const DueEntry& b) { return a.due < b.due; });
    return out;
}

// Returns -1 when the archive cannot be reached or read, so that it is not taken for an empty
// archive, which gives 0.
int ArchiveStore::RunCount() {
    if ((!open_ || broken_) && !Reconnect()) return -1;
    QSqlQuery count(QSqlDatabase::database(connectionName_, false));
    if (!count.exec("SELECT COUNT(*) FROM runs") || !count.next()) return -1;
    return count.value(0).toInt();
}

}  // namespace archive
