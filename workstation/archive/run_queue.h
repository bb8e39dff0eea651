// The local queue file: runs and HART operations the archive could not
// take (server gone, disk full), kept until they are written. The file is
// replaced as a whole on every change, so a crash leaves either the old or
// the new queue, never half of one.
#ifndef ARM_ARCHIVE_RUN_QUEUE_H
#define ARM_ARCHIVE_RUN_QUEUE_H

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

#include "archive/run_record.h"

namespace archive {

struct QueueContent {
    std::vector<RunRecord> runs;
    std::vector<HartOperationRecord> operations;
    // Protocols written for runs already stored: (run uid, path).
    std::vector<std::pair<QString, QString>> protocolPaths;
    // Revisions of runs and the protocols written for them, in the order made.
    std::vector<RunRevision> revisions;
    std::vector<ProtocolRecord> protocols;
    bool Empty() const {
        return runs.empty() && operations.empty() && protocolPaths.empty() && revisions.empty() &&
               protocols.empty();
    }
};

// The queue's text. Parse: false with `error` set when the text is not a
// queue (nothing of it is taken then).
QByteArray QueueToText(const QueueContent& content);
bool QueueFromText(const QByteArray& text, QueueContent* content, QString* error);

class RunQueue {
  public:
    explicit RunQueue(QString path) : path_(std::move(path)) {}
    const QString& Path() const { return path_; }

    // Reads the file; no file is an empty queue. A file that cannot be
    // understood is moved aside (renamed with ".damaged-<time>"), so that it
    // is neither lost nor in the way, and `error` names it; false then.
    bool Load(QueueContent* content, QString* error);
    // Replaces the file; an empty queue removes it.
    bool Save(const QueueContent& content, QString* error);

  private:
    QString path_;
};

}  // namespace archive

#endif
