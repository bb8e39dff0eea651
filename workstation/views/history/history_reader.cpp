/*
 * Runs archive reads one after another on a background thread. A public call wraps its store query
 * in a lambda and passes it to Read, which posts it to worker_; there the archive is opened if
 * need be, the query run and the errors gathered into the answer. The answer is then posted back
 * to this object, whose thread calls done. store_ belongs to the background thread from creation
 * to deletion.
 */
#include "history_reader.h"

#include <QMetaObject>
#include <QPointer>

namespace arm {

HistoryReader::HistoryReader(archive::ArchiveLocation location, QObject* parent)
    : QObject(parent), location_(std::move(location)) {
    // Has no parent because moveToThread refuses an object with one; the finished connection
    // deletes it instead.
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName("archive reader");
    thread_.start();
    // Queued ahead of any read, so store_ is set by the time a read uses it.
    QMetaObject::invokeMethod(worker_, [this] { store_ = new archive::ArchiveStore; });
}

HistoryReader::~HistoryReader() {
    // Reads already posted run first; their answers find no receiver.
    QMetaObject::invokeMethod(
        worker_, [this] { delete store_; }, Qt::BlockingQueuedConnection);
    // Quitting comes after the blocking call, since a stopped event loop would never run the
    // deletion of the store and the destructor would hang.
    thread_.quit();
    thread_.wait();
}

// On the reader's thread: the archive opened (again, after a failure).
QString HistoryReader::OpenError() {
    if (store_->IsOpen() || store_->Open(location_)) return {};
    return store_->LastError().isEmpty()
               ? QStringLiteral("Архив недоступен: %1").arg(location_.Describe())
               : store_->LastError();
}

template <typename Answer>
void HistoryReader::Read(std::function<Answer(archive::ArchiveStore&)> read,
                         std::function<void(Answer)> done) {
    QPointer<HistoryReader> self(this);
    QMetaObject::invokeMethod(worker_, [this, self, read, done] {
        if (beforeRead) beforeRead();
        Answer answer;
        answer.error = OpenError();
        if (answer.error.isEmpty()) {
            // Replaces the whole answer, error included; the lambdas leave that error empty, so
            // LastError decides whether the read failed.
            answer = read(*store_);
            if (answer.error.isEmpty()) answer.error = store_->LastError();
            // A failed read (a server gone) is tried on a fresh connection
            // next time.
            if (!answer.error.isEmpty()) store_->Close();
        }
        // Back on the thread of the reader; nothing arrives once it is gone.
        QMetaObject::invokeMethod(self.data(), [self, done, answer] {
            // done may be an empty function, in which case the answer is dropped.
            if (self && done) done(answer);
        });
    });
}

void HistoryReader::FindRuns(const archive::RunQuery& query,
                             std::function<void(RunListAnswer)> done) {
    // The query is captured by value, as the caller's reference may be gone when the read runs.
    Read<RunListAnswer>(
        [query](archive::ArchiveStore& store) {
            return RunListAnswer{store.FindRuns(query), {}};
        },
        std::move(done));
}

void HistoryReader::SerialHistory(const QString& serial,
                                  std::function<void(SerialHistoryAnswer)> done) {
    Read<SerialHistoryAnswer>(
        [serial](archive::ArchiveStore& store) {
            SerialHistoryAnswer answer;
            answer.history = store.SerialHistory(serial);
            answer.pairs = archive::AsFoundAsLeftPairs(answer.history);
            if (!answer.pairs.empty()) {
                // Relies on the pairs being ordered oldest to newest; asFound and asLeft are
                // indexes into answer.history, so the history travels in the same answer.
                const archive::AsFoundAsLeft& pair = answer.pairs.back();
                answer.trims = store.HartOperations(serial, answer.history[pair.asFound].endedAt,
                                                    answer.history[pair.asLeft].endedAt);
            }
            return answer;
        },
        std::move(done));
}

void HistoryReader::LoadRun(qint64 runId, std::function<void(RunAnswer)> done) {
    Read<RunAnswer>(
        [runId](archive::ArchiveStore& store) {
            return RunAnswer{store.LoadStoredRun(runId), {}};
        },
        std::move(done));
}

void HistoryReader::CheckChain(std::function<void(ChainAnswer)> done) {
    Read<ChainAnswer>(
        [](archive::ArchiveStore& store) {
            return ChainAnswer{store.CheckChain(), {}};
        },
        std::move(done));
}

void HistoryReader::DueList(const QDate& today, int days, int defaultMonths,
                            std::function<void(DueAnswer)> done) {
    Read<DueAnswer>(
        [today, days, defaultMonths](archive::ArchiveStore& store) {
            return DueAnswer{store.DueList(today, days, defaultMonths), {}};
        },
        std::move(done));
}

}  // namespace arm
