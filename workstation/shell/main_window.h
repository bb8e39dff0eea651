// The main window: the operator's frame around the views. It binds the link
// library at construction, restores the settings one tick later, hands every
// library notification to the views, keeps the status line, caption and vent
// buttons up to date, offers the COM-port menus, and at close stops and
// unloads the library and writes the settings back.
#ifndef ARM_SHELL_MAIN_WINDOW_H
#define ARM_SHELL_MAIN_WINDOW_H

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "alert_menu_bar.h"
#include "archive/archive_session.h"
#include "brask_settings_view.h"
#include "connection_watch.h"
#include "device_watcher.h"
#include "exit_pressure.h"
#include "graph_view.h"
#include "hart_view.h"
#include "history_view.h"
#include "host_event_pump.h"
#include "measurement_view.h"
#include "orvel_settings_view.h"
#include "port_list.h"
#include "run_view.h"
#include "setup_view.h"
#include "support/button_panel.h"
#include "termination_signals.h"
#include "workstation_context.h"
#include "workstation_options.h"

namespace arm {

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(WorkstationOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // True when the library could not be bound: the program ends without
    // the window being used.
    bool BindingFailed() const { return bindingFailed_; }
    // The deferred part of the start-up (settings, project, port) has run.
    bool StartUpDone() const { return startUpDone_; }

    WorkstationContext& Context() { return context_; }
    const QString& FamilyCaption() const { return familyCaption_; }

    // The handler of the library's notification message WM_USER+1.
    void OnDllMsg(uintptr_t wParam, intptr_t lParam);
    void ProcessDllMsg(int kind, int detail, intptr_t value);
    // Ports may have come or gone.
    void OnDeviceChange();
    void SelectMode(int index);
    // The Orvel settings view picked another pressure source.
    void SensorChoiceChanged(int sensorCode);

    // Test seams: the answer to the save question at close, and the file
    // chosen in the project dialogs (empty = cancelled).
    std::function<QMessageBox::StandardButton(const QString& text)> askSaveProject;
    std::function<QString(bool save, const QString& title, const QString& folder)>
        chooseProjectFile;
    // Shows a folder in the file manager (the desktop's by default).
    std::function<void(const QString& folder)> openFolder;
    // Test seam: the answer to the question asked when the window closes
    // while the calibrator holds pressure.
    std::function<PressureAtExit(const QString& text)> askPressureAtExit;
    // Closing waits for the calibrator to confirm a vent asked for at exit.
    bool VentingBeforeExit() const { return ventingBeforeExit_; }

    // The views by their component names, for the few calls the window
    // makes on one view in particular; empty while the library is not bound
    // (the views hold the record itself). Only the settings view of the
    // configured family exists.
    QPointer<MeasurementView> measurementView;
    QPointer<HartView> hartView;
    QPointer<SetupView> setupView;
    QPointer<RunView> runView;
    QPointer<GraphView> graphView;
    QPointer<BraskSettingsView> braskSettingsView;
    QPointer<OrvelSettingsView> orvelSettingsView;
    QPointer<HistoryView> historyView;

    // Mode panels by mode index (tag - 1); indexes 4 and 7 have none.
    std::array<ws::ButtonPanel*, 9> modePanels{};
    ws::ButtonPanel* pn_Mode_8_VENT_ON = nullptr;
    ws::ButtonPanel* pn_Mode_8_VENT_OFF = nullptr;
    ws::ButtonPanel* pn_Mode_8_INPUT_ON = nullptr;
    ws::ButtonPanel* pn_Mode_8_INPUT_OFF = nullptr;
    QLabel* Label_CurentState = nullptr;
    QLabel* lbStatusPressure = nullptr;

    AlertMenuBar* menuBar_ = nullptr;
    QMenu* COMselect = nullptr;
    QMenu* menuExtTulm = nullptr;
    QMenu* menuExtTulm_port = nullptr;
    QAction* menuExtTulm_isOn = nullptr;
    QAction* N_OpenProject = nullptr;
    QAction* N_SaveProject = nullptr;
    QAction* N_SaveProject_As = nullptr;
    QAction* N_Exit = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildWindow();
    void BuildMenus();
    ws::ButtonPanel* AddModePanel(QLayout* column, int tag, const char* name, const char* caption);
    ws::ButtonPanel* AddValvePanel(const char* name, const char* caption, const char* hint,
                                   const QColor& color, const QColor& text);
    void CreateRecordViews();
    void WirePastRunProtocol();
    // Stacks `view` in the client area as the view of mode `modeIndex`, after
    // the views added before it in the notification order. Returns `view`.
    template <typename View>
    View* AddView(int modeIndex, View* view);
    void DeleteRecordViews();

    void TimerLoadTimer();
    bool FormClose();
    // The question at exit while the calibrator holds pressure; true when
    // the window may go on closing now.
    bool SettlePressureAtExit();
    PressureAtExit AskPressureAtExit();
    // The vent asked for at exit was confirmed, or not.
    void VentBeforeExitDone(bool confirmed);
    void ShutDownLink();
    void WriteSettings();

    void HighlightModePanel(ws::ButtonPanel* panel, bool selected);
    // Mouse down on a mode panel (or its caption): the panel's tag.
    void pn_Mode_1_RegMouseDown(int tag);
    void COM11Click(QAction* item);
    // Starts the connection on the port of a COM menu item (0 = every port).
    void ConnectToPort(QAction* item);
    // Rebuilds the external module's port menu, keeping the chosen port.
    void FillModulePortMenu();
    void pn_VENT_MouseDown(ws::ButtonPanel* sender);
    void HideValveButtons();
    void UpdateValveButtons(int kind);
    void menuExtTulmClick();
    void menuExtTulm_isOnClick();
    void N_OpenProject_Click();
    void N_SaveProject_Click();
    void N_SaveProject_As_Click();
    // Saves the current project; says so and returns false when it could
    // not be written.
    bool SaveProject();
    // Asks for a file and saves there; false when cancelled or not saved.
    bool SaveProjectAs();
    QString ProjectDialogFolder() const;
    // The project file the operator picks; empty when cancelled.
    QString ChooseProjectFile(bool save, const QString& title);
    // A folder shipped beside the program, shown in the file manager.
    void OpenProgramSubfolder(const QString& name);
    void LoadCatalogRecords();
    // The system's ports and the simulated ones.
    std::vector<ComPortInfo> CurrentPorts() const;

    WorkstationOptions options_;
    WorkstationContext context_;
    PlatWindow hostWindow_{};
    // Declared before the binding's users so that it outlives the unload.
    SimulatorAttachment simulator_;
    std::unique_ptr<HostEventPump> pump_;
    DeviceWatcher* deviceWatcher_ = nullptr;
    QTimer TimerLoad;
    QString familyCaption_;
    bool bindingFailed_ = false;
    int rememberedInput_ = 0;
    int rememberedVent_ = 0;
    bool channelModesHidden_ = false;
    QGridLayout* viewStack_ = nullptr;
    // Every view in the order it receives library notifications, with the
    // mode index (mode panel tag - 1) that shows it.
    struct ModeView {
        int modeIndex;
        ViewBase* view;
    };
    std::vector<ModeView> views_;
    // The result archive, while the record is bound.
    std::unique_ptr<archive::ArchiveSession> archive_;
    bool startUpDone_ = false;
    bool connectStarted_ = false;
    // What the status line says while there is no link, and about the
    // external module.
    ConnectionWatch connectionWatch_;
    ModuleWatch moduleWatch_;
    // The external module's port as the operator chose it (0: none). Its
    // menu is rebuilt at every connection; the choice survives that.
    int modulePortChoice_ = 0;
    bool ventingBeforeExit_ = false;
    QTimer ventTimeout_;
    // SIGTERM and SIGHUP close the window as the operator would.
    TerminationSignals* terminationSignals_ = nullptr;
};

}  // namespace arm

#endif
