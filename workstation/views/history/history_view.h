// The history view ("Архив"): every stored run, searchable by serial number,
// device name and days; for the transmitter of the selected line the drift
// of its reduced error over the runs and its as-found / as-left pairs with
// the HART trims made between them. It reads the archive on a thread of
// its own, through a connection of its own, and never writes to it: the
// window stays live while a slow server answers.
#ifndef ARM_VIEWS_HISTORY_HISTORY_VIEW_H
#define ARM_VIEWS_HISTORY_HISTORY_VIEW_H

#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "archive/archive_store.h"
#include "history_reader.h"
#include "view_base.h"

namespace arm {

class HistoryView : public ViewBase {
    Q_OBJECT
  public:
    HistoryView(const ViewContext& context, archive::ArchiveLocation location, QWidget* parent);

    void ShowView(bool show) override;

    // Starts the search of the fields; its answer fills the table and
    // shows the first line's transmitter.
    void Search();
    // Starts reading the drift and the as-found / as-left pairs of one
    // serial number.
    void ShowSerial(const QString& serial);
    // Runs the search again when shown (a run was stored meanwhile).
    void MarkStale() { stale_ = true; }
    // A search or a transmitter's history is being read.
    bool Busy() const { return searching_ || serialReading_; }

    // Turns a stored run into a protocol again: true when it is on its way
    // (ProtocolDone follows), false when it was refused (the operator was
    // told why). The button is offered only when this is set.
    std::function<bool(const archive::StoredRun& run)> makeProtocol;
    // The protocol asked for is written (or failed); `message` tells the
    // operator where it went.
    void ProtocolDone(const QString& message);

    // The reads, for tests that hold them up.
    HistoryReader& Reader() { return *reader_; }

    QLineEdit* serialEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QCheckBox* periodCheck = nullptr;
    QDateEdit* fromDate = nullptr;
    QDateEdit* toDate = nullptr;
    QPushButton* searchButton = nullptr;
    QTableWidget* runTable = nullptr;
    QChartView* driftChart = nullptr;
    QLabel* pairCaption = nullptr;
    QTableWidget* pairTable = nullptr;
    QListWidget* trimList = nullptr;
    QPlainTextEdit* detailsText = nullptr;  // the selected run's traceability
    // The transmitters due for verification within the days, and overdue.
    QTabWidget* tabs = nullptr;
    QSpinBox* dueDays = nullptr;
    QPushButton* dueButton = nullptr;
    QTableWidget* dueTable = nullptr;
    QLabel* statusLabel = nullptr;
    // Whether the archive's hash chain is whole; said plainly when it is not.
    QLabel* chainLabel = nullptr;
    QProgressBar* busyBar = nullptr;  // runs while the archive is read
    QPushButton* protocolButton = nullptr;

  private:
    void FillRuns(const std::vector<archive::RunListEntry>& runs);
    void ShowSerialHistory(const QString& serial, const SerialHistoryAnswer& answer);
    void ShowPair(const SerialHistoryAnswer& answer);
    void RunSelected();
    void ShowDetails(qint64 runId);
    void CheckChain();
    // Reads the due list for the days chosen.
    void ShowDue();
    void MakeProtocolOfSelectedRun();
    void UpdateBusy();
    void UpdateControls();

    archive::ArchiveLocation location_;
    HistoryReader* reader_ = nullptr;
    std::vector<archive::RunListEntry> runs_;
    QString shownSerial_;
    bool stale_ = true;
    // Only the answer to the newest request of each kind is shown.
    int searchRequest_ = 0;
    int serialRequest_ = 0;
    int detailsRequest_ = 0;
    bool searching_ = false;
    bool serialReading_ = false;
    bool protocolPending_ = false;
};

}  // namespace arm

#endif
