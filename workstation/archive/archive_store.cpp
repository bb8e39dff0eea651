#include "archive/archive_store.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "archive/archive_schema.h"

namespace archive {

namespace {

QAtomicInteger<int> storeCounter;

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// NaN ("no value" in the record) is stored as NULL and read back as NaN.
QVariant Num(double v) {
    return std::isnan(v) ? QVariant(QMetaType::fromType<double>()) : QVariant(v);
}
double NumOf(const QVariant& v) {
    return v.isNull() ? kNoValue : v.toDouble();
}

QString TimeText(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}
QDateTime TimeOf(const QVariant& v) {
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.toUTC();
}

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
    bool Run(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) {
            // A null text would be bound as NULL: texts are stored, if
            // empty, as empty texts.
            const QVariant& v = values[i];
            const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
            query.bindValue(i, nullText ? QVariant(QString("")) : v);
        }
        return query.exec();
    }
    QString Error() const { return query.lastError().text(); }
};

QString DocumentFieldsText(const std::vector<std::pair<QString, QString>>& fields) {
    QJsonArray list;
    for (const auto& [key, text] : fields) list.append(QJsonArray{key, text});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// What cannot be read gives no fields: they only fill a reprinted protocol.
std::vector<std::pair<QString, QString>> DocumentFieldsOf(const QString& text) {
    std::vector<std::pair<QString, QString>> fields;
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonArray pair = v.toArray();
        if (pair.size() == 2 && pair[0].isString() && pair[1].isString())
            fields.emplace_back(pair[0].toString(), pair[1].toString());
    }
    return fields;
}

const char* const kRunColumns =
    "uid, kind, stopped, ended_at, workstation, protocol_path, protocol_number, protocol_date,"
    " is_calibration, is_periodic, ambient_temperature, ambient_humidity, ambient_pressure,"
    " reference_equipment, ready_time, ready_corridor, analysis_factor, strict_mode,"
    " table_decimals, range_base, range_span, family, calibrator_serial, calibrator_model,"
    " external_serial, calibrator_settings, relay1_selected, relay2_selected, relay1_nominal,"
    " relay2_nominal, relay1_hysteresis, relay2_hysteresis, document_fields";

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
            DocumentFieldsText(j.documentFields)};
}

RunRecord RunHead(const QSqlRecord& q) {
    RunRecord r;
    r.id = q.value("id").toLongLong();
    r.uid = q.value("uid").toString();
    r.kind = static_cast<RunKind>(q.value("kind").toInt());
    r.stopped = q.value("stopped").toInt() != 0;
    r.endedAt = TimeOf(q.value("ended_at"));
    r.workstation = q.value("workstation").toString();
    r.protocolPath = q.value("protocol_path").toString();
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
    return r;
}

const char* const kDeviceColumns =
    "run_id, channel, name, model, serial, inventory, owner, allowed_error, damping,"
    " transfer_function, lower_limit, upper_limit, lower_limit_kpa, upper_limit_kpa, unit,"
    " output_low, output_high, output_unit, signal_type, kpa_factor, passed";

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
            d.passed ? 1 : 0};
}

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
    return d;
}

const char* const kPointColumns =
    "run_id, channel, row_index, percent, reference_kpa, electrical, ideal_electrical, pressure,"
    " pressure_kpa, reduced_error, uncertainty";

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

QString Insert(const char* table, const char* columns) {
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
    location_ = location;
    targetVersion_ = version;
    return Connect(version);
}

void ArchiveStore::Close() {
    open_ = false;
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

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
            QDir().mkpath(QFileInfo(location_.file).absolutePath());
            db.setDatabaseName(location_.file);
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
        } else {
            db.setHostName(location_.host);
            db.setPort(location_.port);
            db.setDatabaseName(location_.database);
            db.setUserName(location_.user);
            db.setPassword(location_.password);
            db.setConnectOptions("connect_timeout=3");
        }
        if (!db.open()) {
            Fail(QStringLiteral("Архив %1 недоступен").arg(place), db.lastError().text());
        } else {
            QString why;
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
            } else if (stored < version && !MigrateSchema(db, version, &why)) {
                Fail(QStringLiteral("Схема архива %1 не обновлена").arg(place), why);
            } else {
                if (sqlite) {
                    // Write-ahead logging: one flush to disk per run instead
                    // of several, and the history view reads while a run is
                    // written. Set only once the file is known to be ours.
                    QSqlQuery(db).exec("PRAGMA journal_mode = WAL");
                    QSqlQuery(db).exec("PRAGMA foreign_keys = ON");
                }
                ok = true;
            }
            if (!ok) db.close();
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(connectionName_);
        return false;
    }
    open_ = true;
    broken_ = false;
    error_.clear();
    driverError_.clear();
    return true;
}

bool ArchiveStore::Reconnect() {
    if (targetVersion_ == 0) return Fail("Архив не открыт", {});
    Close();
    return Connect(targetVersion_);
}

bool ArchiveStore::WriteRun(RunRecord& run) {
    std::vector<RunRecord> one{std::move(run)};
    const bool written = WriteRuns(one);
    run = std::move(one.front());
    return written;
}

bool ArchiveStore::WriteRuns(std::vector<RunRecord>& runs) {
    if ((!open_ || broken_) && !Reconnect()) return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // SQLite: the write lock is taken up front. A transaction that has read
    // (the run's uid) and then asks for the lock while another program
    // writes is refused at once, without the busy timeout's wait.
    QSqlQuery begin(db);
    const bool begun = location_.kind == ArchiveLocation::Kind::SQLite
                           ? begin.exec(QStringLiteral("BEGIN IMMEDIATE"))
                           : db.transaction();
    if (!begun) {
        const QString why =
            begin.lastError().isValid() ? begin.lastError().text() : db.lastError().text();
        broken_ = true;
        return Fail("Запись в архив не начата", why);
    }
    bool written = true;
    for (RunRecord& run : runs) written = written && WriteRunRows(run);
    if (written && db.commit()) return true;
    if (error_.isEmpty()) error_ = db.lastError().text();
    const QString why = error_;
    db.rollback();
    // Whatever broke (a server gone, a full disk), the next write starts
    // on a fresh connection.
    broken_ = true;
    for (RunRecord& run : runs) run.id = 0;
    return Fail("Запуск не записан в архив", why);
}

bool ArchiveStore::WriteRunRows(RunRecord& run) {
    error_.clear();
    driverError_.clear();
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    Statement known(db);
    if (!known.Prepare("SELECT id FROM runs WHERE uid = ?") || !known.Run({run.uid}))
        return Fail("uid", known.Error());
    if (known.query.next()) {
        run.id = known.query.value(0).toLongLong();
        return true;
    }
    Statement head(db);
    if (!head.Prepare(Insert("runs", kRunColumns) + " RETURNING id") || !head.Run(RunValues(run)) ||
        !head.query.next())
        return Fail("runs", head.Error());
    run.id = head.query.value(0).toLongLong();

    Statement device(db);
    if (!device.Prepare(Insert("run_devices", kDeviceColumns))) return Fail("", device.Error());
    for (const RunDevice& d : run.devices)
        if (!device.Run(DeviceValues(run.id, d))) return Fail("run_devices", device.Error());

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
    return true;
}

bool ArchiveStore::WriteHartOperation(const HartOperationRecord& op) {
    if ((!open_ || broken_) && !Reconnect()) return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    Statement known(db);
    if (!known.Prepare("SELECT id FROM hart_operations WHERE uid = ?") || !known.Run({op.uid})) {
        broken_ = true;
        return Fail("Операция HART не записана в архив", known.Error());
    }
    if (known.query.next()) return true;
    Statement insert(db);
    if (!insert.Prepare(Insert("hart_operations",
                               "uid, at, workstation, operation, channel, serial, ok, detail")) ||
        !insert.Run({op.uid, TimeText(op.at), op.workstation, op.operation, op.channel, op.serial,
                     op.ok ? 1 : 0, op.detail})) {
        broken_ = true;
        return Fail("Операция HART не записана в архив", insert.Error());
    }
    return true;
}

bool ArchiveStore::SetProtocolPath(const QString& runUid, const QString& path) {
    if ((!open_ || broken_) && !Reconnect()) return false;
    Statement update(QSqlDatabase::database(connectionName_, false));
    if (!update.Prepare("UPDATE runs SET protocol_path = ? WHERE uid = ?") ||
        !update.Run({path, runUid})) {
        broken_ = true;
        return Fail("Путь протокола не записан в архив", update.Error());
    }
    return true;
}

std::vector<RunListEntry> ArchiveStore::FindRuns(const RunQuery& query) {
    std::vector<RunListEntry> out;
    if ((!open_ || broken_) && !Reconnect()) return out;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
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
        values << TimeText(query.from.startOfDay());
    }
    if (query.to.isValid()) {
        sql += " AND r.ended_at < ?";
        values << TimeText(query.to.addDays(1).startOfDay());
    }
    sql += " ORDER BY r.ended_at DESC, r.id DESC, d.channel";
    Statement find(db);
    if (!find.Prepare(sql) || !find.Run(values)) {
        broken_ = true;
        Fail("Поиск в архиве не удался", find.Error());
        return out;
    }
    // The name is matched here: the databases' own case folding does not
    // know Cyrillic letters alike.
    const QString name = query.deviceName.trimmed();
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
        const QSqlRecord q = heads.query.record();
        RunRecord run = RunHead(q);
        run.id = q.value("run_id").toLongLong();
        run.devices.push_back(DeviceOf(q));
        index[{run.id, run.devices.front().channel}] = out.size();
        out.push_back(std::move(run));
    }
    Statement points(db);
    if (!points.Prepare("SELECT p.* FROM run_points p JOIN run_devices d"
                        " ON d.run_id = p.run_id AND d.channel = p.channel"
                        " WHERE d.serial = ? ORDER BY p.run_id, p.row_index") ||
        !points.Run({serial})) {
        Fail("История не прочитана из архива", points.Error());
        return {};
    }
    while (points.query.next()) {
        const QSqlRecord q = points.query.record();
        const auto found = index.find({q.value("run_id").toLongLong(), q.value("channel").toInt()});
        if (found != index.end()) out[found->second].points.push_back(PointOf(q));
    }
    return out;
}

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
    while (find.query.next()) {
        const QSqlRecord q = find.query.record();
        HartOperationRecord op;
        op.uid = q.value("uid").toString();
        op.at = TimeOf(q.value("at"));
        op.workstation = q.value("workstation").toString();
        op.operation = q.value("operation").toString();
        op.channel = q.value("channel").toInt();
        op.serial = q.value("serial").toString();
        op.ok = q.value("ok").toInt() != 0;
        op.detail = q.value("detail").toString();
        out.push_back(op);
    }
    return out;
}

int ArchiveStore::RunCount() {
    if ((!open_ || broken_) && !Reconnect()) return -1;
    QSqlQuery count(QSqlDatabase::database(connectionName_, false));
    if (!count.exec("SELECT COUNT(*) FROM runs") || !count.next()) return -1;
    return count.value(0).toInt();
}

}  // namespace archive
