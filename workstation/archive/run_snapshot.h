// The run that just ended, copied out of the shared record: the job, the
// enabled devices, every used row recorded so far, the relay records. Taken
// at once when the run ends, before the next START clears the table.
#ifndef ARM_ARCHIVE_RUN_SNAPSHOT_H
#define ARM_ARCHIVE_RUN_SNAPSHOT_H

#include <QDateTime>

#include "archive/run_record.h"

namespace orvel {
struct TDev;
}

namespace archive {

struct SnapshotContext {
    bool stopped = false;
    QDateTime endedAt;     // default: now
    QString workstation;   // default: this machine's host name
    QString protocolPath;  // when one has already been written
    // The protocol's document fields, which live outside the record.
    std::vector<std::pair<QString, QString>> documentFields;
};

RunRecord SnapshotRun(const orvel::TDev& dev, const SnapshotContext& context);

}  // namespace archive

#endif
