// The history view's reads of the archive, on a thread of its own with a
// connection of its own (a Qt SQL connection belongs to the thread that
// opened it): a slow or absent server never holds the window up. Each
// answer comes back on the reader's thread of creation, in the order asked.
#ifndef ARM_VIEWS_HISTORY_HISTORY_READER_H
#define ARM_VIEWS_HISTORY_HISTORY_READER_H

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <optional>
#include <vector>

#include "archive/archive_location.h"
#include "archive/archive_store.h"
#include "archive/history_analysis.h"

namespace arm {

// One transmitter's history and, for its newest as-found / as-left pair,
// the HART operations between the two runs.
struct SerialHistoryAnswer {
    std::vector<archive::RunRecord> history;
    std::vector<archive::AsFoundAsLeft> pairs;
    std::vector<archive::HartOperationRecord> trims;
    QString error;  // empty when read
};

struct RunListAnswer {
    std::vector<archive::RunListEntry> runs;
    QString error;
};

struct RunAnswer {
    std::optional<archive::StoredRun> run;
    QString error;
};

struct DueAnswer {
    std::vector<archive::DueEntry> due;
    QString error;
};

// A walk along the archive's hash chain.
struct ChainAnswer {
    archive::ChainCheck check;
    QString error;  // the archive could not be read
};

class HistoryReader : public QObject {
    Q_OBJECT
  public:
    explicit HistoryReader(archive::ArchiveLocation location, QObject* parent = nullptr);
    // Waits for the read under way; answers not yet delivered are dropped.
    ~HistoryReader() override;

    void FindRuns(const archive::RunQuery& query, std::function<void(RunListAnswer)> done);
    void SerialHistory(const QString& serial, std::function<void(SerialHistoryAnswer)> done);
    void LoadRun(qint64 runId, std::function<void(RunAnswer)> done);
    void CheckChain(std::function<void(ChainAnswer)> done);
    void DueList(const QDate& today, int days, int defaultMonths,
                 std::function<void(DueAnswer)> done);

    // Fault switch for tests: called on the reader's thread before each read.
    std::function<void()> beforeRead;

  private:
    template <typename Answer>
    void Read(std::function<Answer(archive::ArchiveStore&)> read, std::function<void(Answer)> done);
    QString OpenError();

    archive::ArchiveLocation location_;
    QThread thread_;
    QObject* worker_ = nullptr;               // lives on thread_
    archive::ArchiveStore* store_ = nullptr;  // made, used and deleted on thread_
};

}  // namespace arm

#endif
