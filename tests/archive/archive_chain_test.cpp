// The archive's hash chain: whole on an archive the program wrote; a row
// changed, added or removed behind the program's back (by SQL) breaks it
// and the check names the first entry that does not match.
#include "archive/archive_chain.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "archive/archive_store.h"
#include "archive/run_snapshot.h"
#include "tests/archive/sample_runs.h"

using namespace archive;
using Fault = ChainCheck::Fault;
using testing_archive::SampleRun;

namespace {

// Builds one archive through ArchiveStore and shows that CheckChain accepts it untouched and names
// the fault once something was altered from outside. SetUp leaves base_ and protocolFile_ behind.
// The edit cases copy base_, change the copy through Sql on a raw SQLite connection and open it
// again through Check. The protocol document lies outside the database, so its test alters that
// file and checks base_ itself.
void Sql(const QString& file, const QString& statement) {
    {
        // The inner block destroys db and q before removeDatabase runs; Qt warns that a connection
        // is still in use otherwise. The name "behind" is taken again by the next case, so it has
        // to be free by then.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "behind");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("behind");
}

class ChainTest : public ::testing::Test {
  protected:
    // One of each entry: a run, a revision of it, its protocol (a real
    // file) and a HART operation.
    void SetUp() override {
        ArchiveStore store;
        ASSERT_TRUE(store.Open(ArchiveLocation::SQLiteFile(base_)));
        RunRecord run = SampleRun("A100", 3);
        // -0 comes back from SQLite as 0: the chain must not take it for a change.
        run.points[0].reducedError = -0.0;
        ASSERT_TRUE(store.WriteRun(run));
        // The sample holds two points per row, so 3 rows give 6 points; leaving out the first two
        // removes one row and keeps 4.
        std::vector<RunPoint> kept(run.points.begin() + 2, run.points.end());
        RunRevision revision = *ReviseRun(run, run.points, kept, 1);
        ASSERT_TRUE(store.WriteRevision(revision));
        QFile file(protocolFile_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("protocol");
        // Closing flushes the text to disk. FileSha256 below reads the file by its path, so a hash
        // taken earlier could miss buffered bytes.
        file.close();
        ProtocolRecord protocol{
            NewRecordUid(), run.uid,       revision.number,           run.endedAt,         "pc",
            "Петрова",      protocolFile_, FileSha256(protocolFile_), {{"&CD_ORG", "ЦСМ"}}};
        ASSERT_TRUE(store.WriteProtocol(protocol));
        ASSERT_TRUE(store.WriteHartOperation(
            {NewRecordUid(), run.endedAt, "pc", "zero trim", 0, "A100", true, ""}));
    }
    // A new store for each check makes the result depend on what is in the file, not on the store
    // that wrote it. EXPECT is used because ASSERT cannot return from a function with a result.
    ChainCheck Check(const QString& file) {
        ArchiveStore store;
        EXPECT_TRUE(store.Open(ArchiveLocation::SQLiteFile(file)));
        return store.CheckChain();
    }
    // Must stay above base_ and protocolFile_: members are initialised in order of declaration,
    // and both paths are built from dir_.
    QTemporaryDir dir_;
    QString base_ = dir_.filePath("archive.sqlite");
    QString protocolFile_ = dir_.filePath("Протокол.xls");
};

TEST_F(ChainTest, WholeWhenOnlyTheProgramWrote) {
    const ChainCheck check = Check(base_);
    EXPECT_TRUE(check.ok) << check.firstBad.toStdString();
    EXPECT_EQ(check.entries, 5);  // start, run, revision, protocol, HART operation
}

// A changed or deleted row of run_points or run_devices counts as a change of the run it belongs
// to. Deleting the single HART operation gives Missing, because its chain entry remains; an
// inserted one gives Unchained.
TEST_F(ChainTest, AnEditBehindTheProgramsBackIsNamed) {
    const struct {
        const char* sql;
        Fault fault;
        const char* kind;
    } cases[] = {
        {"UPDATE run_points SET reduced_error = 0.001 WHERE row_index = 1 AND channel = 0",
         Fault::Changed, kChainRun},
        {"UPDATE runs SET operator_name = 'Иванов И. И.'", Fault::Changed, kChainRun},
        {"DELETE FROM run_devices WHERE channel = 2", Fault::Changed, kChainRun},
        {"UPDATE run_revisions SET removed_rows = ''", Fault::Changed, kChainRevision},
        {"UPDATE protocols SET document_fields = '[]'", Fault::Changed, kChainProtocol},
        {"UPDATE chain SET note = 'другое' WHERE kind = 'start'", Fault::Changed, kChainStart},
        {"DELETE FROM hart_operations", Fault::Missing, kChainHart},
        {"INSERT INTO hart_operations (uid, at, workstation, operation, channel, serial, ok,"
         " detail) VALUES ('added', '2026-01-01T00:00:00.000Z', 'pc', 'zero trim', 0, 'A100',"
         " 1, '')",
         Fault::Unchained, kChainHart},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A copy per case (case0.sqlite, case1.sqlite and so on) keeps the edits from adding up.
        // QFile::copy does not overwrite, so the names must differ.
        const QString file = dir_.filePath(QStringLiteral("case%1.sqlite").arg(n++));
        ASSERT_TRUE(QFile::copy(base_, file));
        Sql(file, QString::fromUtf8(c.sql));
        const ChainCheck check = Check(file);
        EXPECT_FALSE(check.ok) << c.sql;
        EXPECT_EQ(check.fault, c.fault) << c.sql << "\n" << check.firstBad.toStdString();
        EXPECT_EQ(check.badKind, c.kind) << c.sql;
        EXPECT_FALSE(check.badUid.isEmpty()) << c.sql;
        // A row that was never chained has no entry whose number could be given.
        if (c.fault != Fault::Unchained) {
            EXPECT_GT(check.badEntry, 0) << c.sql;
        }
        EXPECT_TRUE(check.firstBad.contains(check.badUid)) << check.firstBad.toStdString();
    }
}

TEST_F(ChainTest, AProtocolFileChangedAfterItWasWrittenIsNamed) {
    QFile file(protocolFile_);
    // Append keeps the old text and leaves the database alone, so the difference shows only
    // against the stored hash.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(" and more");
    file.close();
    const ChainCheck check = Check(base_);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.fault, Fault::ProtocolFile);
    EXPECT_TRUE(check.firstBad.contains(protocolFile_)) << check.firstBad.toStdString();
}

}  // namespace
