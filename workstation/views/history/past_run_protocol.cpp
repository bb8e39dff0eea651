/*
 * Writes a protocol for a stored run and keeps the archive record that describes it. Write fills
 * the record and starts the writer; when the helper ends, the handler set up in the constructor
 * adds path, time and hash and emits finished. The session is held by reference and must outlive
 * the object.
 */
#include "past_run_protocol.h"

#include <QSysInfo>

#include "archive/archive_chain.h"
#include "archive/run_snapshot.h"
#include "run_report.h"

namespace arm {

PastRunProtocol::PastRunProtocol(const SessionState& session, const QString& helperProgram,
                                 QObject* parent)
    : QObject(parent), session_(session) {
    writer_ = new report::ProtocolWriter(helperProgram, this);
    connect(writer_, &report::ProtocolWriter::finished, this,
            [this](const report::HelperResult& result) {
                // On failure the path and hash of the record stay empty, and the empty path in the
                // signal tells the receiver so.
                if (result.code != 0) {
                    emit finished(written_.runUid, {}, "Протокол не создан");
                    return;
                }
                written_.writtenAt = QDateTime::currentDateTimeUtc();
                written_.path = result.reportPath;
                // The hash is taken from the file on disk, so it can be computed only once the
                // helper has finished.
                written_.sha256 = archive::FileSha256(result.reportPath);
                emit finished(written_.runUid, result.reportPath,
                              QStringLiteral("Протокол записан: %1").arg(result.reportPath));
            });
}

bool PastRunProtocol::Write(const archive::StoredRun& stored) {
    // This must come before written_ is reset: the record still belongs to the running write, and
    // its handler has yet to complete it.
    if (writer_->busy()) return false;
    const ReprintChoice choice = ChooseReprint(stored);
    written_ = {};
    written_.uid = archive::NewRecordUid();
    written_.runUid = stored.run.uid;
    written_.revision = choice.revision;
    written_.workstation = QSysInfo::machineHostName();
    // The record names the operator and computer of this reprint, not those of the original run.
    written_.operatorName = archive::OperatorName(session_.lab.operatorName);
    written_.documentFields = choice.documentFields;
    // The PDF copy is the run view's choice for new runs; a reprint writes
    // the workbook alone.
    return writer_->Write(ReprintInput(stored, session_), false) ==
           report::ProtocolWriter::Start::Submitted;
}

}  // namespace arm
