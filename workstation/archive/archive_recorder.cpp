#include "archive/archive_recorder.h"

#include <QFile>
#include <utility>

namespace archive {

ArchiveRecorder::ArchiveRecorder(ArchiveLocation location, const QString& queueFile)
    : location_(std::move(location)), queue_(queueFile) {}

bool ArchiveRecorder::Start() {
    QString error;
    if (!queue_.Load(&pending_, &error)) {
        // A damaged queue is moved aside; one that could not be moved must
        // not be overwritten by the next save.
        queueFileUsable_ = !QFile::exists(queue_.Path());
        if (notify) notify(error);
    }
    if (!store_.Open(location_)) {
        Trouble(store_.LastError());
        return false;
    }
    FlushQueue();
    return true;
}

int ArchiveRecorder::QueuedCount() const {
    return static_cast<int>(pending_.runs.size() + pending_.operations.size() +
                            pending_.protocolPaths.size() + pending_.revisions.size() +
                            pending_.protocols.size());
}

void ArchiveRecorder::Trouble(const QString& why) {
    lastError_ = why;
    if (troubleTold_) return;
    troubleTold_ = true;
    if (notify)
        notify(QStringLiteral("%1.\nРезультаты сохраняются в очереди %2 и будут записаны в архив, "
                              "когда он станет доступен.")
                   .arg(why, queue_.Path()));
}

void ArchiveRecorder::Saved() {
    if (!troubleTold_ || !pending_.Empty()) return;
    troubleTold_ = false;
    if (notify) notify(QStringLiteral("Архив снова доступен; очередь записана в архив."));
}

void ArchiveRecorder::KeepQueue() {
    QString error;
    if (!queueFileUsable_) return;
    if (!queue_.Save(pending_, &error) && notify)
        notify(error + QStringLiteral(
                           ".\nРезультаты хранятся в памяти до закрытия программы: не закрывайте "
                           "её, пока архив или диск недоступны."));
}

bool ArchiveRecorder::Available() {
    if (store_.IsOpen()) return true;
    if (store_.Open(location_)) return true;
    Trouble(store_.LastError());
    return false;
}

bool ArchiveRecorder::FlushQueue() {
    if (pending_.Empty()) return true;
    if (!Available()) return false;
    bool changed = false;
    while (!pending_.runs.empty()) {
        if (!store_.WriteRun(pending_.runs.front())) {
            Trouble(store_.LastError());
            break;
        }
        pending_.runs.erase(pending_.runs.begin());
        changed = true;
    }
    // A revision and a protocol after the run they belong to.
    while (pending_.runs.empty() && !pending_.revisions.empty()) {
        if (!store_.WriteRevision(pending_.revisions.front())) {
            Trouble(store_.LastError());
            break;
        }
        pending_.revisions.erase(pending_.revisions.begin());
        changed = true;
    }
    while (pending_.runs.empty() && pending_.revisions.empty() && !pending_.protocols.empty()) {
        if (!store_.WriteProtocol(pending_.protocols.front())) {
            Trouble(store_.LastError());
            break;
        }
        pending_.protocols.erase(pending_.protocols.begin());
        changed = true;
    }
    while (pending_.runs.empty() && !pending_.operations.empty()) {
        if (!store_.WriteHartOperation(pending_.operations.front())) {
            Trouble(store_.LastError());
            break;
        }
        pending_.operations.erase(pending_.operations.begin());
        changed = true;
    }
    while (pending_.runs.empty() && pending_.operations.empty() &&
           !pending_.protocolPaths.empty()) {
        const auto& [uid, path] = pending_.protocolPaths.front();
        if (!store_.SetProtocolPath(uid, path)) {
            Trouble(store_.LastError());
            break;
        }
        pending_.protocolPaths.erase(pending_.protocolPaths.begin());
        changed = true;
    }
    if (changed) KeepQueue();
    Saved();
    return pending_.Empty();
}

bool ArchiveRecorder::RecordRun(RunRecord run) {
    if (run.uid.isEmpty()) run.uid = NewRecordUid();
    // Older runs first, so the archive keeps the order they were made in.
    if (Available() && FlushQueue() && store_.WriteRun(run)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    pending_.runs.push_back(std::move(run));
    KeepQueue();
    return false;
}

bool ArchiveRecorder::RecordHartOperation(HartOperationRecord operation) {
    if (operation.uid.isEmpty()) operation.uid = NewRecordUid();
    if (Available() && FlushQueue() && store_.WriteHartOperation(operation)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    pending_.operations.push_back(std::move(operation));
    KeepQueue();
    return false;
}

bool ArchiveRecorder::RecordRevision(RunRevision revision) {
    if (Available() && FlushQueue() && store_.WriteRevision(revision)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    pending_.revisions.push_back(std::move(revision));
    KeepQueue();
    return false;
}

bool ArchiveRecorder::RecordProtocol(ProtocolRecord protocol) {
    if (Available() && FlushQueue() && store_.WriteProtocol(protocol)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    pending_.protocols.push_back(std::move(protocol));
    KeepQueue();
    return false;
}

bool ArchiveRecorder::RecordProtocolPath(const QString& runUid, const QString& path) {
    for (RunRecord& run : pending_.runs) {
        if (run.uid != runUid) continue;
        run.protocolPath = path;
        KeepQueue();
        return false;
    }
    if (Available() && FlushQueue() && store_.SetProtocolPath(runUid, path)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    pending_.protocolPaths.emplace_back(runUid, path);
    KeepQueue();
    return false;
}

}  // namespace archive
