// The main window: the operator's frame around the views. It binds the link
// library at construction, restores the settings one tick later, hands every
// library notification to the views, keeps the status line and caption up to
// date, switches between the modes, and at close stops and unloads the
// library and writes the settings back. The vent and input buttons, the port
// menus and the project commands are parts of their own.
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
#include "port_menus.h"
#include "project_commands.h"
#include "run_view.h"
#include "setup_view.h"
#include "support/button_panel.h"
#include "termination_signals.h"
#include "valve_panel.h"
#include "workstation_context.h"
#include "workstation_modes.h"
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

    // The library's notification message to the host window, as it arrives.
    void OnHostMessage(uintptr_t wParam, intptr_t lParam);
    // One library notification, decoded: the views first, then the status
    // line, caption, buttons and menus.
    void HandleLibraryEvent(int kind, int detail, intptr_t value);
    void SelectMode(Mode mode);
    ws::ButtonPanel* ModePanel(Mode mode) const { return modePanels_[ModeSlot(mode)]; }
    // The Orvel settings view picked another pressure source.
    void SensorChoiceChanged(int sensorCode);

    // Test seam: the answer to the save question at close.
    std::function<QMessageBox::StandardButton(const QString& text)> askSaveProject;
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

    ValvePanel* valvePanel = nullptr;
    QLabel* linkStateLabel = nullptr;  // Label_CurentState
    QLabel* pressureLabel = nullptr;   // lbStatusPressure

    AlertMenuBar* alertMenuBar = nullptr;
    // The menus' parts; none while the library is not bound.
    PortMenus* portMenus = nullptr;
    ProjectCommands* projectCommands = nullptr;
    QAction* exitAction = nullptr;  // N_Exit

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildWindow();
    void BuildMenus();
    void AddModePanel(QLayout* column, Mode mode, const char* name, const char* caption);
    void CreateRecordViews();
    void WirePastRunProtocol();
    // Stacks `view` in the client area as the view of `mode`, after the
    // views added before it in the notification order. Returns `view`.
    template <typename View>
    View* AddView(Mode mode, View* view);
    void DeleteRecordViews();

    // The start-up's second half, one tick after the window was made:
    // settings, project and the connection.
    void FinishStartUp();
    // Asks to save a changed project, then stops the library and writes the
    // settings; false when the window is to stay.
    bool SaveAndShutDown();
    // The question at exit while the calibrator holds pressure; true when
    // the window may go on closing now.
    bool SettlePressureAtExit();
    PressureAtExit AskPressureAtExit();
    // The vent asked for at exit was confirmed, or not.
    void VentBeforeExitDone(bool confirmed);
    void ShutDownLink();
    void WriteSettings();

    void HighlightModePanel(ws::ButtonPanel* panel, bool selected);
    // Starts the connection on COM `port` (0 = every port).
    void ConnectToPort(int port);
    // The module was switched on or off as the pressure source.
    void ModuleSwitched(bool on);
    // A folder shipped beside the program, shown in the file manager.
    void OpenProgramSubfolder(const QString& name);
    void LoadCatalogRecords();

    WorkstationOptions options_;
    WorkstationContext context_;
    PlatWindow hostWindow_{};
    // Declared before the binding's users so that it outlives the unload.
    SimulatorAttachment simulator_;
    std::unique_ptr<HostEventPump> pump_;
    DeviceWatcher* deviceWatcher_ = nullptr;
    QTimer startUpTimer_;
    QString familyCaption_;
    bool bindingFailed_ = false;
    bool channelModesHidden_ = false;
    std::array<ws::ButtonPanel*, kModes.size()> modePanels_{};
    QGridLayout* viewStack_ = nullptr;
    // Every view in the order it receives library notifications, with the
    // mode that shows it.
    struct ModeView {
        Mode mode;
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
    bool ventingBeforeExit_ = false;
    QTimer ventTimeout_;
    // SIGTERM and SIGHUP close the window as the operator would.
    TerminationSignals* terminationSignals_ = nullptr;
};

}  // namespace arm

#endif
