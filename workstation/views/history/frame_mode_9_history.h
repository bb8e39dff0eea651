// The history view ("Архив"): every stored run, searchable by serial number,
// device name and days; for the transmitter of the selected line the drift
// of its reduced error over the runs and its as-found / as-left pairs with
// the HART trims made between them. It reads the archive through a
// connection of its own and never writes to it.
#ifndef ARM_VIEWS_HISTORY_FRAME_MODE_9_HISTORY_H
#define ARM_VIEWS_HISTORY_FRAME_MODE_9_HISTORY_H

#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "archive/archive_store.h"
#include "view_frame.h"

namespace arm {

class TFrame_Mode_9_History : public TViewFrame {
    Q_OBJECT
  public:
    TFrame_Mode_9_History(const ViewContext& context, archive::ArchiveLocation location,
                          QWidget* parent);

    void ShowView(bool show) override;

    // Runs the search of the fields and shows the first line's transmitter.
    void Search();
    // The drift and the as-found / as-left pairs of one serial number.
    void ShowSerial(const QString& serial);
    // Runs the search again when shown (a run was stored meanwhile).
    void MarkStale() { stale_ = true; }

    // Turns a stored run into a protocol again; the button is offered
    // only when this is set.
    std::function<void(const archive::RunRecord& run)> makeProtocol;

    QLineEdit* ed_Serial = nullptr;
    QLineEdit* ed_Name = nullptr;
    QCheckBox* cb_Period = nullptr;
    QDateEdit* de_From = nullptr;
    QDateEdit* de_To = nullptr;
    QPushButton* bt_Search = nullptr;
    QTableWidget* tbl_Runs = nullptr;
    QChartView* chart_Drift = nullptr;
    QLabel* lab_Pair = nullptr;
    QTableWidget* tbl_Pair = nullptr;
    QListWidget* lst_Trims = nullptr;
    QLabel* lab_Status = nullptr;
    QPushButton* bt_Protocol = nullptr;

  private:
    bool OpenArchive();
    void FillRuns(const std::vector<archive::RunListEntry>& runs);
    void ShowPair(const std::vector<archive::RunRecord>& history, const QString& serial);
    void RunSelected();
    void ProtocolClicked();

    archive::ArchiveLocation location_;
    archive::ArchiveStore store_;
    std::vector<archive::RunListEntry> runs_;
    QString shownSerial_;
    bool stale_ = true;
};

}  // namespace arm

#endif
