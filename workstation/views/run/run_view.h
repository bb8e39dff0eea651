// The verification run view (mode 4): start and stop of a verification or a
// relay check, the reference and the four channels while the library steps
// through the points, readings by hand, the list of recorded rows and the
// protocol. The rows, the setpoint and every reading live in the record;
// the view keeps display state only.
#ifndef ARM_VIEWS_RUN_RUN_VIEW_H
#define ARM_VIEWS_RUN_RUN_VIEW_H

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <memory>

#include "view_base.h"

namespace ws {
class ButtonPanel;
}
namespace report {
class ProtocolWriter;
struct HelperResult;
}  // namespace report

namespace arm {

class SetpointBar;

class RunView : public ViewBase {
    Q_OBJECT
  public:
    RunView(const ViewContext& context, QWidget* parent);
    ~RunView() override;

    // Channel captions and the protocol back end found (end of start-up).
    virtual void InitView();
    // Re-applies the hand-entry choice, as a click on its check box would.
    virtual void cbHandInputClick();

    void ShowView(bool show) override;
    void OnLibraryEvent(int kind, int detail, intptr_t value) override;

    // The run switch (START true, STOP false).
    void StartStop(bool start);
    void PrepareView();
    void ShowSignalType(int type);
    void pm_mode_CheckClick(bool relayMode);
    void Panel_AddToReportClick();
    void pn_Del_1Click();
    void pn_Del_AllClick();
    // Builds the protocol from a snapshot and hands it to the helper; the
    // answer arrives later (ReportFinished).
    void pn_ToExcellClick();
    bool running() const { return running_; }
    bool reportPending() const;

    // The protocol's program; by default arm_calc beside the workstation.
    void SetReportHelperProgram(const QString& program);
    // Opens the written protocol; by default with the desktop's program.
    std::function<void(const QString& path)> openReport;
    // The error box "Ошибка создания протокола" (and the ordering message);
    // by default a modal message box.
    std::function<void(const QString& caption, const QString& text)> showError;

    // ---- widgets (named as the operator's documentation names them) -----
    QLabel* Label_Tdev;
    QLabel* lab_Etl;
    QLabel* lbUstCaption;
    QLabel* lab_setPointValue;
    SetpointBar* pbEtl;
    QLabel* lbInfo;
    QLineEdit* ed_EtlHand;
    QCheckBox* cbHandInput;
    QLabel* lab_Hint;
    QLabel* labSignalCaption;
    std::array<QLabel*, 4> pn_On{};
    std::array<QLabel*, 4> pn_Imeas{};
    std::array<QLabel*, 4> pn_P{};
    std::array<QLabel*, 4> labTimeRem{};
    std::array<QLineEdit*, 4> edHand{};
    std::array<QLabel*, 4> pn_Err{};
    std::array<QLabel*, 4> pn_rel1{};
    std::array<QLabel*, 4> pn_rel2{};
    QFrame* Panel_Pov_Meas;
    QFrame* Panel_Pov_Relay;
    std::array<QLabel*, 4> pn_P_r{};
    std::array<QLabel*, 4> pn_relay1_r{};
    std::array<QLabel*, 4> pn_relay2_r{};
    QProgressBar* ProgressBar1;
    ws::ButtonPanel* Panel_StartPov;
    ws::ButtonPanel* Panel_StopPov;
    ws::ButtonPanel* pm_mode_Check;
    ws::ButtonPanel* pm_mode_Relay;
    ws::ButtonPanel* Panel_AddToReport;
    QTreeWidget* lvRes;
    ws::ButtonPanel* pn_Del_1;
    ws::ButtonPanel* pn_Del_All;
    ws::ButtonPanel* pn_ToExcell;
    QCheckBox* cbTypeMSExcell;
    QCheckBox* cbTypeLibreOffice;
    QCheckBox* cbWritePdf;
    QLabel* Label_wait;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildChannelTable(QWidget* parent);
    void BuildRelayTable(QWidget* parent);
    void SetSetupEnabled(bool enabled);
    void UpdateStartPermission();
    void ShowUnitCaptions();
    void UpdateInstruction();
    void UpdateChannels(int kind);
    void UpdateDialGauge();
    void UpdateRelayTable();
    void SyncRowList();
    void UpdateDeleteButtons();
    void CompletionTest(int kind, int detail);
    void EndRun(bool stopped);
    void ReportFinished(const report::HelperResult& result);
    void RefreshButtons();

    bool running_ = false;
    int progressMax_ = 0;
    report::ProtocolWriter* writer_ = nullptr;
};

}  // namespace arm

#endif
