// Puts every finished run and every HART operation into the archive, or,
// when the archive cannot take it (server gone, disk full, a newer
// archive), into the local queue file, from which it is written later in
// the order it came. The operator is told once when the archive becomes
// unavailable, and once more when the queue has been written; nothing is
// lost on the way. Other programs may share the queue file: what they
// queued for the same archive is written too, and what waits for another
// archive is left for that one.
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

    // Checks the queue, opens the archive and writes what waits for it;
    // false (after telling the operator) when the archive is not available
    // now.
    bool Start();

    // True when written now; false when queued.
    bool RecordRun(RunRecord run);
    bool RecordHartOperation(HartOperationRecord operation);
    // The protocol of a run recorded before was written to `path`.
    bool RecordProtocolPath(const QString& runUid, const QString& path);
    // Rows changed after a run, and a protocol written with the revision it
    // shows: true when written now. When the archive cannot take them the
    // protocol's path waits in the queue as any protocol's path does; the
    // revision and the protocol's fields are kept only when written.
    bool RecordRevision(RunRevision revision);
    bool RecordProtocol(const ProtocolRecord& protocol);
    // Writes what waits in the queue for this archive, oldest first, by
    // whichever program queued it; true when nothing waits for it any more.
    bool FlushQueue();
    // What waits for this archive, in the queue file and in memory.
    int QueuedCount() const;

    // Messages for the operator.
    std::function<void(const QString& message)> notify;
    // A damaged queue file was moved aside to `movedTo`; when not set, the
    // operator is told through `notify`.
    std::function<void(const QString& movedTo)> queueMovedAside;

    ArchiveStore& Store() { return store_; }
    const QString& LastError() const { return lastError_; }

  private:
    bool Available();
    void Trouble(const QString& why);
    void Saved();
    void Tell(const QString& message);
    // What a change of the queue file reported.
    void TellQueue(const QString& notice, const QString& movedTo);
    // Puts `add` (and whatever waits in memory) into the queue file, or
    // keeps it in memory when the file cannot take it.
    void Keep(QueueContent add);
    // Writes the entries of `content` meant for this archive, oldest
    // first; true when any was written. Sets `failed` at the first one the
    // archive refuses.
    bool WriteWaiting(QueueContent& content, bool* failed);

    ArchiveLocation location_;
    QString key_;  // this archive's name in the queue
    RunQueue queue_;
    // What the queue file could not take (disk full, no rights): kept
    // until the program closes, written first.
    QueueContent memory_;
    ArchiveStore store_;
    bool troubleTold_ = false;
    bool memoryTold_ = false;
    QString lastError_;
};

}  // namespace archive

#endif
