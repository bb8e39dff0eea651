// Puts every finished run and every HART operation into the archive, or,
// when the archive cannot take it (server gone, disk full, a newer
// archive), into the local queue file, from which it is written later in
// the order it came. The operator is told once when the archive becomes
// unavailable, and once more when the queue has been written; nothing is
// lost on the way.
#ifndef ARM_ARCHIVE_ARCHIVE_RECORDER_H
#define ARM_ARCHIVE_ARCHIVE_RECORDER_H

#include <QString>
#include <functional>

#include "archive/archive_location.h"
#include "archive/archive_store.h"
#include "archive/run_queue.h"

namespace archive {

class ArchiveRecorder {
  public:
    ArchiveRecorder(ArchiveLocation location, const QString& queueFile);

    // Reads the queue and opens the archive; false (after telling the
    // operator) when the archive is not available now.
    bool Start();

    // True when written now; false when queued.
    bool RecordRun(RunRecord run);
    bool RecordHartOperation(HartOperationRecord operation);
    // The protocol of a run recorded before was written to `path`.
    bool RecordProtocolPath(const QString& runUid, const QString& path);
    // Rows changed after a run, and a protocol written with its revision.
    bool RecordRevision(RunRevision revision);
    bool RecordProtocol(ProtocolRecord protocol);
    // Writes what waits in the queue, oldest first; true when it is empty.
    bool FlushQueue();
    int QueuedCount() const;

    // Messages for the operator.
    std::function<void(const QString& message)> notify;

    ArchiveStore& Store() { return store_; }
    const QString& LastError() const { return lastError_; }

  private:
    bool Available();
    void Trouble(const QString& why);
    void Saved();
    void KeepQueue();

    ArchiveLocation location_;
    RunQueue queue_;
    QueueContent pending_;
    ArchiveStore store_;
    bool troubleTold_ = false;
    bool queueFileUsable_ = true;
    QString lastError_;
};

}  // namespace archive

#endif
