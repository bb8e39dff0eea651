// The result archive: runs and HART operations in an SQLite file or a
// PostgreSQL database, through Qt SQL. One store is one connection and
// belongs to the thread that opened it.
#ifndef ARM_ARCHIVE_ARCHIVE_STORE_H
#define ARM_ARCHIVE_ARCHIVE_STORE_H

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "archive/archive_location.h"
#include "archive/due_list.h"
#include "archive/run_record.h"

namespace archive {

// What the history search asks for; empty fields do not restrict.
struct RunQuery {
    QString serial;      // exact serial number
    QString deviceName;  // part of the device name, any letter case
    QDate from, to;      // days of the run's end (UTC), both included
    int limit = 1000;
};

// A stored run with what was kept beside it: the revisions of its table
// and the protocols written for it, oldest first.
struct StoredRun {
    RunRecord run;
    std::vector<RunRevision> revisions;
    std::vector<ProtocolRecord> protocols;
};

// What a walk along the archive's hash chain found.
struct ChainCheck {
    enum class Fault {
        None,
        Unreadable,    // the archive could not be read
        NoChain,       // no chain at all
        SecondStart,   // a second start entry
        Changed,       // an entry's content does not match its hash
        Missing,       // an entry's row is gone
        Unchained,     // a row no entry covers
        ProtocolFile,  // a protocol file changed after it was written
    };
    bool ok = true;
    qint64 entries = 0;  // entries walked
    // The first thing that does not match: what, the entry's place in the
    // chain (0 when not in it), kind and uid; and the operator's words for
    // it. Empty when all match.
    Fault fault = Fault::None;
    qint64 badEntry = 0;
    QString badKind;
    QString badUid;
    QString firstBad;
    // What could not be checked but does not break the chain (a protocol
    // file not on this computer).
    QStringList notes;
};

// One device of one stored run: a line of the history table.
struct RunListEntry {
    qint64 runId = 0;
    QDateTime endedAt;
    RunKind kind = RunKind::Verification;
    bool stopped = false;
    QString protocolNumber;
    QString workstation;
    int channel = 0;
    QString serial;
    QString name;
    QString model;
    bool passed = false;
};

class ArchiveStore {
  public:
    ArchiveStore();
    ~ArchiveStore();
    ArchiveStore(const ArchiveStore&) = delete;
    ArchiveStore& operator=(const ArchiveStore&) = delete;

    // Connects and brings the schema up to date. False with LastError()
    // set when the place cannot be reached, is not an archive, or holds an
    // archive of a newer schema (that one is left exactly as it was).
    bool Open(const ArchiveLocation& location);
    // Only up to `version` (an archive as an older program left it).
    bool OpenAtVersion(const ArchiveLocation& location, int version);
    void Close();
    bool IsOpen() const { return open_; }
    const QString& LastError() const { return error_; }
    // The database driver's own words on the last failure (empty when the
    // failure was the archive's, such as a newer schema).
    const QString& LastDriverError() const { return driverError_; }
    const ArchiveLocation& Location() const { return location_; }

    // Writes the run in one transaction: all of it or nothing. A run whose
    // uid is stored already counts as written. Sets run.id. A store whose
    // connection broke connects again first.
    bool WriteRun(RunRecord& run);
    // Several runs in one transaction (an import; filling a benchmark).
    bool WriteRuns(std::vector<RunRecord>& runs);
    bool WriteHartOperation(const HartOperationRecord& operation);
    // The protocol of a stored run was written (after the run): stored as a
    // protocol of the run's own table, with the SHA-256 of the file.
    bool SetProtocolPath(const QString& runUid, const QString& path);
    // A protocol written for a stored run, beside the run (never over it).
    // A protocol whose uid is stored already counts as written.
    bool WriteProtocol(const ProtocolRecord& protocol);
    // Rows deleted or added after the run: a revision beside the run. Its
    // number is the next of the run's (set here); a revision whose uid is
    // stored already counts as written.
    bool WriteRevision(RunRevision& revision);
    // The protocols written for a run and its revisions, oldest first.
    std::vector<ProtocolRecord> Protocols(const QString& runUid);
    std::vector<RunRevision> Revisions(const QString& runUid);

    // Walks the hash chain from its start and the stored protocol files.
    ChainCheck CheckChain();

    // The transmitters due within `days` days of `today` and those overdue,
    // soonest first; `defaultMonths` where a run names no interval.
    std::vector<DueEntry> DueList(const QDate& today, int days, int defaultMonths);

    std::vector<RunListEntry> FindRuns(const RunQuery& query);
    std::optional<RunRecord> LoadRun(qint64 id);
    // The run with its revisions and protocols.
    std::optional<StoredRun> LoadStoredRun(qint64 id);
    // Every run of the serial, oldest first, each with only that device and
    // its points.
    std::vector<RunRecord> SerialHistory(const QString& serial);
    // HART operations on the serial between two instants (both included).
    std::vector<HartOperationRecord> HartOperations(const QString& serial, const QDateTime& from,
                                                    const QDateTime& to);
    int RunCount();

    // Fault switch for tests: called inside the run's transaction after
    // the run's head and devices have been written.
    std::function<void()> midWriteProbe;

  private:
    bool Connect(int version);
    bool BeginWrite();
    bool EndWrite(bool written, const QString& what);
    bool AppendChain(const QString& kind, const QString& uid, const QString& digest,
                     const QString& note = {});
    bool StartChain();
    bool Reconnect();
    bool WriteRunRows(RunRecord& run);
    bool Fail(const QString& what, const QString& detail);

    QString connectionName_;
    ArchiveLocation location_;
    int targetVersion_ = 0;
    bool open_ = false;
    bool broken_ = false;
    QString error_;
    QString driverError_;
    QString chainHead_;  // the last entry's hash while a write transaction goes on
};

}  // namespace archive

#endif
