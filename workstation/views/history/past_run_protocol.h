// A stored run's protocol written again, from the archive's data, through
// the same report builder and spreadsheet helper as a new run's: the
// set-up's template and the per-user reports folder of today.
#ifndef ARM_VIEWS_HISTORY_PAST_RUN_PROTOCOL_H
#define ARM_VIEWS_HISTORY_PAST_RUN_PROTOCOL_H

#include <QObject>
#include <QString>
#include <functional>

#include "archive/archive_store.h"
#include "protocol_writer.h"
#include "support/view_context.h"

namespace arm {

class PastRunProtocol : public QObject {
    Q_OBJECT
  public:
    // `helperProgram`: the spreadsheet helper (arm_calc), empty for none.
    PastRunProtocol(const SessionState& session, const QString& helperProgram,
                    QObject* parent = nullptr);

    // True when the protocol is on its way (finished() follows); false when
    // it was refused, the operator told why through the writer's showError.
    bool Write(const archive::StoredRun& stored);
    // The protocol last written, as the archive keeps it beside its run
    // (path and SHA-256 set once finished() gave a path).
    const archive::ProtocolRecord& Written() const { return written_; }

    report::ProtocolWriter& Writer() { return *writer_; }

  signals:
    // `path` empty when the helper failed (its error was shown); `message`
    // tells the operator where the protocol went.
    void finished(const QString& runUid, const QString& path, const QString& message);

  private:
    const SessionState& session_;
    report::ProtocolWriter* writer_ = nullptr;
    archive::ProtocolRecord written_;
};

}  // namespace arm

#endif
