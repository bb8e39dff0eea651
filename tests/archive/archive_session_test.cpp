// The workstation's listener: a run ended, its protocol written and a HART
// trim, each reaches the archive from the session's events.
#include "archive/archive_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "archive/archive_store.h"
#include "archive/run_snapshot.h"
#include "orvel/tdev.h"

using namespace archive;

namespace {

// Feeds one ArchiveSession the events of a working session and then reads the archive back through
// a separate store. A zeroed TDev with one device on channel 2 gives the run, and an older run of
// the same serial is stored beforehand to show that a reprinted protocol goes to the right one.
// The events are raised first, the event loop then turns until five records are reported, and the
// session object is gone before the results are read.
TEST(ArchiveSession, SessionEventsReachTheArchive) {
    auto dev = std::make_unique<orvel::TDev>();
    // Zeroing leaves the other channels disabled, so the device on channel 2 is the one the run
    // contains.
    std::memset(dev.get(), 0, sizeof(orvel::TDev));
    dev->analysisFactor = 0.7f;
    dev->dut[2].enabled = 1;
    dev->dut[2].allowedError = 0.2f;
    std::strcpy(dev->dut[2].serial, "Z-9");
    dev->results[0] = {1, 300.0f, {}};
    // Below the allowed 0.2, and below 0.2 * 0.7 = 0.14 as well, so the device is expected to
    // pass.
    dev->results[0].channels[2].reducedError = 0.05f;
    // One row has been measured: results[0]. The run read back must have exactly one point.
    dev->pointIndex = 1;

    QTemporaryDir dir;
    const ArchiveLocation where = ArchiveLocation::SQLiteFile(dir.filePath("a.sqlite"));
    // A run of last year, printed again from the history.
    RunRecord earlier;
    earlier.uid = NewRecordUid();
    earlier.endedAt = QDateTime::currentDateTimeUtc().addYears(-1);
    earlier.devices.push_back({});
    earlier.devices[0].serial = "Z-9";
    {
        // This store closes with its block, before the ArchiveSession opens the same file.
        ArchiveStore store;
        ASSERT_TRUE(store.Open(where));
        ASSERT_TRUE(store.WriteRun(earlier));
    }
    arm::SessionState session;
    SnapshotContext context;
    context.stopped = true;
    context.documentFields = {{"&CD_ORG", "Лаборатория"}};
    const RunRecord ended = SnapshotRun(*dev, context);
    int recorded = 0;
    std::vector<QString> told;
    ProtocolRecord protocol;
    {
        // Puts its handlers into session.events, which the check below relies on. It lives in a
        // block of its own so that its end can be tested as well.
        ArchiveSession archive(session, where, dir.filePath("q.json"),
                               [&](const QString& m) { told.push_back(m); });
        archive.recorded = [&] { ++recorded; };
        ASSERT_TRUE(session.events.runEnded && session.events.hartOperation &&
                    session.events.protocolWritten && session.events.runRevised);
        session.events.runEnded(ended);
        // The operator deleted the row afterwards and wrote the protocol.
        RunRevision revision = *ReviseRun(ended, ended.points, {}, 1);
        session.events.runRevised(revision);
        protocol = {NewRecordUid(),
                    ended.uid,
                    1,
                    QDateTime::currentDateTimeUtc(),
                    "pc",
                    "Петрова",
                    "/home/op/p.xls",
                    "ab12",
                    {{"&CD_ORG", "ЦСМ"}}};
        session.events.protocolWritten(protocol);
        session.events.hartOperation("подстройка нуля", 2, "Z-9", false, "отказ");
        ProtocolRecord reprint = protocol;
        reprint.uid = NewRecordUid();
        reprint.runUid = earlier.uid;
        reprint.path = "/home/op/old.xls";
        // Handed over directly instead of through an event; runUid names the older run, and that
        // alone decides where it belongs.
        archive.RecordProtocol(reprint);
        QDeadlineTimer deadline(10000);
        // The reports arrive while events are processed, so the loop has to turn. Five are due:
        // run, revision, protocol, HART operation and reprint. The 10 s limit keeps a lost one
        // from hanging the test.
        while (recorded < 5 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(recorded, 5);
    }
    // The handler is empty again after the ArchiveSession has gone, so the longer-lived session
    // cannot call into a destroyed object.
    EXPECT_FALSE(session.events.runEnded);
    EXPECT_TRUE(told.empty()) << (told.empty() ? "" : told.front().toStdString());
    ArchiveStore store;
    ASSERT_TRUE(store.Open(where));
    std::vector<RunRecord> history = store.SerialHistory("Z-9");
    ASSERT_EQ(history.size(), 2u);
    // Each protocol with its own run: the reprint does not touch the new run.
    ASSERT_EQ(store.Protocols(earlier.uid).size(), 1u);
    EXPECT_EQ(store.Protocols(earlier.uid)[0].path, "/home/op/old.xls");
    // The history runs from old to new, so this drops last year's run and leaves the new one at
    // index 0.
    history.erase(history.begin());
    EXPECT_TRUE(history[0].stopped);
    const std::vector<ProtocolRecord> protocols = store.Protocols(ended.uid);
    ASSERT_EQ(protocols.size(), 1u);
    EXPECT_EQ(protocols[0].path, "/home/op/p.xls");
    EXPECT_EQ(protocols[0].revision, 1);
    EXPECT_EQ(protocols[0].documentFields, protocol.documentFields);
    // The revision beside the run, which keeps its recorded row.
    ASSERT_EQ(store.Revisions(ended.uid).size(), 1u);
    EXPECT_EQ(store.Revisions(ended.uid)[0].removedRows, std::vector<int>{0});
    ASSERT_EQ(history[0].points.size(), 1u);
    EXPECT_TRUE(history[0].devices[0].passed);
    ASSERT_EQ(history[0].job.documentFields.size(), 1u);
    EXPECT_EQ(history[0].job.documentFields[0].second, "Лаборатория");
    // A minute of margin on both sides, since the operation's time is not set by the test.
    const auto ops = store.HartOperations("Z-9", history[0].endedAt.addSecs(-60),
                                          QDateTime::currentDateTimeUtc().addSecs(60));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].operation, "подстройка нуля");
    EXPECT_FALSE(ops[0].ok);
    EXPECT_EQ(ops[0].channel, 2);
}

}  // namespace
