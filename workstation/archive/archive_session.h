// The workstation's side of the archive: listens to the session's events
// (a run ended, a protocol was written, a HART operation changed a
// transmitter) and hands each to a recorder that works on a thread of its
// own, so that a slow or absent server never holds the window up. The run
// comes as the run view copied it out of the record when it ended.
#ifndef ARM_ARCHIVE_ARCHIVE_SESSION_H
#define ARM_ARCHIVE_ARCHIVE_SESSION_H

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>

#include "archive/archive_location.h"
#include "archive/run_record.h"
#include "support/view_context.h"

namespace archive {

class ArchiveRecorder;

class ArchiveSession : public QObject {
    Q_OBJECT
  public:
    // Sets the session's events; `tell` shows a message to the operator
    // (on the GUI thread).
    ArchiveSession(arm::SessionState& session, ArchiveLocation location, QString queueFile,
                   std::function<void(const QString&)> tell, QObject* parent = nullptr);
    // Writes what is on its way, then stops the thread; the session's
    // events are cleared.
    ~ArchiveSession() override;

    const ArchiveLocation& Location() const { return location_; }

    // A protocol of a stored run was written (also a past run printed again).
    void RecordProtocol(const ProtocolRecord& protocol);

    // Called on the GUI thread after each run or operation has been
    // stored or queued.
    std::function<void()> recorded;

  private:
    void OnRunEnded(const RunRecord& run);
    void Post(std::function<void(ArchiveRecorder&)> work);

    arm::SessionState& session_;
    ArchiveLocation location_;
    std::function<void(const QString&)> tell_;
    QThread thread_;
    QObject* worker_ = nullptr;  // lives on thread_
    ArchiveRecorder* recorder_ = nullptr;
};

}  // namespace archive

#endif
