// The recorder: runs that the archive cannot take wait in the queue file,
// the operator is told once, and everything is written later in order.
#include "archive/archive_recorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "archive/run_queue.h"
#include "tests/archive/sample_runs.h"

using namespace archive;
using testing_archive::ExpectSameRun;
using testing_archive::SampleRun;

namespace {

// Gives each test an archive file and a queue file in a temporary directory, and the means to make
// the archive unusable and usable again. The usual path is to break the archive, record into the
// queue, repair, then flush or start another recorder and read the result from its store.
// Recorders from MakeRecorder share both files and add their messages to one list, told. The last
// test needs no recorder and deals with the queue's text form alone.
class RecorderTest : public ::testing::Test {
  protected:
    // Sets the names only; neither file exists yet, so a test that breaks nothing begins with a
    // new archive.
    void SetUp() override {
        archiveFile_ = dir_.filePath("archive.sqlite");
        queueFile_ = dir_.filePath("queue.json");
    }
    // The archive file as a disk that cannot be written to: something that
    // is not a database stands where it should be.
    void BreakArchive() {
        QFile file(archiveFile_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content matters: SQLite refuses a file without its header, but would take an empty
        // one as a new database.
        file.write(QByteArray(4096, 'x'));
    }
    // Nothing is restored: the next open creates an empty archive, so whatever is read from it
    // afterwards was written after the repair.
    void RepairArchive() { ASSERT_TRUE(QFile::remove(archiveFile_)); }
    std::unique_ptr<ArchiveRecorder> MakeRecorder() {
        auto recorder = std::make_unique<ArchiveRecorder>(ArchiveLocation::SQLiteFile(archiveFile_),
                                                          queueFile_);
        // The callback holds a pointer to the fixture, so a recorder must not outlive the test
        // that made it.
        recorder->notify = [this](const QString& m) { told.push_back(m); };
        return recorder;
    }

    QTemporaryDir dir_;
    QString archiveFile_, queueFile_;
    std::vector<QString> told;
};

TEST_F(RecorderTest, RunsWaitInTheQueueAndAreWrittenInOrderOnceTheArchiveIsBack) {
    BreakArchive();
    auto recorder = MakeRecorder();
    EXPECT_FALSE(recorder->Start());
    RunRecord first = SampleRun("A100", 3);
    RunRecord second = SampleRun("A100", 4, first.endedAt.addDays(1));
    // One minute after the first run, the trim falls between the two runs, which lie a day apart.
    HartOperationRecord trim{
        NewRecordUid(), first.endedAt.addSecs(60), "pc", "zero trim", 0, "A100", true, "ok"};
    // False means that the record did not reach the archive; the count below shows that it was
    // queued instead.
    EXPECT_FALSE(recorder->RecordRun(first));
    EXPECT_FALSE(recorder->RecordHartOperation(trim));
    EXPECT_FALSE(recorder->RecordRun(second));
    EXPECT_EQ(recorder->QueuedCount(), 3);
    ASSERT_EQ(told.size(), 1u);  // told once, not for every run
    EXPECT_TRUE(told[0].contains(queueFile_));
    EXPECT_TRUE(QFile::exists(queueFile_));

    RepairArchive();
    EXPECT_TRUE(recorder->FlushQueue());
    EXPECT_EQ(recorder->QueuedCount(), 0);
    EXPECT_FALSE(QFile::exists(queueFile_));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[1].contains("снова доступен"));

    ArchiveStore& store = recorder->Store();
    const std::vector<RunRecord> history = store.SerialHistory("A100");
    ASSERT_EQ(history.size(), 2u);
    // The newer run is at the front of the list and the older at the back. The lower runId at the
    // back therefore shows that the older run was written first, as it was queued.
    EXPECT_LT(store.FindRuns({"A100", {}, {}, {}}).back().runId,
              store.FindRuns({"A100", {}, {}, {}}).front().runId);
    ExpectSameRun(first, *store.LoadRun(history[0].id));
    ExpectSameRun(second, *store.LoadRun(history[1].id));
    EXPECT_EQ(store.HartOperations("A100", first.endedAt, second.endedAt).size(), 1u);
}

TEST_F(RecorderTest, QueueOutlivesTheProgramAndIsWrittenAtTheNextStart) {
    BreakArchive();
    RunRecord run = SampleRun("A100");
    {
        // The recorder dies with this block, so the run survives in the queue file alone.
        auto recorder = MakeRecorder();
        recorder->Start();
        EXPECT_FALSE(recorder->RecordRun(run));
    }
    RepairArchive();
    auto recorder = MakeRecorder();
    // No FlushQueue is called here: Start itself writes what is waiting.
    EXPECT_TRUE(recorder->Start());
    EXPECT_EQ(recorder->QueuedCount(), 0);
    const std::vector<RunRecord> history = recorder->Store().SerialHistory("A100");
    ASSERT_EQ(history.size(), 1u);
    ExpectSameRun(run, *recorder->Store().LoadRun(history[0].id));
}

TEST_F(RecorderTest, DamagedQueueIsKeptAsideAndRecordingGoesOn) {
    {
        QFile file(queueFile_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Format and version are right, but the text breaks off inside a run, as after an
        // interrupted write.
        file.write("{\"format\":\"orvel-archive-queue\",\"version\":1,\"runs\":[{\"uid\":3");
    }
    auto recorder = MakeRecorder();
    EXPECT_TRUE(recorder->Start());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains("повреждена"));
    // The damaged file is kept under its old name with a suffix, so its content can still be
    // looked at.
    const QStringList aside = QDir(dir_.path()).entryList({"queue.json.damaged-*"});
    EXPECT_EQ(aside.size(), 1);
    EXPECT_TRUE(recorder->RecordRun(SampleRun("A100")));
}

TEST_F(RecorderTest, ProtocolOfAQueuedRunGoesWithIt) {
    BreakArchive();
    auto recorder = MakeRecorder();
    recorder->Start();
    const RunRecord run = SampleRun("A100");
    EXPECT_FALSE(recorder->RecordRun(run));
    // The run is not in the archive yet, so the path is queued as well and finds its run by uid
    // when both are written.
    EXPECT_FALSE(recorder->RecordProtocolPath(run.uid, "/r/p.xls"));
    RepairArchive();
    auto restarted = MakeRecorder();
    ASSERT_TRUE(restarted->Start());
    const std::vector<RunRecord> history = restarted->Store().SerialHistory("A100");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].protocolPath, "/r/p.xls");
}

// Two programs on one queue file (two workstations on one account, or the
// workstation and orvelctl): neither writes back a queue it read before the
// other added to it.
TEST_F(RecorderTest, TwoRecordersOnOneQueueLoseNoRun) {
    BreakArchive();
    auto first = MakeRecorder();
    auto second = MakeRecorder();
    first->Start();
    second->Start();
    const RunRecord a = SampleRun("Q-A"), b = SampleRun("Q-B"), c = SampleRun("Q-C");
    EXPECT_FALSE(first->RecordRun(a));
    EXPECT_FALSE(second->RecordRun(b));
    EXPECT_FALSE(first->RecordRun(c));
    // The count includes the run that the second recorder queued, so it comes from the shared file
    // and not from what first itself has added.
    EXPECT_EQ(first->QueuedCount(), 3);

    RepairArchive();
    EXPECT_TRUE(first->FlushQueue());
    // The second recorder flushed nothing, yet sees the queue emptied by the first.
    EXPECT_EQ(second->QueuedCount(), 0);
    EXPECT_FALSE(QFile::exists(queueFile_));
    for (const char* serial : {"Q-A", "Q-B", "Q-C"})
        EXPECT_EQ(first->Store().SerialHistory(serial).size(), 1u) << serial;
    // The second finds nothing left to write and writes nothing twice.
    EXPECT_TRUE(second->FlushQueue());
    EXPECT_EQ(first->Store().RunCount(), 3);
}

TEST_F(RecorderTest, RecordersQueueingAtTheSameTimeLoseNoRun) {
    BreakArchive();
    constexpr int kRuns = 12;
    const auto record = [this](const QString& serial) {
        // Made here rather than by MakeRecorder, whose callback would have both threads append to
        // told without a lock. With a recorder per thread, the two meet only in the files.
        ArchiveRecorder recorder(ArchiveLocation::SQLiteFile(archiveFile_), queueFile_);
        recorder.Start();
        for (int i = 0; i < kRuns; ++i) recorder.RecordRun(SampleRun(serial, 1));
    };
    std::thread one(record, "T-1"), two(record, "T-2");
    one.join();
    two.join();
    // Reads the file directly, so the result does not depend on a recorder's count: 2 * 12 = 24
    // runs.
    RunQueue queue(queueFile_);
    QueueContent content;
    QString error;
    ASSERT_TRUE(queue.Read(&content, &error)) << error.toStdString();
    EXPECT_EQ(content.runs.size(), 2u * kRuns);
}

// A run queued for one archive waits for that archive: another program
// writing to another archive through the same queue leaves it there.
TEST_F(RecorderTest, QueuedRunGoesOnlyToTheArchiveItWasMeantFor) {
    BreakArchive();
    auto other = MakeRecorder();
    other->Start();
    const RunRecord meant = SampleRun("FOR-X");
    EXPECT_FALSE(other->RecordRun(meant));

    const QString defaultFile = dir_.filePath("default.sqlite");
    // Same queue file, different archive: this recorder works normally while the queue holds a run
    // that is not its own.
    ArchiveRecorder plain(ArchiveLocation::SQLiteFile(defaultFile), queueFile_);
    EXPECT_TRUE(plain.Start());
    EXPECT_TRUE(plain.RecordRun(SampleRun("PLAIN")));
    // Counts only what waits for this recorder's archive. The same file gives 0 here and 1 for
    // other below.
    EXPECT_EQ(plain.QueuedCount(), 0);
    EXPECT_TRUE(plain.FlushQueue());
    EXPECT_TRUE(plain.Store().SerialHistory("FOR-X").empty());
    EXPECT_EQ(plain.Store().RunCount(), 1);
    EXPECT_EQ(other->QueuedCount(), 1);

    RepairArchive();
    auto restarted = MakeRecorder();
    ASSERT_TRUE(restarted->Start());
    const std::vector<RunRecord> history = restarted->Store().SerialHistory("FOR-X");
    ASSERT_EQ(history.size(), 1u);
    ExpectSameRun(meant, *restarted->Store().LoadRun(history[0].id));
    EXPECT_FALSE(QFile::exists(queueFile_));
}

// Another program writing for a moment (2 s, well within the archive's busy
// timeout) is waited for: the run goes into the archive, not the queue.
TEST_F(RecorderTest, ArchiveBusyForAMomentIsWaitedFor) {
    auto recorder = MakeRecorder();
    // Started before the lock is taken, so that opening the archive is over and only the write of
    // "DURING" meets the lock.
    ASSERT_TRUE(recorder->Start());
    ASSERT_TRUE(recorder->RecordRun(SampleRun("BEFORE")));
    std::atomic<bool> holding{false};
    std::thread other([this, &holding] {
        {
            // Opened inside the thread that uses it, as Qt requires of SQL connections.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other-writer");
            db.setDatabaseName(archiveFile_);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write
            // and hold up nobody.
            ASSERT_TRUE(query.exec("BEGIN IMMEDIATE"));
            holding = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            query.exec("COMMIT");
            db.close();
        }
        QSqlDatabase::removeDatabase("other-writer");
    });
    // Waits at most 500 * 10 ms = 5 s. If the other thread fails before it has the lock, holding
    // stays false and the loop still ends.
    for (int i = 0; i < 500 && !holding; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!holding) {
        // FAIL returns from the test, and destroying a thread that was not joined would end the
        // whole program.
        other.join();
        FAIL() << "the other writer did not get the lock";
    }
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(recorder->RecordRun(SampleRun("DURING"))) << recorder->LastError().toStdString();
    other.join();
    // The clock starts a little after the lock was taken, so somewhat less than 2000 ms may show;
    // 1500 leaves room for that.
    EXPECT_GE(waited.elapsed(), 1500);
    EXPECT_EQ(recorder->QueuedCount(), 0);
    EXPECT_EQ(recorder->Store().SerialHistory("DURING").size(), 1u);
    EXPECT_TRUE(told.empty());
}

TEST(QueueText, RefusesWhatIsNotAQueue) {
    // From the top: no text, an array instead of an object, a foreign format, another version, a
    // run with nothing but a uid, and an operation with an empty uid. Each must be refused with a
    // message.
    const char* cases[] = {
        "",
        "[]",
        "{\"format\":\"other\",\"version\":1}",
        "{\"format\":\"orvel-archive-queue\",\"version\":2}",
        "{\"format\":\"orvel-archive-queue\",\"version\":1,\"runs\":[{\"uid\":\"x\"}]}",
        "{\"format\":\"orvel-archive-queue\",\"version\":1,\"hartOperations\":[{\"uid\":\"\"}]}",
    };
    for (const char* text : cases) {
        QueueContent content;
        QString error;
        EXPECT_FALSE(QueueFromText(text, &content, &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    QueueContent content;
    content.runs.push_back({"/data/a.sqlite", SampleRun("A100")});
    // The path is partly Cyrillic, so the round trip also covers text beyond ASCII.
    content.protocolPaths.push_back({"postgres://bench@db:5432/orvel", "uid-1", "/r/Протокол.xls"});
    QueueContent back;
    QString error;
    ASSERT_TRUE(QueueFromText(QueueToText(content), &back, &error)) << error.toStdString();
    ASSERT_EQ(back.runs.size(), 1u);
    ExpectSameRun(content.runs[0].run, back.runs[0].run);
    EXPECT_EQ(back.runs[0].archive, "/data/a.sqlite");
    EXPECT_EQ(back.protocolPaths, content.protocolPaths);
}

}  // namespace
