#include "archive/archive_recorder.h"

#include <utility>

namespace archive {

namespace {

template <typename Entry>
void Append(std::vector<Entry>& to, const std::vector<Entry>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

void Append(QueueContent& to, const QueueContent& from) {
    Append(to.runs, from.runs);
    Append(to.operations, from.operations);
    Append(to.protocolPaths, from.protocolPaths);
}

}  // namespace

ArchiveRecorder::ArchiveRecorder(ArchiveLocation location, const QString& queueFile)
    : location_(std::move(location)), key_(QueueArchiveKey(location_)), queue_(queueFile) {}

void ArchiveRecorder::Tell(const QString& message) {
    if (!message.isEmpty() && notify) notify(message);
}

void ArchiveRecorder::TellQueue(const QString& notice, const QString& movedTo) {
    if (!movedTo.isEmpty() && queueMovedAside)
        queueMovedAside(movedTo);
    else
        Tell(notice);
}

bool ArchiveRecorder::Start() {
    // A damaged queue is moved aside (and the operator told) now, not at
    // the first run.
    QString error, notice, movedTo;
    if (!queue_.Change([](QueueContent&) { return false; }, &error, &notice, &movedTo)) Tell(error);
    TellQueue(notice, movedTo);
    if (!store_.Open(location_)) {
        Trouble(store_.LastError());
        return false;
    }
    FlushQueue();
    return true;
}

int ArchiveRecorder::QueuedCount() const {
    QueueContent inFile;
    QString error;
    queue_.Read(&inFile, &error);
    return inFile.CountFor(key_) + memory_.CountFor(key_);
}

void ArchiveRecorder::Trouble(const QString& why) {
    lastError_ = why;
    if (troubleTold_) return;
    troubleTold_ = true;
    Tell(QStringLiteral("%1.\nРезультаты сохраняются в очереди %2 и будут записаны в архив, "
                        "когда он станет доступен.")
             .arg(why, queue_.Path()));
}

void ArchiveRecorder::Saved() {
    if (!troubleTold_ || QueuedCount() > 0) return;
    troubleTold_ = false;
    Tell(QStringLiteral("Архив снова доступен; очередь записана в архив."));
}

void ArchiveRecorder::Keep(QueueContent add) {
    QString error, notice, movedTo;
    const bool kept = queue_.Change(
        [this, &add](QueueContent& content) {
            Append(content, memory_);
            Append(content, add);
            return true;
        },
        &error, &notice, &movedTo);
    TellQueue(notice, movedTo);
    if (kept) {
        memory_ = {};
        memoryTold_ = false;
        return;
    }
    Append(memory_, add);
    if (memoryTold_) return;
    memoryTold_ = true;
    Tell(error +
         QStringLiteral(".\nРезультаты хранятся в памяти до закрытия программы: не закрывайте "
                        "её, пока архив или диск недоступны."));
}

bool ArchiveRecorder::Available() {
    if (store_.IsOpen()) return true;
    if (store_.Open(location_)) return true;
    Trouble(store_.LastError());
    return false;
}

bool ArchiveRecorder::WriteWaiting(QueueContent& content, bool* failed) {
    bool changed = false;
    // Runs first, then HART operations, then the protocol paths of stored
    // runs (a path needs its run); each kind in the order it came.
    const auto writeAll = [&](auto& entries, auto write) {
        for (auto it = entries.begin(); it != entries.end() && !*failed;) {
            if (!QueuedFor(it->archive, key_)) {
                ++it;
                continue;
            }
            if (!write(*it)) {
                Trouble(store_.LastError());
                *failed = true;
                break;
            }
            it = entries.erase(it);
            changed = true;
        }
    };
    writeAll(content.runs, [this](QueuedRun& q) { return store_.WriteRun(q.run); });
    writeAll(content.operations,
             [this](QueuedOperation& q) { return store_.WriteHartOperation(q.operation); });
    writeAll(content.protocolPaths,
             [this](QueuedProtocolPath& q) { return store_.SetProtocolPath(q.runUid, q.path); });
    return changed;
}

bool ArchiveRecorder::FlushQueue() {
    QueueContent inFile;
    QString unreadable;
    // A damaged file counts as waiting: the change below moves it aside.
    if (queue_.Read(&inFile, &unreadable) && inFile.CountFor(key_) + memory_.CountFor(key_) == 0) {
        Saved();
        return true;
    }
    if (!Available()) return false;
    bool failed = false;
    WriteWaiting(memory_, &failed);
    if (!failed) {
        QString error, notice, movedTo;
        if (!queue_.Change(
                [this, &failed](QueueContent& content) { return WriteWaiting(content, &failed); },
                &error, &notice, &movedTo))
            Tell(error);
        TellQueue(notice, movedTo);
    }
    Saved();
    return !failed && QueuedCount() == 0;
}

bool ArchiveRecorder::RecordRun(RunRecord run) {
    if (run.uid.isEmpty()) run.uid = NewRecordUid();
    // Older runs first, so the archive keeps the order they were made in.
    if (Available() && FlushQueue() && store_.WriteRun(run)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    QueueContent add;
    add.runs.push_back({key_, std::move(run)});
    Keep(std::move(add));
    return false;
}

bool ArchiveRecorder::RecordHartOperation(HartOperationRecord operation) {
    if (operation.uid.isEmpty()) operation.uid = NewRecordUid();
    if (Available() && FlushQueue() && store_.WriteHartOperation(operation)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    QueueContent add;
    add.operations.push_back({key_, std::move(operation)});
    Keep(std::move(add));
    return false;
}

bool ArchiveRecorder::RecordRevision(RunRevision revision) {
    if (Available() && FlushQueue() && store_.WriteRevision(revision)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    return false;
}

bool ArchiveRecorder::RecordProtocol(const ProtocolRecord& protocol) {
    if (Available() && FlushQueue() && store_.WriteProtocol(protocol)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    RecordProtocolPath(protocol.runUid, protocol.path);
    return false;
}

bool ArchiveRecorder::RecordProtocolPath(const QString& runUid, const QString& path) {
    // A run still waiting takes its protocol's path with it.
    const auto setOnQueuedRun = [&](QueueContent& content) {
        for (QueuedRun& queued : content.runs) {
            if (queued.run.uid != runUid) continue;
            queued.run.protocolPath = path;
            return true;
        }
        return false;
    };
    if (setOnQueuedRun(memory_)) return false;
    bool inFile = false;
    QString error, notice, movedTo;
    const bool changed = queue_.Change(
        [&](QueueContent& content) {
            inFile = setOnQueuedRun(content);
            return inFile;
        },
        &error, &notice, &movedTo);
    TellQueue(notice, movedTo);
    if (inFile && changed) return false;
    if (Available() && FlushQueue() && store_.SetProtocolPath(runUid, path)) return true;
    if (!store_.LastError().isEmpty()) Trouble(store_.LastError());
    QueueContent add;
    add.protocolPaths.push_back({key_, runUid, path});
    Keep(std::move(add));
    return false;
}

}  // namespace archive
