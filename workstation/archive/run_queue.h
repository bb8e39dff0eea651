// The local queue file: runs and HART operations an archive could not take
// (server gone, disk full), kept until they are written. Several programs
// share the file (two workstations on one account, orvelctl in a script):
// every change takes the queue's lock, reads the file again, changes it and
// replaces it as a whole, so no program writes back a queue it read before
// another added to it, and a crash leaves either the old or the new queue,
// never half of one. Every entry names the archive it was meant for and is
// written only there.
#ifndef ARM_ARCHIVE_RUN_QUEUE_H
#define ARM_ARCHIVE_RUN_QUEUE_H

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "archive/archive_location.h"
#include "archive/run_record.h"

namespace archive {

// The archive an entry belongs to, as the queue names it: the SQLite
// file's absolute path, or the server without the password. An entry that
// names no archive (written by an older program) goes to the first archive
// that takes the queue.
QString QueueArchiveKey(const ArchiveLocation& location);

struct QueuedRun {
    QString archive;
    RunRecord run;
};
struct QueuedOperation {
    QString archive;
    HartOperationRecord operation;
};
// The protocol of a run already stored was written to `path`.
struct QueuedProtocolPath {
    QString archive;
    QString runUid;
    QString path;
    bool operator==(const QueuedProtocolPath&) const = default;
};

struct QueueContent {
    std::vector<QueuedRun> runs;
    std::vector<QueuedOperation> operations;
    std::vector<QueuedProtocolPath> protocolPaths;
    bool Empty() const { return runs.empty() && operations.empty() && protocolPaths.empty(); }
    // Entries meant for the archive `key` (and those that name none).
    int CountFor(const QString& key) const;
};

// True when an entry naming `entryArchive` belongs to the archive `key`.
bool QueuedFor(const QString& entryArchive, const QString& key);

// The queue's text. Parse: false with `error` set when the text is not a
// queue (nothing of it is taken then).
QByteArray QueueToText(const QueueContent& content);
bool QueueFromText(const QByteArray& text, QueueContent* content, QString* error);

class RunQueue {
  public:
    explicit RunQueue(QString path) : path_(std::move(path)) {}
    const QString& Path() const { return path_; }

    // The file as it is now, without the lock (the file is only ever
    // replaced whole); no file is an empty queue. False with `error` set
    // when it cannot be read or understood.
    bool Read(QueueContent* content, QString* error) const;

    // Under the lock: reads the file again, calls `change` and, when it
    // returns true, writes the result back (an empty queue removes the
    // file). A file that cannot be understood is moved aside (renamed with
    // ".damaged-<time>") so that it is neither lost nor in the way,
    // `notice` names it, and `change` starts from an empty queue. False
    // with `error` set when the lock is not had in time, or the file cannot
    // be read or written; `change` has then been called at most on a copy
    // that is dropped. `movedTo` (may be null) receives the damaged file's
    // new name.
    bool Change(const std::function<bool(QueueContent&)>& change, QString* error, QString* notice,
                QString* movedTo = nullptr);

    // How long a change waits for another program's.
    static constexpr int kLockWaitMs = 60 * 1000;

  private:
    QString path_;
};

}  // namespace archive

#endif
