// The run that just ended, copied out of the shared record: the job, the
// enabled devices, every used row recorded so far, the relay records. Taken
// at once when the run ends, before the next START clears the table.
#ifndef ARM_ARCHIVE_RUN_SNAPSHOT_H
#define ARM_ARCHIVE_RUN_SNAPSHOT_H

#include <QDateTime>
#include <functional>
#include <optional>
#include <vector>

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
    // The document a device name is verified under (the methods list);
    // empty: none.
    std::function<QString(const QString& deviceName)> methodDocument;
    // Operator, calibrator due date and template as the caller knows them;
    // an empty operator is the login name, empty versions are this
    // program's and the loaded link library's.
    RunTrace trace;
};

// The one copy of a run out of the record: the archive stores it, the
// protocol is written from it, a reprint reads it back.
RunRecord SnapshotRun(const orvel::TDev& dev, const SnapshotContext& context);

// The operator's name: the one given in the settings, else the login name.
QString OperatorName(const QString& fromSettings);

// The table `now` against the one before it (the run's own, or its last
// revision's): a revision numbered `number` naming the rows deleted and
// added (a row whose values changed counts as both), made now on this
// workstation; none when the two are the same.
std::optional<RunRevision> ReviseRun(const RunRecord& run, const std::vector<RunPoint>& before,
                                     const std::vector<RunPoint>& now, int number);

// The used rows of the result table as they stand now, for the run's
// devices: what the run recorded, or what the operator left of it.
std::vector<RunPoint> RecordedPoints(const orvel::TDev& dev, const std::vector<RunDevice>& devices);

}  // namespace archive

#endif
