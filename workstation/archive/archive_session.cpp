/*
 * Turns the session's event callbacks into calls on an archive recorder that lives on a worker
 * thread. The constructor queues the recorder's creation first, and each event is then copied into
 * a lambda and queued to worker_, so the work runs one piece at a time in the order posted.
 * Messages and the `recorded` signal come back as queued calls on the session object. The
 * destructor detaches the events, waits for the posted work and only then stops the thread.
 */
#include "archive/archive_session.h"

#include <QMetaObject>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include "archive/archive_recorder.h"

namespace archive {

namespace {
// How often runs waiting in the queue are tried again.
constexpr int kRetryMs = 60 * 1000;
}  // namespace

ArchiveSession::ArchiveSession(arm::SessionState& session, ArchiveLocation location,
                               QString queueFile, std::function<void(const QString&)> tell,
                               QObject* parent)
    : QObject(parent), session_(session), location_(std::move(location)), tell_(std::move(tell)) {
    // No parent is given, because moveToThread refuses an object that has one; the thread's
    // finished signal deletes it instead.
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
    QPointer<ArchiveSession> self(this);
    const ArchiveLocation where = location_;
    // The recorder, its connection and its retry timer belong to the thread.
    QMetaObject::invokeMethod(worker_, [this, self, where, queueFile] {
        recorder_ = new ArchiveRecorder(where, queueFile);
        recorder_->notify = [self](const QString& message) {
            QMetaObject::invokeMethod(self.data(), [self, message] {
                if (self && self->tell_) self->tell_(message);
            });
        };
        recorder_->Start();
        auto* retry = new QTimer(worker_);
        // With worker_ as context the slot runs on the worker thread, in turn with the posted
        // work, so the recorder needs no lock.
        connect(retry, &QTimer::timeout, worker_, [this] {
            if (recorder_->QueuedCount() > 0) recorder_->FlushQueue();
        });
        retry->start(kRetryMs);
    });

    session_.events.runEnded = [this](const RunRecord& run) { OnRunEnded(run); };
    session_.events.runRevised = [this](const RunRevision& revision) {
        Post([revision](ArchiveRecorder& recorder) { recorder.RecordRevision(revision); });
    };
    session_.events.protocolWritten = [this](const ProtocolRecord& protocol) {
        RecordProtocol(protocol);
    };
    session_.events.hartOperation = [this](const QString& operation, int channel,
                                           const QString& serial, bool ok, const QString& detail) {
        // The uid and time are fixed here, before posting: a retry from the queue then carries the
        // same uid, which the store recognises.
        HartOperationRecord op{NewRecordUid(),
                               QDateTime::currentDateTimeUtc(),
                               QSysInfo::machineHostName(),
                               operation,
                               channel,
                               serial,
                               ok,
                               detail};
        Post([op](ArchiveRecorder& recorder) { recorder.RecordHartOperation(op); });
    };
}

ArchiveSession::~ArchiveSession() {
    session_.events.runEnded = nullptr;
    session_.events.protocolWritten = nullptr;
    session_.events.runRevised = nullptr;
    session_.events.hartOperation = nullptr;
    // Work already posted runs before this, in order.
    QMetaObject::invokeMethod(
        worker_, [this] { delete recorder_; }, Qt::BlockingQueuedConnection);
    // Quitting before the blocking call returned would end the event loop with posted work still
    // undone.
    thread_.quit();
    thread_.wait();
}

void ArchiveSession::Post(std::function<void(ArchiveRecorder&)> work) {
    QPointer<ArchiveSession> self(this);
    QMetaObject::invokeMethod(worker_, [this, self, work] {
        work(*recorder_);
        QMetaObject::invokeMethod(self.data(), [self] {
            if (self && self->recorded) self->recorded();
        });
    });
}

void ArchiveSession::OnRunEnded(const RunRecord& run) {
    Post([run](ArchiveRecorder& recorder) { recorder.RecordRun(run); });
}

void ArchiveSession::RecordProtocol(const ProtocolRecord& protocol) {
    Post([protocol](ArchiveRecorder& recorder) { recorder.RecordProtocol(protocol); });
}

}  // namespace archive
