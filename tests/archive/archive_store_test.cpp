// The archive on SQLite: round trip, the schema's versions, damaged and
// foreign files, the search.
#include "archive/archive_store.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "archive/archive_schema.h"
#include "host/pressure_units.h"
#include "tests/archive/sample_runs.h"

using namespace archive;
using testing_archive::ExpectSameRun;
using testing_archive::SampleRun;

namespace {

// Gives the SHA-256 of the whole file, or an empty array when it cannot be opened. A real digest
// has 32 bytes, so a file that vanished between two calls shows up as a difference.
QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty folder,
// deleted together with the fixture. Location() names the same file on each call, which lets a
// test reopen its archive through a second store or a raw SQL connection.
class SqliteArchiveTest : public ::testing::Test {
  protected:
    QString Path(const char* name) const { return dir_.filePath(name); }
    ArchiveLocation Location() const { return ArchiveLocation::SQLiteFile(Path("archive.sqlite")); }
    QTemporaryDir dir_;
};

TEST_F(SqliteArchiveTest, RunComesBackWithEveryField) {
    ArchiveStore store;
    ASSERT_TRUE(store.Open(Location())) << store.LastError().toStdString();
    RunRecord run = SampleRun("A100");
    // SampleRun fills in no relays; without this one the relay loop of ExpectSameRun would have
    // nothing to compare.
    RunRelay relay{2, true, 95.5, std::nan(""), false, 0, 0};
    run.relays.push_back(relay);
    ASSERT_TRUE(store.WriteRun(run)) << store.LastError().toStdString();
    // WriteRun puts the id of the stored row into the record it was handed. LoadRun below looks
    // the run up by that id.
    EXPECT_GT(run.id, 0);

    // Reading through a second store means the fields must come from the file, not from anything
    // the first store keeps in memory.
    ArchiveStore again;
    ASSERT_TRUE(again.Open(Location()));
    const std::optional<RunRecord> read = again.LoadRun(run.id);
    ASSERT_TRUE(read.has_value());
    ExpectSameRun(run, *read);
}

TEST_F(SqliteArchiveTest, SameRunWrittenTwiceIsStoredOnce) {
    ArchiveStore store;
    ASSERT_TRUE(store.Open(Location()));
    RunRecord run = SampleRun("A100");
    ASSERT_TRUE(store.WriteRun(run));
    const qint64 first = run.id;
    // The record still carries its uid and the id from the first write. The second write has to
    // succeed, keep that id and add no second row.
    ASSERT_TRUE(store.WriteRun(run));
    EXPECT_EQ(run.id, first);
    EXPECT_EQ(store.RunCount(), 1);
}

TEST_F(SqliteArchiveTest, NewerSchemaIsRefusedAndTheFileLeftAsItWas) {
    {
        // The block closes the store before the raw connection below changes the file behind its
        // back.
        ArchiveStore store;
        ASSERT_TRUE(store.Open(Location()));
        RunRecord run = SampleRun("A100");
        ASSERT_TRUE(store.WriteRun(run));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(Location().file);
        ASSERT_TRUE(db.open());
        // Raises the stored version to one above what this program knows. The query is a
        // temporary, so it is gone before the connection is closed.
        QSqlQuery(db).exec(
            QStringLiteral("UPDATE archive_meta SET value = '%1'").arg(kSchemaVersion + 1));
        db.close();
    }
    // Qt wants no QSqlDatabase handle left when a connection is removed, so this stands after the
    // block that owned `db`.
    QSqlDatabase::removeDatabase("newer");
    // Taken after the version was raised, so the later comparison sees only what the store itself
    // did to the file.
    const QByteArray before = FileHash(Location().file);
    ArchiveStore store;
    EXPECT_FALSE(store.Open(Location()));
    EXPECT_TRUE(store.LastError().contains("более новой версией"))
        << store.LastError().toStdString();
    EXPECT_TRUE(store.LastError().contains(QString::number(kSchemaVersion + 1)));
    RunRecord run = SampleRun("B200");
    // A store whose Open failed must refuse writes too. The hash is compared after this call and
    // so covers both the refused open and the refused write.
    EXPECT_FALSE(store.WriteRun(run));
    EXPECT_EQ(FileHash(Location().file), before);
    // SQLite's rollback journal lies beside the database under this suffix; one left here would
    // mean that a write had been started.
    EXPECT_FALSE(QFile::exists(Location().file + "-journal"));
}

TEST_F(SqliteArchiveTest, ArchiveOfTheFirstVersionIsMigratedWithItsRuns) {
    RunRecord old = SampleRun("A100");
    {
        ArchiveStore v1;
        // OpenAtVersion stops at the schema of version 1, which gives the test a real old file to
        // migrate.
        ASSERT_TRUE(v1.OpenAtVersion(Location(), 1));
        // The first version knew no relay columns; write through its own
        // tables as the first program did.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "v1");
        db.setDatabaseName(Location().file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT value FROM archive_meta") && q.next());
        EXPECT_EQ(q.value(0).toString(), "1");
        // These two queries must fail: they prove that the relay columns and the HART table are
        // absent, so their presence later can only come from the migration.
        EXPECT_FALSE(q.exec("SELECT relay1_selected FROM runs"));
        EXPECT_FALSE(q.exec("SELECT * FROM hart_operations"));
        ASSERT_TRUE(q.exec(
            "INSERT INTO runs (uid, kind, stopped, ended_at, workstation, protocol_path,"
            " protocol_number, protocol_date, is_calibration, is_periodic, ambient_temperature,"
            " ambient_humidity, ambient_pressure, reference_equipment, ready_time, strict_mode,"
            " table_decimals, family, calibrator_serial, calibrator_model, external_serial,"
            " calibrator_settings) VALUES ('old-1', 0, 0, '2020-01-02T03:04:05.000Z', 'pc', '',"
            " '1', '02.01.2020', 0, 0, '', '', '', '', 5, 0, 3, 0, '', '', 0, '')"));
        // The run_id of 1 counts on the run inserted just above being the first row of an empty
        // table.
        ASSERT_TRUE(q.exec(
            "INSERT INTO run_devices (run_id, channel, name, model, serial, inventory, owner,"
            " transfer_function, unit, output_unit, signal_type, passed)"
            " VALUES (1, 0, 'Старый', '', 'A100', '', '', 0, 'кПа', 'мА', 0, 1)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("v1");
    ArchiveStore store;
    // A plain Open does the migration; the test makes no separate call for it.
    ASSERT_TRUE(store.Open(Location())) << store.LastError().toStdString();
    const std::vector<RunRecord> history = store.SerialHistory("A100");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].uid, "old-1");
    EXPECT_EQ(history[0].devices[0].name, "Старый");
    // Version 1 had no such column, so the old run must read back as NaN, meaning "no value". A 0
    // would look like a nominal that someone had set.
    EXPECT_TRUE(std::isnan(history[0].job.relay1Nominal));
    // What the second version added works on the migrated file.
    RunRecord relayCheck = SampleRun("A100", 0);
    relayCheck.kind = RunKind::RelayCheck;
    relayCheck.job.relay1Selected = true;
    relayCheck.relays.push_back({0, true, 101.0, 96.0, false, 0, 0});
    ASSERT_TRUE(store.WriteRun(relayCheck)) << store.LastError().toStdString();
    // The table behind this write did not exist in version 1, as the failed SELECT above showed,
    // so the write needs the migration to have created it.
    HartOperationRecord op{
        NewRecordUid(), QDateTime::currentDateTimeUtc(), "pc", "zero trim", 0, "A100", true, ""};
    EXPECT_TRUE(store.WriteHartOperation(op)) << store.LastError().toStdString();
    ExpectSameRun(relayCheck, *store.LoadRun(relayCheck.id));
}

// The second version kept the display unit's factor inside the settings
// text and worked the dial gauge mode out of the devices: a migrated run
// has both in its own fields, so its protocol reads no text.
TEST_F(SqliteArchiveTest, ArchiveOfTheSecondVersionKeepsItsRunsWithTheirProtocolUnit) {
    {
        ArchiveStore v2;
        ASSERT_TRUE(v2.OpenAtVersion(Location(), 2));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "v2");
        db.setDatabaseName(Location().file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Each string supplies two values, uid and calibrator_settings, which is why those columns
        // come first in the INSERT. The runs get the ids 1 and 2 that the device rows below refer
        // to. Only the first text holds a unitFactor.
        for (const char* run :
             {"'mpa', 'unit=1;averaging=5;unitFactor=0.001'", "'kpa', 'unit=0;averaging=5'"}) {
            ASSERT_TRUE(q.exec(
                QStringLiteral(
                    "INSERT INTO runs (uid, calibrator_settings, kind, stopped, ended_at,"
                    " workstation, protocol_path, protocol_number, protocol_date, is_calibration,"
                    " is_periodic, ambient_temperature, ambient_humidity, ambient_pressure,"
                    " reference_equipment, ready_time, strict_mode, table_decimals, family,"
                    " calibrator_serial, calibrator_model, external_serial) VALUES (%1, 0, 0,"
                    " '2025-01-02T03:04:05.000Z', 'pc', '', '1', '', 0, 0, '', '', '', '', 5, 0,"
                    " 2, 0, '', '', 0)")
                    .arg(run)));
        }
        // The first run verified a dial gauge beside a transmitter.
        for (const char* device : {"1, 0, 5", "1, 1, 0", "2, 0, 0"}) {
            // Each string is run_id, channel, signal_type. Run 1 gets channel 0 with signal type 5
            // and channel 1 with type 0; run 2 gets only a type 0 device. Hence dialGauge is
            // expected to be true for the first run and false for the second.
            ASSERT_TRUE(q.exec(
                QStringLiteral("INSERT INTO run_devices (run_id, channel, signal_type, name, model,"
                               " serial, inventory, owner, transfer_function, unit, output_unit,"
                               " passed) VALUES (%1, 'М', '', 'B200', '', '', 0, 'кПа', 'мА', 1)")
                    .arg(device)));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("v2");
    ArchiveStore store;
    ASSERT_TRUE(store.Open(Location())) << store.LastError().toStdString();
    const std::vector<RunRecord> history = store.SerialHistory("B200");
    // Two runs give three records, because the history has one for each matching device and both
    // devices of the first run bear the serial B200. Records 0 and 1 belong to "mpa", record 2 to
    // "kpa".
    ASSERT_EQ(history.size(), 3u);
    const RunRecord mpa = *store.LoadRun(history[0].id);
    const RunRecord kpa = *store.LoadRun(history[2].id);
    EXPECT_EQ(mpa.uid, "mpa");
    // Exact comparison works here: the text 0.001 and the literal convert to the same double.
    EXPECT_EQ(mpa.job.unitFactor, 0.001);
    EXPECT_EQ(mpa.job.displayUnit, QString::fromUtf8(host::PressureUnitAt(1)->name));
    EXPECT_TRUE(mpa.job.dialGauge);
    EXPECT_EQ(mpa.job.tableDecimals, 2);
    EXPECT_EQ(kpa.uid, "kpa");
    // The second run's settings name no factor, so the migration has to fall back to 1.
    EXPECT_EQ(kpa.job.unitFactor, 1.0);
    EXPECT_EQ(kpa.job.displayUnit, QString::fromUtf8(host::PressureUnitAt(0)->name));
    EXPECT_FALSE(kpa.job.dialGauge);
    // The chain starts at the migration, saying so, and covers both runs.
    const ChainCheck check = store.CheckChain();
    EXPECT_TRUE(check.ok) << check.firstBad.toStdString();
    // One "start" entry plus one for each of the two migrated runs.
    EXPECT_EQ(check.entries, 3);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "chain");
    db.setDatabaseName(Location().file);
    ASSERT_TRUE(db.open());
    QSqlQuery first(db);
    ASSERT_TRUE(first.exec("SELECT kind, note FROM chain ORDER BY seq") && first.next());
    EXPECT_EQ(first.value(0).toString(), "start");
    EXPECT_TRUE(first.value(1).toString().contains("обновлении архива до версии 4"));
    EXPECT_TRUE(first.value(1).toString().contains("запусков: 2"));
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.value(0).toString(), "run");
    // Ends the SELECT, which still has rows to give, before its connection is closed.
    first.finish();
    db.close();
}

TEST_F(SqliteArchiveTest, FilesThatAreNoArchiveAreRefusedUntouched) {
    const struct {
        const char* name;
        QByteArray content;
        const char* says;
    } cases[] = {
        {"garbage.sqlite", QByteArray(4096, 'x'), "не читается как база данных"},
        {"other.sqlite", {}, "другой программы"},
    };
    for (const auto& c : cases) {
        const QString path = Path(c.name);
        // Empty content marks the case built through SQLite: a valid database whose only table
        // belongs to someone else. The other case is 4096 letters "x", which has no SQLite header
        // at all.
        if (c.content.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec("CREATE TABLE customers (id INTEGER)");
            db.close();
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        // The branch's scope has ended by now, so QFile has flushed its bytes and no database
        // handle is left. For the garbage file there is no such connection and the call does
        // nothing.
        QSqlDatabase::removeDatabase("other");
        const QByteArray before = FileHash(path);
        ArchiveStore store;
        EXPECT_FALSE(store.Open(ArchiveLocation::SQLiteFile(path))) << c.name;
        EXPECT_TRUE(store.LastError().contains(c.says)) << store.LastError().toStdString();
        EXPECT_EQ(FileHash(path), before) << c.name;
    }
}

TEST_F(SqliteArchiveTest, SearchBySerialNameAndDays) {
    ArchiveStore store;
    ASSERT_TRUE(store.Open(Location()));
    // The runs end on 1 and 11 March, so the 5 March used in the cases below falls between them,
    // whether it is the first day or the last.
    const QDateTime day1(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    RunRecord a = SampleRun("A100", 2, day1);
    RunRecord b = SampleRun("B200", 2, day1.addDays(10));
    b.devices[0].name = "АИР-20";
    b.devices[1].name = "АИР-20";
    ASSERT_TRUE(store.WriteRun(a));
    ASSERT_TRUE(store.WriteRun(b));

    const struct {
        // The braces hold serial, part of the device name, first day and last day; an empty member
        // does not filter. "A100" must not find "A100-b", so serials match whole. "аир" must find
        // "АИР-20", so names match in part and without regard to case, which SQLite's own LIKE
        // does only for ASCII letters.
        RunQuery query;
        std::vector<QString> serials;  // newest run first, then channel order
    } cases[] = {
        {{"A100", {}, {}, {}}, {"A100"}},
        {{{}, "аир", {}, {}}, {"B200", "B200-b"}},
        {{{}, "метран", {}, {}}, {"A100", "A100-b"}},
        {{{}, {}, QDate(2026, 3, 5), {}}, {"B200", "B200-b"}},
        {{{}, {}, {}, QDate(2026, 3, 5)}, {"A100", "A100-b"}},
        {{{}, {}, {}, {}}, {"B200", "B200-b", "A100", "A100-b"}},
        {{"nobody", {}, {}, {}}, {}},
    };
    for (const auto& c : cases) {
        std::vector<QString> found;
        // FindRuns gives one entry for each device, not each run: a sample run has two devices, so
        // the query without filters yields four.
        for (const RunListEntry& e : store.FindRuns(c.query)) found.push_back(e.serial);
        EXPECT_EQ(found, c.serials)
            << c.query.serial.toStdString() << "|" << c.query.deviceName.toStdString();
    }
    const std::vector<RunListEntry> one = store.FindRuns({"A100", {}, {}, {}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].runId, a.id);
    // SampleRun passes only the device on channel 0, which is the one with the plain serial.
    EXPECT_TRUE(one[0].passed);
    EXPECT_EQ(one[0].endedAt, day1);
}

TEST_F(SqliteArchiveTest, SerialHistoryHoldsOnlyThatDevicesPointsOldestFirst) {
    ArchiveStore store;
    ASSERT_TRUE(store.Open(Location()));
    const QDateTime t(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    RunRecord later = SampleRun("A100", 3, t.addDays(30));
    RunRecord earlier = SampleRun("A100", 4, t);
    // The newer run is written first, so the order of insertion alone would give the wrong
    // history.
    ASSERT_TRUE(store.WriteRun(later));
    ASSERT_TRUE(store.WriteRun(earlier));
    const std::vector<RunRecord> history = store.SerialHistory("A100");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].uid, earlier.uid);
    EXPECT_EQ(history[1].uid, later.uid);
    // The run also holds "A100-b" on channel 2. That device and its points must be dropped: 4 rows
    // on 2 channels are 8 points, of which 4 remain.
    ASSERT_EQ(history[0].devices.size(), 1u);
    EXPECT_EQ(history[0].devices[0].channel, 0);
    EXPECT_EQ(history[0].points.size(), 4u);
    for (const RunPoint& p : history[0].points) EXPECT_EQ(p.channel, 0);
}

}  // namespace
