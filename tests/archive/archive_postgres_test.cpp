// The archive on PostgreSQL, on a throw-away cluster that this test
// program starts and stops: round trip, a server that stops in the middle
// of a write, two benches writing at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "archive/archive_recorder.h"
#include "archive/archive_store.h"
#include "tests/archive/pg_cluster.h"
#include "tests/archive/sample_runs.h"

using namespace archive;
using testing_archive::ExpectSameRun;
using testing_archive::PgCluster;
using testing_archive::SampleRun;

namespace {

// Runs the archive against a real PostgreSQL server, with the program in one of two roles.
// Normally main creates the cluster, points this variable at it and runs the tests; with
// --bench-writer it is a child process that just writes runs. Each test gets a database from
// FreshDatabase, works on it through ArchiveStore or ArchiveRecorder, and counts rows with Count
// on a separate connection. If the cluster could not be created the pointer stays null and the
// tests are skipped.
PgCluster* cluster = nullptr;
// Filled by Create in main and shown as the reason for skipping.
QString clusterError;

class PostgresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (cluster == nullptr) GTEST_SKIP() << clusterError.toStdString();
        // Asked for before each test, because the mid-write test stops the server and may end
        // early, before it has started it again.
        ASSERT_TRUE(cluster->Start());
    }
    // A database of its own for each test.
    ArchiveLocation FreshDatabase(const char* name) {
        {
            // Connects to the database that Location() names by default, as the one to be created
            // does not exist yet. The block ends the connection's life before removeDatabase.
            QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "admin");
            const ArchiveLocation server = cluster->Location();
            admin.setHostName(server.host);
            admin.setDatabaseName(server.database);
            admin.setUserName(server.user);
            EXPECT_TRUE(admin.open());
            // The result is not looked at: if an old database could not be dropped, the CREATE
            // that follows fails and reports it.
            QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            EXPECT_TRUE(QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1").arg(name)));
            admin.close();
        }
        QSqlDatabase::removeDatabase("admin");
        return cluster->Location(name);
    }
    // A plain count of rows, on a connection of its own.
    static int Count(const ArchiveLocation& where, const char* table) {
        // Stays -1 when the connection or the query fails, so a failed count cannot pass for an
        // empty table where 0 is expected.
        int n = -1;
        {
            // Being a separate connection, this one sees committed rows only, not those of a write
            // still in progress.
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "count");
            db.setHostName(where.host);
            db.setDatabaseName(where.database);
            db.setUserName(where.user);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && q.next())
                    n = q.value(0).toInt();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("count");
        return n;
    }
};

TEST_F(PostgresTest, RunComesBackWithEveryField) {
    const ArchiveLocation where = FreshDatabase("round_trip");
    ArchiveStore store;
    ASSERT_TRUE(store.Open(where)) << store.LastError().toStdString();
    RunRecord run = SampleRun("A100");
    // Takes a NaN through the database along with the ordinary values.
    run.relays.push_back({2, true, 95.5, std::nan(""), false, 0, 0});
    ASSERT_TRUE(store.WriteRun(run)) << store.LastError().toStdString();
    ArchiveStore again;
    ASSERT_TRUE(again.Open(where));
    const std::optional<RunRecord> read = again.LoadRun(run.id);
    ASSERT_TRUE(read.has_value());
    ExpectSameRun(run, *read);
    // One run is stored but two entries are expected: the list is finer than runs, each entry
    // carrying a serial of its own.
    const std::vector<RunListEntry> found = again.FindRuns({{}, "МЕТРАН", {}, {}});
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(PostgresTest, ServerStoppingMidWriteLeavesNoHalfRunAndTheQueueWritesItLater) {
    const ArchiveLocation where = FreshDatabase("mid_write");
    QTemporaryDir dir;
    std::vector<QString> told;
    ArchiveRecorder recorder(where, dir.filePath("queue.json"));
    recorder.notify = [&](const QString& m) { told.push_back(m); };
    ASSERT_TRUE(recorder.Start());
    // The probe is called inside a write, so the server goes away with the run partly sent.
    recorder.Store().midWriteProbe = [&] { cluster->Stop(); };
    const RunRecord run = SampleRun("A100", 200);
    EXPECT_FALSE(recorder.RecordRun(run));
    // Must be cleared before FlushQueue, or the write from the queue would stop the server again.
    recorder.Store().midWriteProbe = nullptr;
    EXPECT_EQ(recorder.QueuedCount(), 1);
    ASSERT_EQ(told.size(), 1u);
    // Still down: queued again without a second message.
    EXPECT_FALSE(recorder.RecordHartOperation(
        {NewRecordUid(), run.endedAt, "pc", "sensor trim", 0, "A100", true, ""}));
    EXPECT_EQ(told.size(), 1u);

    ASSERT_TRUE(cluster->Start());
    // Counted before the flush, while the interrupted write is the one thing that could have left
    // rows; zero in the three tables means it was rolled back whole.
    EXPECT_EQ(Count(where, "runs"), 0);
    EXPECT_EQ(Count(where, "run_devices"), 0);
    EXPECT_EQ(Count(where, "run_points"), 0);
    ASSERT_TRUE(recorder.FlushQueue()) << recorder.LastError().toStdString();
    EXPECT_EQ(Count(where, "runs"), 1);
    // 200 rows of two points each; more would mean that part of the first attempt had survived.
    EXPECT_EQ(Count(where, "run_points"), 400);
    EXPECT_EQ(Count(where, "hart_operations"), 1);
    const std::vector<RunRecord> history = recorder.Store().SerialHistory("A100");
    ASSERT_EQ(history.size(), 1u);
    ExpectSameRun(run, *recorder.Store().LoadRun(history[0].id));
}

TEST_F(PostgresTest, TwoBenchesWritingAtOnceLoseNothing) {
    const ArchiveLocation where = FreshDatabase("two_benches");
    constexpr int kRuns = 25;
    std::vector<QString> uids[2];
    QString errors[2];
    // The store is created inside the thread because a Qt SQL connection may be used only in the
    // thread that made it. Errors go into the slot of the bench's own number, so the threads share
    // no element and need no lock, and they are checked after the joins.
    auto bench = [&](int b) {
        // Each bench opens the new archive at the same moment: one creates
        // the tables, the other waits and finds them.
        ArchiveStore store;
        if (!store.Open(where)) {
            errors[b] = store.LastError();
            return;
        }
        for (int i = 0; i < kRuns; ++i) {
            RunRecord run = SampleRun(QStringLiteral("B%1-%2").arg(b).arg(i), 5);
            run.workstation = QStringLiteral("bench-%1").arg(b);
            if (!store.WriteRun(run)) errors[b] += store.LastError();
            uids[b].push_back(run.uid);
        }
    };
    std::thread first(bench, 0), second(bench, 1);
    first.join();
    second.join();
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    EXPECT_EQ(Count(where, "runs"), 2 * kRuns);
    // 5 rows of two points make 10 per run, so 2 * 25 runs give 500.
    EXPECT_EQ(Count(where, "run_points"), 2 * kRuns * 10);
    ArchiveStore store;
    ASSERT_TRUE(store.Open(where));
    std::set<QString> stored;
    for (const RunListEntry& e : store.FindRuns({})) stored.insert(e.serial);
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < kRuns; ++i)
            EXPECT_TRUE(stored.count(QStringLiteral("B%1-%2").arg(b).arg(i))) << b << " " << i;
}

// Two workstations on one server are two processes: each writes its runs
// while the other does. Nothing is lost, and the archive keeps one chain
// that is whole (each append waits for the one before it).
TEST_F(PostgresTest, TwoWorkstationProcessesKeepOneWholeChain) {
    const ArchiveLocation where = FreshDatabase("two_processes");
    constexpr int kRuns = 30;
    QProcess benches[2];
    for (int b = 0; b < 2; ++b) {
        // Lets the message that BenchWriter prints on failure appear in this program's output.
        benches[b].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Six arguments after the program name give the child argc 7, which is what main tests
        // for. Adding one means changing main and BenchWriter as well.
        benches[b].start(QCoreApplication::applicationFilePath(),
                         {"--bench-writer", where.host, where.database, where.user,
                          QString::number(b), QString::number(kRuns)});
    }
    for (QProcess& bench : benches) {
        // Both children are already running, so waiting for them in turn does not keep their
        // writes apart. Each wait may take up to 3 minutes.
        ASSERT_TRUE(bench.waitForFinished(180000));
        EXPECT_EQ(bench.exitCode(), 0);
    }
    EXPECT_EQ(Count(where, "runs"), 2 * kRuns);
    ArchiveStore store;
    ASSERT_TRUE(store.Open(where));
    const ChainCheck check = store.CheckChain();
    EXPECT_TRUE(check.ok) << check.firstBad.toStdString();
    // The start entry plus one for each run: 1 + 2 * 30 = 61.
    EXPECT_EQ(check.entries, 1 + 2 * kRuns);
}

// One workstation of the test above: writes `runs` runs, each alone.
int BenchWriter(char** argv) {
    // Reads argv[2] to argv[6] without a check of its own; main has made sure that argc is 7.
    ArchiveLocation where;
    where.kind = ArchiveLocation::Kind::PostgreSQL;
    where.host = QString::fromLocal8Bit(argv[2]);
    where.database = QString::fromLocal8Bit(argv[3]);
    where.user = QString::fromLocal8Bit(argv[4]);
    const QString bench = QString::fromLocal8Bit(argv[5]);
    const int runs = QString::fromLocal8Bit(argv[6]).toInt();
    ArchiveStore store;
    if (!store.Open(where)) {
        std::fprintf(stderr, "%s\n", qPrintable(store.LastError()));
        return 1;
    }
    for (int i = 0; i < runs; ++i) {
        // The bench number in the serial keeps the two processes' devices apart, for example P0-3
        // and P1-3.
        RunRecord run = SampleRun(QStringLiteral("P%1-%2").arg(bench).arg(i), 4);
        run.workstation = "bench-" + bench;
        if (!store.WriteRun(run)) {
            std::fprintf(stderr, "%s\n", qPrintable(store.LastError()));
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first in both roles, since Qt loads its SQL drivers as plugins and expects an
    // application object.
    QCoreApplication app(argc, argv);
    // Leaves before a cluster is created: the child has to use the parent's server, not one of its
    // own.
    if (argc == 7 && std::string(argv[1]) == "--bench-writer") return BenchWriter(argv);
    ::testing::InitGoogleTest(&argc, argv);
    PgCluster server;
    if (server.Create(&clusterError)) cluster = &server;
    const int result = RUN_ALL_TESTS();
    // server is local to main, so the global pointer is cleared before the object goes away.
    cluster = nullptr;
    server.Stop();
    return result;
}
