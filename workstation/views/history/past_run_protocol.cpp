#include "past_run_protocol.h"

#include "run_report.h"

namespace arm {

PastRunProtocol::PastRunProtocol(const SessionState& session, const QString& helperProgram,
                                 QObject* parent)
    : QObject(parent), session_(session) {
    writer_ = new report::ProtocolWriter(helperProgram, this);
    connect(writer_, &report::ProtocolWriter::finished, this,
            [this](const report::HelperResult& result) {
                if (result.code != 0) {
                    emit finished(runUid_, {}, "Протокол не создан");
                    return;
                }
                emit finished(runUid_, result.reportPath,
                              QStringLiteral("Протокол записан: %1").arg(result.reportPath));
            });
}

bool PastRunProtocol::Write(const archive::RunRecord& run) {
    if (writer_->busy()) return false;
    runUid_ = run.uid;
    // The PDF copy is the run view's choice for new runs; a reprint writes
    // the workbook alone.
    return writer_->Write(ReprintInput(run, session_), false) ==
           report::ProtocolWriter::Start::Submitted;
}

}  // namespace arm
