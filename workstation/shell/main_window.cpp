#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <exception>

#include "com_port_menu.h"
#include "guarded_application.h"
#include "host/host_message.h"
#include "look.h"
#include "past_run_protocol.h"
#include "program_settings.h"
#include "project_file.h"
#include "spreadsheet_helper.h"
#include "status_texts.h"
#include "support/dialogs.h"
#include "support/form_state.h"
#include "support/ini_file.h"
#include "support/model_catalog.h"
#include "support/number_format.h"
#include "support/program_info.h"
#include "support/record_qstring.h"
#include "support/user_folders.h"
#include "support/widget_tree.h"

namespace arm {

namespace {

QRect AvailableScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

constexpr int kStopWaitMs = 100;
// How long a vent asked for at exit may take to be confirmed before the
// operator is told and the window stays.
constexpr int kVentAtExitTimeoutMs = 5000;

// The library's notifications arrive as a message to the host window,
// synchronously, from inside one of its steps. Nothing may unwind through
// the library: a failure while handling one is reported once the step is
// over.
intptr_t HostWindowProc(PlatWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window || !host::IsHostMessage(message)) return 0;
    auto* form = static_cast<MainWindow*>(window->context);
    try {
        form->OnDllMsg(wParam, lParam);
    } catch (const std::exception& e) {
        ReportHandlerFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportHandlerFailure(QString());
    }
    return 0;
}

void SetWindowColors(QWidget* w, const QColor& background, const QColor& text) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
}

}  // namespace

MainWindow::MainWindow(WorkstationOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
    setObjectName("FormMain");
    context_.programFolder = options_.programFolder;
    BuildWindow();

    // Every number the workstation writes or reads uses a full stop,
    // whatever the operator's regional settings say.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "C");

    hostWindow_.proc = &HostWindowProc;
    hostWindow_.context = this;
    if (BindLinkLibrary(context_.link, &hostWindow_, options_.family, options_.library,
                        options_.bindingMessages) != 0) {
        // The binding has told the operator why; the window is not used.
        bindingFailed_ = true;
        return;
    }
    const int family = context_.Dev()->family;
    context_.isOrvel = family == ORVEL_FAMILY_ORVEL;
    context_.isBrask = family == ORVEL_FAMILY_BRASK;
    if (options_.virtualClock && context_.link.useVirtualClock) context_.link.useVirtualClock(0);
    pump_ = std::make_unique<HostEventPump>(context_.link, this);
    CreateRecordViews();
    if (!options_.simulate.isEmpty() && options_.attachSimulator)
        simulator_ = options_.attachSimulator(context_, options_.simulate);

    // The ports directory of the command line is the library's: it opens
    // COM n from there, and the menus list what it would open.
    if (!options_.portsDir.isEmpty() && context_.link.setPortsDir)
        context_.link.setPortsDir(options_.portsDir.toLocal8Bit().constData());
    BuildMenus();
    FillComPortMenu(COMselect, true, CurrentPorts());
    const QString portsDir = options_.portsDir.isEmpty() ? DefaultPortsDir() : options_.portsDir;
    deviceWatcher_ = new DeviceWatcher({portsDir, options_.devDir}, this);
    connect(deviceWatcher_, &DeviceWatcher::devicesChanged, this, &MainWindow::OnDeviceChange);

    terminationSignals_ = new TerminationSignals(this);
    connect(terminationSignals_, &TerminationSignals::closeRequested, this, [this] { close(); });

    ventTimeout_.setSingleShot(true);
    ventTimeout_.setInterval(kVentAtExitTimeoutMs);
    connect(&ventTimeout_, &QTimer::timeout, this, [this] { VentBeforeExitDone(false); });

    TimerLoad.setSingleShot(true);
    TimerLoad.setInterval(1);
    connect(&TimerLoad, &QTimer::timeout, this, &MainWindow::TimerLoadTimer);
    TimerLoad.start();

    measurementView->ShowRegulationPanel();
    familyCaption_ = arm::FamilyCaption(context_, ws::GetProgramVersion());
    ProcessDllMsg(0, 0, 0);
    SelectMode(0);
    menuExtTulm->menuAction()->setVisible(context_.isBrask);
}

MainWindow::~MainWindow() {
    ShutDownLink();
}

// ---- window ----------------------------------------------------------------

void MainWindow::BuildWindow() {
    setGeometry(KeepOnScreen(kDesignGeometry, AvailableScreenArea()));
    // Small enough for a 1024 x 768 screen; the views are laid out to fit it.
    setMinimumSize(1000, 700);
    menuBar_ = new AlertMenuBar(this);
    menuBar_->setObjectName("MainMenu");
    setMenuBar(menuBar_);

    auto* central = new QWidget(this);
    central->setObjectName("ClientArea");
    SetWindowColors(central, look::Dark(), Qt::white);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);

    // Views lie on top of each other in one cell; one is shown at a time.
    auto* viewArea = new QWidget(central);
    viewArea->setObjectName("ViewArea");
    auto* stack = new QGridLayout(viewArea);
    stack->setContentsMargins(0, 0, 0, 0);
    viewStack_ = stack;
    middle->addWidget(viewArea, 1);

    auto* modes = new QFrame(central);
    modes->setObjectName("Panel_Modes");
    modes->setFixedWidth(190);
    SetWindowColors(modes, look::Dark(), Qt::white);
    auto* column = new QVBoxLayout(modes);
    column->setContentsMargins(6, 6, 6, 6);
    AddModePanel(column, 1, "pn_Mode_1_Reg", "Измерение давления");
    AddModePanel(column, 2, "pn_Mode_2_HART", "HART");
    AddModePanel(column, 3, "pn_Mode_3_PovParam", "Параметры поверки");
    AddModePanel(column, 4, "pn_Mode_4_Pov", "Измерения и поверка ДД");
    AddModePanel(column, 6, "pn_Mode_6_Graph", "График");
    AddModePanel(column, 7, "pn_Mode_7_Settings", "Настройки");
    AddModePanel(column, 9, "pn_Mode_9_History", "Архив");
    column->addStretch(1);

    // Each pair lies at one spot; at most one of a pair is seen.
    // White lettering on pure red reads at 4:1 and on lime hardly at all:
    // the red is deepened and lime panels carry black lettering.
    pn_Mode_8_VENT_ON = AddValvePanel("pn_Mode_8_VENT_ON", "ВКЛ. Сброс", "Сброс давления",
                                      look::ReadableRed(), Qt::white);
    pn_Mode_8_VENT_OFF = AddValvePanel("pn_Mode_8_VENT_OFF", "ОТКЛ. Сброс",
                                       "Отключить сброс давления", look::Lime(), Qt::black);
    pn_Mode_8_INPUT_ON = AddValvePanel("pn_Mode_8_INPUT_ON", "ВКЛ. Вход", "Открыть вход",
                                       look::ReadableRed(), Qt::white);
    pn_Mode_8_INPUT_OFF =
        AddValvePanel("pn_Mode_8_INPUT_OFF", "ОТКЛ. Вход", "Закрыть вход", look::Lime(), Qt::black);
    for (auto pair : {std::pair{pn_Mode_8_INPUT_ON, pn_Mode_8_INPUT_OFF},
                      std::pair{pn_Mode_8_VENT_ON, pn_Mode_8_VENT_OFF}}) {
        auto* spot = new QWidget(modes);
        auto* grid = new QGridLayout(spot);
        grid->setContentsMargins(0, 0, 0, 0);
        pair.first->setParent(spot);
        pair.second->setParent(spot);
        grid->addWidget(pair.first, 0, 0);
        grid->addWidget(pair.second, 0, 0);
        column->addWidget(spot);
    }
    HideValveButtons();
    middle->addWidget(modes);
    outer->addLayout(middle, 1);

    auto* status = new QFrame(central);
    status->setObjectName("Panel_Status");
    SetWindowColors(status, look::Dark(), Qt::white);
    auto* line = new QHBoxLayout(status);
    line->setContentsMargins(8, 4, 8, 4);
    Label_CurentState = new QLabel("Нет связи", status);
    Label_CurentState->setObjectName("Label_CurentState");
    lbStatusPressure = new QLabel("P=", status);
    lbStatusPressure->setObjectName("lbStatusPressure");
    line->addWidget(Label_CurentState);
    line->addStretch(1);
    line->addWidget(lbStatusPressure);
    outer->addWidget(status);

    setCentralWidget(central);
    SetWindowColors(this, look::Dark(), Qt::white);
    // The menu bar keeps the system's look: dark text on the dark window
    // colour could not be read.
    QPalette bar = menuBar_->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        bar.setColor(role, QColor(240, 240, 240));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
        bar.setColor(role, Qt::black);
    menuBar_->setPalette(bar);
    menuBar_->setAutoFillBackground(true);
}

ws::ButtonPanel* MainWindow::AddModePanel(QLayout* column, int tag, const char* name,
                                          const char* caption) {
    auto* panel = new ws::ButtonPanel(QString::fromUtf8(caption), column->parentWidget());
    panel->setObjectName(name);
    panel->setProperty("tag", tag);
    panel->setFixedHeight(64);
    QFont f = panel->captionLabel()->font();
    f.setPointSize(11);
    f.setBold(true);
    panel->captionLabel()->setFont(f);
    HighlightModePanel(panel, false);
    connect(panel, &ws::ButtonPanel::pressed, this, [this, tag] { pn_Mode_1_RegMouseDown(tag); });
    column->addWidget(panel);
    modePanels[tag - 1] = panel;
    return panel;
}

ws::ButtonPanel* MainWindow::AddValvePanel(const char* name, const char* caption, const char* hint,
                                           const QColor& color, const QColor& text) {
    auto* panel = new ws::ButtonPanel(QString::fromUtf8(caption), this);
    panel->setObjectName(name);
    panel->setToolTip(QString::fromUtf8(hint));
    panel->setFixedHeight(56);
    panel->setColors(color, text);
    QFont f = panel->captionLabel()->font();
    f.setPointSize(12);
    f.setBold(true);
    panel->captionLabel()->setFont(f);
    connect(panel, &ws::ButtonPanel::pressed, this, [this, panel] { pn_VENT_MouseDown(panel); });
    return panel;
}

void MainWindow::BuildMenus() {
    auto* file = new QMenu(" Файл  ", this);
    file->setObjectName("N_File");
    N_OpenProject = file->addAction("Открыть проект", this, &MainWindow::N_OpenProject_Click);
    N_OpenProject->setObjectName("N_OpenProject");
    N_SaveProject = file->addAction("Сохранить проект", this, &MainWindow::N_SaveProject_Click);
    N_SaveProject->setObjectName("N_SaveProject");
    N_SaveProject_As =
        file->addAction("Сохранить проект как", this, &MainWindow::N_SaveProject_As_Click);
    N_SaveProject_As->setObjectName("N_SaveProject_As");
    file->addAction("Драйвер FTDI", this, [this] { OpenProgramSubfolder("Driver"); })
        ->setObjectName("N_FTDI");
    file->addAction("Шаблоны протоколов", this, [this] { OpenProgramSubfolder("template_xml"); })
        ->setObjectName("N_TeplateFolder");
    N_Exit = file->addAction("Выход", this, &QWidget::close);
    N_Exit->setObjectName("N_Exit");
    menuBar_->addMenu(file);

    // Port menus are owned by the window itself: their items' state is kept
    // in the settings under the window's name and the submenu's.
    COMselect = new QMenu("  COM-порт  ", this);
    COMselect->setObjectName("COMselect");
    connect(COMselect, &QMenu::triggered, this, &MainWindow::COM11Click);
    menuBar_->addMenu(COMselect);

    menuExtTulm = new QMenu("  Внешний Tulm ", this);
    menuExtTulm->setObjectName("menuExtTulm");
    menuExtTulm_port = new QMenu("COM-порт", this);
    menuExtTulm_port->setObjectName("menuExtTulm_port");
    connect(menuExtTulm_port, &QMenu::triggered, this, &MainWindow::COM11Click);
    menuExtTulm->addMenu(menuExtTulm_port);
    menuExtTulm_isOn = menuExtTulm->addAction("ПОДКЛЮЧИТЬ");
    menuExtTulm_isOn->setObjectName("menuExtTulm_isOn");
    menuExtTulm_isOn->setCheckable(true);
    connect(menuExtTulm_isOn, &QAction::triggered, this, &MainWindow::menuExtTulm_isOnClick);
    connect(menuExtTulm, &QMenu::aboutToShow, this, &MainWindow::menuExtTulmClick);
    menuBar_->addMenu(menuExtTulm);
    menuExtTulm->menuAction()->setVisible(false);
    menuBar_->SetAlertItem(menuExtTulm->menuAction(), [this] {
        const orvel::TDev* dev = context_.Dev();
        return dev && dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
    });
}

template <typename View>
View* MainWindow::AddView(int modeIndex, View* view) {
    views_.push_back({modeIndex, view});
    viewStack_->addWidget(view, 0, 0);
    return view;
}

void MainWindow::CreateRecordViews() {
    const SetTaskFn setTask = [this](uint32_t code, uint32_t* arg) {
        return context_.SetTask(code, arg);
    };
    QWidget* area = viewStack_->parentWidget();
    const ViewContext view{*context_.Dev(), setTask, context_};

    SettingsViewLinks links;
    links.modelInfo = [this] {
        return static_cast<const ws::ModelInfo*>(context_.modelInfo.get());
    };
    links.showSetpointText = [this](const QString& text) {
        if (measurementView) measurementView->ShowSetpointText(text);
    };
    links.restartGraph = [this] {
        if (graphView) graphView->ClearAllSeries();
    };
    links.sensorChoiceChanged = [this](int code) { SensorChoiceChanged(code); };

    // The notification order: a view added later sees what the earlier ones
    // made of the same notification.
    measurementView = AddView(0, new MeasurementView(view, area));
    hartView = AddView(1, new HartView(view, area));
    setupView = AddView(2, new SetupView(view, area));
    runView = AddView(3, new RunView(view, area));
    graphView = AddView(5, new GraphView(view, area));
    if (context_.isOrvel)
        orvelSettingsView = AddView(6, new OrvelSettingsView(view, links, area));
    else
        braskSettingsView = AddView(6, new BraskSettingsView(view, links, area));

    // Every finished run and HART operation goes to the result archive
    // (section [Archive] of the settings names a shared server); its
    // history is a mode of its own.
    const QString settingsPath = ProgramSettingsPath(context_.programFolder);
    const ws::IniFile settings(settingsPath);
    const archive::ArchiveLocation location = archive::LocationFromSettings(
        [&](const QString& key) {
            return QFileInfo::exists(settingsPath) ? settings.ReadString("Archive", key, "")
                                                   : QString();
        },
        ws::UserDataFolder());
    archive_ = std::make_unique<archive::ArchiveSession>(
        context_, *context_.Dev(), location, archive::DefaultQueueFile(),
        [this](const QString& message) {
            // Not modal: the run and the bench go on while it is read.
            auto* box = new QMessageBox(QMessageBox::Warning, "Архив результатов", message,
                                        QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
        });
    historyView = AddView(8, new HistoryView(view, location, area));
    archive_->recorded = [this] {
        if (historyView) historyView->MarkStale();
    };
    WirePastRunProtocol();
}

// A past run printed again from the history: written as the run view writes
// a protocol, its path kept with the run in the archive, the operator told
// where it went.
void MainWindow::WirePastRunProtocol() {
    auto* protocol =
        new PastRunProtocol(context_, report::FindCalcHelper(context_.programFolder), historyView);
    protocol->Writer().showError = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(this, caption, text);
    };
    historyView->makeProtocol = [protocol](const archive::RunRecord& run) {
        return protocol->Write(run);
    };
    connect(protocol, &PastRunProtocol::finished, this,
            [this](const QString& runUid, const QString& path, const QString& message) {
                if (!path.isEmpty() && archive_) archive_->RecordProtocolPath(runUid, path);
                if (historyView) historyView->ProtocolDone(message);
                if (!path.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            });
}

void MainWindow::DeleteRecordViews() {
    // What is on its way to the archive is written first; the run was
    // copied out of the record already.
    archive_.reset();
    // They read the record; it goes with the library. The named pointers
    // empty themselves.
    std::vector<ModeView> views;
    views.swap(views_);
    for (const ModeView& entry : views) delete entry.view;
}

// ---- start-up and close -------------------------------------------------------

void MainWindow::TimerLoadTimer() {
    TimerLoad.stop();
    const QString settingsPath = ProgramSettingsPath(context_.programFolder);
    {
        ws::IniFile ini(settingsPath);
        setGeometry(KeepOnScreen(ReadWindowGeometry(ini, geometry()), AvailableScreenArea()));
        context_.projectFileName = ReadProjectFileName(ini, context_.programFolder);
        // Restoring the menus only sets their check marks; no connection is
        // started as a side effect of a restored item.
        const QSignalBlocker quietPorts(COMselect);
        const QSignalBlocker quietModule(menuExtTulm_port);
        ws::SaveLoadComponent(ini, ws::kLoadState, COMselect);
        if (context_.isBrask) ws::SaveLoadComponent(ini, ws::kLoadState, menuExtTulm_port);
        // The module's menu is empty until a calibrator connects; the port
        // remembered for it is taken up then.
        modulePortChoice_ = ReadCheckedModulePort(ini);
    }
    // The workstation reconnects to the port it used last time.
    for (QAction* item : PortItems(COMselect))
        if (item->isChecked()) ConnectToPort(item);
    startUpDone_ = true;
    if (!context_.Bound()) return;
    setupView->InitView();
    if (!context_.projectFileName.isEmpty() && !IsReadableProject(context_.projectFileName)) {
        ws::ShowMessageText("Файл " + context_.projectFileName +
                            " не удаётся прочитать как проект; проект не открыт.");
        context_.projectFileName.clear();
    }
    setupView->LoadSaveProject(false);
    setupView->RangeFromChannels();
    runView->InitView();
    EnsureOnePortChecked(COMselect);
    context_.projectChanged = false;

    // On the simulated bench there is nothing to choose: unless the settings
    // named a port, the workstation connects to the bench at once, and the
    // bench's module port is offered in its menu (switching the reference
    // over stays the operator's choice).
    if (simulator_.modulePort != 0 && modulePortChoice_ == 0)
        modulePortChoice_ = simulator_.modulePort;
    if (simulator_.calibratorPort != 0 && !connectStarted_) {
        for (QAction* item : PortItems(COMselect))
            if (PortItemTag(item) == simulator_.calibratorPort) item->trigger();
    }
    // Otherwise the start-up does what the ticked item says: with
    // "Все доступные" ticked it searches every port.
    if (!connectStarted_) {
        for (QAction* item : PortItems(COMselect))
            if (item->isChecked()) ConnectToPort(item);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!SettlePressureAtExit() || !FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool MainWindow::SettlePressureAtExit() {
    // The window closes once the calibrator has confirmed the vent.
    if (ventingBeforeExit_) return false;
    orvel::TDev* dev = context_.Dev();
    if (!dev || !HoldsPressure(*dev, context_.isBrask)) return true;
    switch (AskPressureAtExit()) {
        case PressureAtExit::ExitLeavingPressure:
            return true;
        case PressureAtExit::Cancel:
            return false;
        case PressureAtExit::VentAndExit:
            break;
    }
    ventingBeforeExit_ = true;
    ventTimeout_.start();
    context_.SetTask(RequestVent(*dev, context_.isBrask));
    return false;
}

PressureAtExit MainWindow::AskPressureAtExit() {
    const QString text = PressureAtExitQuestion(*context_.Dev());
    if (askPressureAtExit) return askPressureAtExit(text);
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::NoButton, this);
    QPushButton* vent = box.addButton("Сбросить и выйти", QMessageBox::AcceptRole);
    QPushButton* leave = box.addButton("Выйти, оставив давление", QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton("Отмена", QMessageBox::RejectRole);
    box.setDefaultButton(vent);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == vent) return PressureAtExit::VentAndExit;
    if (box.clickedButton() == leave) return PressureAtExit::ExitLeavingPressure;
    return PressureAtExit::Cancel;
}

void MainWindow::VentBeforeExitDone(bool confirmed) {
    if (!ventingBeforeExit_) return;
    ventingBeforeExit_ = false;
    ventTimeout_.stop();
    if (confirmed) {
        // Not from inside the library's notification: closing unloads it.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    ws::ShowMessageText("Калибратор не подтвердил сброс давления. Программа не закрыта.");
}

bool MainWindow::FormClose() {
    if (context_.projectChanged) {
        const QString text = context_.projectFileName.isEmpty()
                                 ? QString("Проект изменён. Сохранить?")
                                 : "Проект " + context_.projectFileName + " изменён. Сохранить?";
        const QMessageBox::StandardButton answer =
            askSaveProject
                ? askSaveProject(text)
                : QMessageBox::question(this, QString(), text,
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) return false;
        // A project that could not be saved keeps the program open: closing
        // would lose the operator's changes without a word.
        if (answer == QMessageBox::Yes && !SaveProject()) return false;
        context_.projectChanged = false;
    }
    context_.modelInfo.reset();
    context_.errorTable.reset();
    ShutDownLink();
    WriteSettings();
    return true;
}

void MainWindow::ShutDownLink() {
    if (!context_.Bound()) return;
    const bool virtualClock = context_.link.clockIsVirtual && context_.link.clockIsVirtual();
    context_.SetTask(ORVEL_TASK_STOP);
    if (pump_) pump_->Stop();
    DeleteRecordViews();
    // Nothing may reach this window once it has let the library go.
    context_.Dev()->hostWindow = nullptr;
    // Gives a write the library has on the line time to leave before the
    // port is closed by the unload.
    if (!virtualClock) QThread::msleep(kStopWaitMs);
    UnloadLinkLibrary(context_.link);
    RetainBenchUntilExit(std::move(simulator_.bench));
}

void MainWindow::WriteSettings() {
    const QString path = ProgramSettingsPath(context_.programFolder);
    if (!PrepareSettingsFile(path, context_.programFolder)) return;
    ws::IniFile ini(path);
    WriteWindowGeometry(ini, geometry());
    WriteProjectFileName(ini, context_.projectFileName);
    if (COMselect) ws::SaveLoadComponent(ini, ws::kSaveState, COMselect);
    if (menuExtTulm_port) ws::SaveLoadComponent(ini, ws::kSaveState, menuExtTulm_port);
    ini.UpdateFile();
}

// ---- library notifications ---------------------------------------------------

void MainWindow::OnDllMsg(uintptr_t wParam, intptr_t lParam) {
    const host::HostMessage m = host::DecodeHostMessage(wParam, lParam);
    ProcessDllMsg(m.kind, m.detail, m.value);
}

void MainWindow::LoadCatalogRecords() {
    const orvel::TDev* dev = context_.Dev();
    context_.modelInfo = std::make_unique<ws::ModelInfo>();
    context_.errorTable = std::make_unique<ws::ErrorTable>();
    const QString key = context_.isOrvel ? ws::FieldText(dev->model.modelText)
                                         : ws::BraskModelKey(dev->model.brask.modelCode);
    const ws::CatalogFamily family =
        context_.isOrvel ? ws::CatalogFamily::Orvel : ws::CatalogFamily::Brask;
    // The catalogs are looked for in the current folder, as operators keep
    // them; a program started from elsewhere finds the ones it ships with.
    // A catalog found nowhere leaves both records zero: no accuracy text,
    // a main gauge of 0..0.
    if (ws::LoadModelCatalog(key, family, *context_.modelInfo, *context_.errorTable) ==
        ws::kModelCatalogError)
        ws::LoadModelCatalog(key, family, *context_.modelInfo, *context_.errorTable,
                             context_.programFolder);
}

void MainWindow::ProcessDllMsg(int kind, int detail, intptr_t value) {
    orvel::TDev* dev = context_.Dev();
    if (!dev) return;
    if (kind == ORVEL_MSG_SETTINGS_READ) LoadCatalogRecords();

    for (const ModeView& entry : views_) entry.view->OnLibraryEvent(kind, detail, value);
    if (!context_.Bound()) return;

    if (ventingBeforeExit_) {
        fprintf(stderr, "DBG kind %d mode %d conn %d\n", kind, int(dev->controllerMode),
                int(dev->connected));
        if (VentConfirmed(*dev, context_.isBrask, kind))
            VentBeforeExitDone(true);
        else if (dev->connected == 0)
            VentBeforeExitDone(false);
    }

    if (kind == ORVEL_MSG_SETTINGS_READ || dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE)
        setWindowTitle(MakeCaption(context_, familyCaption_));

    const bool wasSilent = connectionWatch_.NoAnswer();
    connectionWatch_.Notified(kind, dev->connected != 0);
    // Once per silence: the library has just closed its ports to try again,
    // so a port held now is held by someone else.
    if (!wasSilent && connectionWatch_.NoAnswer() && connectionWatch_.Port() > 0) {
        ConnectionWatch::PortState state = ConnectionWatch::PortState::Absent;
        for (const ComPortInfo& port : CurrentPorts())
            if (port.number == connectionWatch_.Port())
                state = port.free ? ConnectionWatch::PortState::Present
                                  : ConnectionWatch::PortState::Busy;
        connectionWatch_.SetPortState(state);
    }
    switch (dev->linkState) {
        case ORVEL_LINK_NONE:
            Label_CurentState->setText(connectionWatch_.NoLinkText());
            HideValveButtons();
            lbStatusPressure->setText("P= ");
            context_.modelInfo.reset();
            setWindowTitle(MakeCaption(context_, familyCaption_));
            break;
        case ORVEL_LINK_CONNECTING:
            Label_CurentState->setText("подключение...");
            HideValveButtons();
            break;
        case ORVEL_LINK_ESTABLISHED:
            Label_CurentState->setText("есть связь");
            break;
        default:
            break;
    }

    const bool present = dev->connected != 0;
    if (kind == ORVEL_MSG_CONNECTED) {
        if (present) rememberedInput_ = rememberedVent_ = -1;
        if (context_.isBrask) FillModulePortMenu();
    }
    UpdateValveButtons(kind);

    if (kind == ORVEL_MSG_PRESSURE) {
        lbStatusPressure->setText(StatusPressureText(context_));
        if (dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE && moduleWatch_.On()) {
            moduleWatch_.Measured(dev->extIdentified != 0 && !std::isnan(dev->referencePressure));
            const QString problem = moduleWatch_.Problem();
            if (!problem.isEmpty()) lbStatusPressure->setText(problem);
        }
        if (dev->moduleFitted == 0 && !channelModesHidden_) {
            // Without the measuring-channel module there is nothing to do in
            // the HART and verification modes; they stay hidden for the run.
            channelModesHidden_ = true;
            for (int index : {1, 2, 3}) modePanels[index]->hide();
            if (graphView) graphView->HideChannelSeries();
        }
    }

    if (context_.isOrvel) {
        const bool external = dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
        for (ws::ButtonPanel* panel :
             {pn_Mode_8_VENT_ON, pn_Mode_8_VENT_OFF, pn_Mode_8_INPUT_ON, pn_Mode_8_INPUT_OFF}) {
            // Disabled, the caption turns silver (the button panel's look).
            ws::EnableTree(panel, !external);
        }
        if (external && dev->connected != 0) {
            pn_Mode_8_VENT_ON->show();
            pn_Mode_8_VENT_OFF->hide();
            pn_Mode_8_INPUT_ON->show();
            pn_Mode_8_INPUT_OFF->hide();
        }
    }
    menuBar_->update();
}

void MainWindow::UpdateValveButtons(int) {
    const orvel::TDev* dev = context_.Dev();
    const bool present = dev->connected != 0;
    // Without a calibrator there is no valve to switch: a press would only
    // write wishes into the record and abandon what the library is doing,
    // possibly the reconnection.
    if (!present) {
        HideValveButtons();
        return;
    }
    if (context_.isOrvel) {
        if (dev->inputValve != rememberedInput_) {
            pn_Mode_8_INPUT_ON->setVisible(dev->inputValve == 0);
            pn_Mode_8_INPUT_OFF->setVisible(pn_Mode_8_INPUT_ON->isHidden());
        }
        if (dev->ventValve != rememberedVent_) pn_Mode_8_VENT_ON->setVisible(dev->ventValve == 0);
    }
    if (context_.isBrask)
        pn_Mode_8_VENT_ON->setVisible(dev->controllerMode != ORVEL_CONTROLLER_VENT && present);
    pn_Mode_8_VENT_OFF->setVisible(pn_Mode_8_VENT_ON->isHidden() && present);
}

void MainWindow::HideValveButtons() {
    for (ws::ButtonPanel* panel :
         {pn_Mode_8_VENT_ON, pn_Mode_8_VENT_OFF, pn_Mode_8_INPUT_ON, pn_Mode_8_INPUT_OFF})
        panel->hide();
}

// ---- modes ---------------------------------------------------------------------

void MainWindow::HighlightModePanel(ws::ButtonPanel* panel, bool selected) {
    if (!panel) return;
    panel->setColors(selected ? look::Light() : look::Dark(), selected ? Qt::black : Qt::white);
}

void MainWindow::SelectMode(int index) {
    for (int i = 0; i < static_cast<int>(modePanels.size()); ++i)
        HighlightModePanel(modePanels[i], i == index);
    for (const ModeView& entry : views_) entry.view->ShowView(entry.modeIndex == index);
}

void MainWindow::pn_Mode_1_RegMouseDown(int tag) {
    SelectMode(tag - 1);
}

void MainWindow::SensorChoiceChanged(int) {
    runView->ApplyHandReferenceChoice();
}

// ---- ports -----------------------------------------------------------------------

void MainWindow::OnDeviceChange() {
    FillComPortMenu(COMselect, true, CurrentPorts());
    const orvel::TDev* dev = context_.Dev();
    if (context_.isBrask && dev && dev->connected != 0) FillModulePortMenu();
}

void MainWindow::FillModulePortMenu() {
    FillComPortMenu(menuExtTulm_port, false, CurrentPorts());
    for (QAction* item : PortItems(menuExtTulm_port))
        if (PortItemTag(item) == modulePortChoice_) item->setChecked(true);
}

void MainWindow::COM11Click(QAction* item) {
    auto* submenu = qobject_cast<QMenu*>(item ? item->parent() : nullptr);
    if (!submenu || !PortItems(submenu).contains(item)) return;
    // The toolkit toggles a checkable item before this runs; a click on the
    // checked item leaves it checked.
    CheckOnlyItem(submenu, item);
    if (submenu == COMselect) ConnectToPort(item);
    if (submenu == menuExtTulm_port) modulePortChoice_ = PortItemTag(item);
}

void MainWindow::ConnectToPort(QAction* item) {
    orvel::TDev* dev = context_.Dev();
    if (!dev) return;
    dev->comPort = PortItemTag(item);
    connectStarted_ = true;
    connectionWatch_.Started(dev->comPort);
    context_.SetTask(ORVEL_TASK_CONNECT);
    if (dev->linkState == ORVEL_LINK_NONE)
        Label_CurentState->setText(connectionWatch_.NoLinkText());
}

std::vector<ComPortInfo> MainWindow::CurrentPorts() const {
    // The simulated bench is attached inside the library, which lists it.
    return ListComPorts(context_.link);
}

// ---- vent and input ------------------------------------------------------------

void MainWindow::pn_VENT_MouseDown(ws::ButtonPanel* sender) {
    orvel::TDev* dev = context_.Dev();
    if (!dev || !sender || dev->connected == 0) return;
    if (sender == pn_Mode_8_VENT_ON) {
        if (ws::AskYesNo("Выполнить сброс давления?", true) != 1) return;
        if (context_.isBrask) dev->controllerMode = ORVEL_CONTROLLER_VENT;
    }
    if (sender == pn_Mode_8_VENT_OFF && context_.isBrask)
        dev->controllerMode = ORVEL_CONTROLLER_MEASURE;
    // The Brask measurement cycle sends a changed controller mode by itself.
    if (!context_.isOrvel) return;

    if (sender == pn_Mode_8_INPUT_OFF) {
        dev->inputValve = 0;
    } else if (sender == pn_Mode_8_INPUT_ON) {
        dev->inputValve = 1;
        dev->ventValve = 0;
    } else if (sender == pn_Mode_8_VENT_OFF) {
        dev->ventValve = 0;
    } else if (sender == pn_Mode_8_VENT_ON) {
        dev->ventValve = 1;
        dev->inputValve = 0;
    }
    // A flipped controller mode is the control step's cue to send the
    // valve states.
    dev->controllerMode = dev->controllerMode != ORVEL_CONTROLLER_MEASURE
                              ? ORVEL_CONTROLLER_MEASURE
                              : ORVEL_CONTROLLER_REGULATE;
    context_.SetTask(ORVEL_TASK_CONTROL);
}

// ---- external reference module --------------------------------------------------

void MainWindow::menuExtTulmClick() {
    const orvel::TDev* dev = context_.Dev();
    const bool present = dev && dev->connected != 0;
    if (present || menuExtTulm_isOn->isChecked()) {
        bool anyChecked = false;
        for (QAction* item : PortItems(menuExtTulm_port)) anyChecked |= item->isChecked();
        menuExtTulm_isOn->setEnabled(anyChecked);
    } else {
        menuExtTulm_isOn->setEnabled(false);
    }
}

void MainWindow::menuExtTulm_isOnClick() {
    orvel::TDev* dev = context_.Dev();
    if (!dev) return;
    // The toolkit has already toggled the check mark.
    const bool on = menuExtTulm_isOn->isChecked();
    menuExtTulm_isOn->setText(on ? "ОТКЛЮЧИТЬ" : "ПОДКЛЮЧИТЬ");
    if (on) {
        for (QAction* item : PortItems(menuExtTulm_port))
            if (item->isChecked()) dev->extComPort = PortItemTag(item);
    }
    dev->pressureSource = on ? ORVEL_SOURCE_EXTERNAL_MODULE : ORVEL_SOURCE_AUTOMATIC;
    if (on)
        moduleWatch_.SwitchedOn(dev->extComPort);
    else
        moduleWatch_.SwitchedOff();
    menuBar_->update();
    if (!on) {
        // Identified anew when it is switched on again.
        dev->extIdentified = 0;
        measurementView->SetupGauges();
    }
}

// ---- project files ------------------------------------------------------------

QString MainWindow::ProjectDialogFolder() const {
    // Beside the current project; with none, the operator's projects folder.
    if (!context_.projectFileName.isEmpty())
        return QFileInfo(context_.projectFileName).absolutePath();
    ws::EnsureFolder(ws::ProjectsFolder());
    return ws::ProjectsFolder();
}

QString MainWindow::ChooseProjectFile(bool save, const QString& title) {
    const QString folder = ProjectDialogFolder();
    if (chooseProjectFile) return chooseProjectFile(save, title, folder);
    QFileDialog dialog(this, title, folder, "Файлы проектов (*.aip)");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The name the dialog hands back is the one written: a suffix added
    // afterwards would leave the chosen name behind as an empty file where a
    // dialog creates it.
    dialog.setDefaultSuffix("aip");
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (ws::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void MainWindow::N_OpenProject_Click() {
    const QString file = ChooseProjectFile(false, "Открыть проект");
    if (file.isEmpty() || !setupView) return;
    // Something that is not a project would reset the whole set-up to its
    // defaults: refuse it and keep what is open.
    if (!IsReadableProject(file)) {
        ws::ShowMessageText("Файл " + file +
                            " не удаётся прочитать как проект. Открытый проект не изменён.");
        return;
    }
    context_.projectFileName = file;
    setupView->LoadSaveProject(false);
    setupView->RangeFromChannels();
}

void MainWindow::N_SaveProject_Click() {
    SaveProject();
}

bool MainWindow::SaveProject() {
    if (!setupView) return false;
    // No project open yet: ask where, rather than write into whatever the
    // current directory is.
    if (context_.projectFileName.isEmpty()) return SaveProjectAs();
    if (setupView->LoadSaveProject(true) == 0) return true;
    ws::ShowMessageText("Проект " + context_.projectFileName + " не сохранён.");
    return false;
}

void MainWindow::N_SaveProject_As_Click() {
    SaveProjectAs();
}

bool MainWindow::SaveProjectAs() {
    QString file = ChooseProjectFile(true, "Сохранить проект как");
    if (file.isEmpty()) return false;
    if (QFileInfo(file).suffix().isEmpty()) file += ".aip";
    // The new name holds only once the file is written: otherwise the
    // settings at close would name a file that does not exist and the next
    // start would fall back to the default project.
    const QString previous = context_.projectFileName;
    context_.projectFileName = file;
    if (SaveProject()) return true;
    context_.projectFileName = previous;
    return false;
}

void MainWindow::OpenProgramSubfolder(const QString& name) {
    // Shipped with the program; the current directory is wherever the
    // desktop happened to start it.
    const QString folder = QDir(context_.programFolder).filePath(name);
    if (!QFileInfo(folder).isDir()) {
        // Linux carries the FTDI driver itself; nothing is shipped for it.
        ws::ShowMessageText(name == "Driver"
                                ? QString("Драйвер FTDI входит в состав системы (модуль "
                                          "ftdi_sio), устанавливать его не нужно.")
                                : "Папка " + folder + " не найдена.");
        return;
    }
    if (openFolder)
        openFolder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace arm
