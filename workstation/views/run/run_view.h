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
#include <optional>

#include "archive/run_record.h"
#include "view_base.h"

namespace ws {
class ButtonPanel;
class ProtocolDialog;
}  // namespace ws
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
    virtual void ApplyHandReferenceChoice();

    void ShowView(bool show) override;
    void OnLibraryEvent(int kind, int detail, intptr_t value) override;

    // The run switch (START true, STOP false).
    void StartStop(bool start);
    void PrepareView();
    void ShowSignalType(int type);
    void SelectRunKind(bool relayMode);
    void AddHandReadingRow();
    void DeleteSelectedRow();
    void DeleteAllRows();
    // Builds the protocol from a snapshot and hands it to the helper; the
    // answer arrives later (ReportFinished).
    void WriteProtocol();
    bool running() const { return running_; }
    bool reportPending() const;

    // The protocol's program; by default arm_calc beside the workstation.
    void SetReportHelperProgram(const QString& program);
    // Where a written protocol went, with "Открыть" and "Открыть папку".
    ws::ProtocolDialog* protocolDialog;
    // The error box "Ошибка создания протокола" (and the ordering message);
    // by default a modal message box.
    std::function<void(const QString& caption, const QString& text)> showError;

    // ---- widgets; their objectNames keep the component names of the
    // operator's documentation and form-state files (startButton is
    // "Panel_StartPov", rowList "lvRes", ...) -----
    QLabel* referenceCaption;
    QLabel* referenceValue;
    QLabel* setpointCaption;
    QLabel* setpointValue;
    SetpointBar* setpointBar;
    QLabel* instruction;
    QLineEdit* handReferenceEdit;
    QCheckBox* handReferenceCheck;
    QLabel* startHint;
    QLabel* signalCaption;
    std::array<QLabel*, 4> enabledPanels{};
    std::array<QLabel*, 4> signalPanels{};
    std::array<QLabel*, 4> pressurePanels{};
    std::array<QLabel*, 4> countdownLabels{};
    std::array<QLineEdit*, 4> handReadingEdits{};
    std::array<QLabel*, 4> errorPanels{};
    std::array<QLabel*, 4> relay1Panels{};
    std::array<QLabel*, 4> relay2Panels{};
    QFrame* channelTable;
    QFrame* relayTable;
    std::array<QLabel*, 4> relayPressurePanels{};
    std::array<QLabel*, 4> relay1SwitchPanels{};
    std::array<QLabel*, 4> relay2SwitchPanels{};
    QProgressBar* progressBar;
    ws::ButtonPanel* startButton;
    ws::ButtonPanel* stopButton;
    ws::ButtonPanel* verificationButton;
    ws::ButtonPanel* relayCheckButton;
    ws::ButtonPanel* addRowButton;
    QTreeWidget* rowList;
    ws::ButtonPanel* deleteRowButton;
    ws::ButtonPanel* deleteAllButton;
    ws::ButtonPanel* protocolButton;
    QCheckBox* excelCheck;
    QCheckBox* libreOfficeCheck;
    QCheckBox* pdfCheck;
    QLabel* protocolWait;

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
    // The channel's error and relay states, shown alike with and without a
    // dial gauge: the error green within its limit, red beyond it, and the
    // background yellow while a run waits for the reference to settle or
    // the error to come within. Returns that background.
    QColor ShowErrorAndRelays(int channel, bool referenceSettled);
    void UpdateRelayTable();
    void SyncRowList();
    void UpdateDeleteButtons();
    void ReviseAfterRun();
    void CompletionTest(int kind, int detail);
    void EndRun(bool stopped);
    // The library's side of a stop: controller to measuring, plain passes.
    void StopLibraryRun();
    // The error columns of the row list red from the limit on.
    void ColourRowErrors();
    void ReportFinished(const report::HelperResult& result);
    void RefreshButtons();

    bool running_ = false;
    int progressMax_ = 0;
    // The decimals the row list was last filled with.
    int shownDecimals_ = -1;
    report::ProtocolWriter* writer_ = nullptr;
    // The last run as it was copied when it ended: the archive stores it,
    // the protocol is written from it. None before the first run ends.
    std::optional<archive::RunRecord> lastRun_;
    // Rows deleted or added by hand since it ended, each change a revision
    // beside it.
    std::vector<archive::RunRevision> revisions_;
    archive::ProtocolRecord protocol_;  // the protocol being written
};

}  // namespace arm

#endif
