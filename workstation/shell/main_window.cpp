#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <exception>

#include "archive/due_list.h"
#include "guarded_application.h"
#include "host/host_message.h"
#include "host/port_open_error.h"
#include "look.h"
#include "past_run_protocol.h"
#include "program_settings.h"
#include "project_file.h"
#include "spreadsheet_helper.h"
#include "status_texts.h"
#include "support/dialogs.h"
#include "support/ini_file.h"
#include "support/model_catalog.h"
#include "support/number_format.h"
#include "support/program_info.h"
#include "support/record_qstring.h"
#include "support/user_folders.h"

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
        form->OnHostMessage(wParam, lParam);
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
    context_.dataFolder =
        options_.dataFolder.isEmpty() ? options_.programFolder : options_.dataFolder;
    context_.helperFolder =
        options_.helperFolder.isEmpty() ? options_.programFolder : options_.helperFolder;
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
    portMenus->FillCalibratorPorts();
    const QString portsDir = options_.portsDir.isEmpty() ? DefaultPortsDir() : options_.portsDir;
    deviceWatcher_ = new DeviceWatcher({portsDir, options_.devDir}, this);
    connect(deviceWatcher_, &DeviceWatcher::devicesChanged, portMenus, &PortMenus::PortsChanged);

    terminationSignals_ = new TerminationSignals(this);
    connect(terminationSignals_, &TerminationSignals::closeRequested, this, [this] { close(); });

    ventTimeout_.setSingleShot(true);
    ventTimeout_.setInterval(kVentAtExitTimeoutMs);
    connect(&ventTimeout_, &QTimer::timeout, this, [this] { VentBeforeExitDone(false); });

    startUpTimer_.setSingleShot(true);
    startUpTimer_.setInterval(1);
    connect(&startUpTimer_, &QTimer::timeout, this, &MainWindow::FinishStartUp);
    startUpTimer_.start();

    measurementView->ShowRegulationPanel();
    familyCaption_ = arm::FamilyCaption(context_, ws::GetProgramVersion());
    HandleLibraryEvent(ORVEL_MSG_CHANGE, 0, 0);
    SelectMode(Mode::Measurement);
    portMenus->moduleMenu->menuAction()->setVisible(context_.isBrask);
}

MainWindow::~MainWindow() {
    ShutDownLink();
}

// ---- window ----------------------------------------------------------------

void MainWindow::BuildWindow() {
    setGeometry(KeepOnScreen(kDesignGeometry, AvailableScreenArea()));
    // Small enough for a 1024 x 768 screen; the views are laid out to fit it.
    setMinimumSize(1000, 700);
    alertMenuBar = new AlertMenuBar(this);
    alertMenuBar->setObjectName("MainMenu");
    setMenuBar(alertMenuBar);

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
    AddModePanel(column, Mode::Measurement, "pn_Mode_1_Reg", "Измерение давления");
    AddModePanel(column, Mode::Hart, "pn_Mode_2_HART", "HART");
    AddModePanel(column, Mode::Setup, "pn_Mode_3_PovParam", "Параметры поверки");
    AddModePanel(column, Mode::Run, "pn_Mode_4_Pov", "Измерения и поверка ДД");
    AddModePanel(column, Mode::Graph, "pn_Mode_6_Graph", "График");
    AddModePanel(column, Mode::Settings, "pn_Mode_7_Settings", "Настройки");
    AddModePanel(column, Mode::History, "pn_Mode_9_History", "Архив");
    column->addStretch(1);
    // The vent and input buttons at the foot of the column.
    valvePanel = new ValvePanel(context_, column, modes);
    middle->addWidget(modes);
    outer->addLayout(middle, 1);

    auto* status = new QFrame(central);
    status->setObjectName("Panel_Status");
    SetWindowColors(status, look::Dark(), Qt::white);
    auto* line = new QHBoxLayout(status);
    line->setContentsMargins(8, 4, 8, 4);
    linkStateLabel = new QLabel("Нет связи", status);
    linkStateLabel->setObjectName("Label_CurentState");
    pressureLabel = new QLabel("P=", status);
    pressureLabel->setObjectName("lbStatusPressure");
    line->addWidget(linkStateLabel);
    line->addStretch(1);
    line->addWidget(pressureLabel);
    outer->addWidget(status);

    setCentralWidget(central);
    SetWindowColors(this, look::Dark(), Qt::white);
    // The menu bar keeps the system's look: dark text on the dark window
    // colour could not be read.
    QPalette bar = alertMenuBar->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        bar.setColor(role, QColor(240, 240, 240));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
        bar.setColor(role, Qt::black);
    alertMenuBar->setPalette(bar);
    alertMenuBar->setAutoFillBackground(true);
}

void MainWindow::AddModePanel(QLayout* column, Mode mode, const char* name, const char* caption) {
    auto* panel = new ws::ButtonPanel(QString::fromUtf8(caption), column->parentWidget());
    panel->setObjectName(name);
    panel->setFixedHeight(64);
    QFont f = panel->captionLabel()->font();
    f.setPointSize(11);
    f.setBold(true);
    panel->captionLabel()->setFont(f);
    HighlightModePanel(panel, false);
    connect(panel, &ws::ButtonPanel::pressed, this, [this, mode] { SelectMode(mode); });
    column->addWidget(panel);
    modePanels_[ModeSlot(mode)] = panel;
}

void MainWindow::BuildMenus() {
    auto* file = new QMenu(" Файл  ", this);
    file->setObjectName("N_File");
    projectCommands = new ProjectCommands(context_, setupView, this, file);
    file->addAction("Драйвер FTDI", this, [this] { OpenProgramSubfolder("Driver"); })
        ->setObjectName("N_FTDI");
    file->addAction("Шаблоны протоколов", this, [this] { OpenProgramSubfolder("template_xml"); })
        ->setObjectName("N_TeplateFolder");
    exitAction = file->addAction("Выход", this, &QWidget::close);
    exitAction->setObjectName("N_Exit");
    alertMenuBar->addMenu(file);

    portMenus = new PortMenus(context_, this, alertMenuBar);
    connect(portMenus, &PortMenus::connectRequested, this, &MainWindow::ConnectToPort);
    connect(portMenus, &PortMenus::moduleSwitched, this, &MainWindow::ModuleSwitched);
}

template <typename View>
View* MainWindow::AddView(Mode mode, View* view) {
    views_.push_back({mode, view});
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
    measurementView = AddView(Mode::Measurement, new MeasurementView(view, area));
    hartView = AddView(Mode::Hart, new HartView(view, area));
    setupView = AddView(Mode::Setup, new SetupView(view, area));
    runView = AddView(Mode::Run, new RunView(view, area));
    graphView = AddView(Mode::Graph, new GraphView(view, area));
    if (context_.isOrvel)
        orvelSettingsView = AddView(Mode::Settings, new OrvelSettingsView(view, links, area));
    else
        braskSettingsView = AddView(Mode::Settings, new BraskSettingsView(view, links, area));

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
    // Who signs the runs, when the calibrator itself is due and the
    // transmitters' default interval ([Lab]); every run keeps the first two.
    if (QFileInfo::exists(settingsPath)) {
        context_.lab.operatorName = settings.ReadString("Lab", "Operator", "").trimmed();
        const QString due = settings.ReadString("Lab", "CalibratorDue", "").trimmed();
        context_.lab.calibratorDue = QDate::fromString(due, Qt::ISODate);
        if (!context_.lab.calibratorDue.isValid())
            context_.lab.calibratorDue = QDate::fromString(due, "dd.MM.yyyy");
        bool ok = false;
        const int months = settings.ReadString("Lab", "IntervalMonths", "").toInt(&ok);
        if (ok && months > 0) context_.lab.defaultIntervalMonths = months;
    }
    // A calibrator past its own due date makes no traceable result: said
    // at every start, without holding the bench.
    const QString overdue =
        archive::CalibratorDueWarning(context_.lab.calibratorDue, QDate::currentDate());
    if (!overdue.isEmpty()) {
        auto* box =
            new QMessageBox(QMessageBox::Warning, "Калибратор", overdue, QMessageBox::Ok, this);
        box->setObjectName("msg_CalibratorDue");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
    archive_ = std::make_unique<archive::ArchiveSession>(
        context_, location, archive::DefaultQueueFile(), [this](const QString& message) {
            // Not modal: the run and the bench go on while it is read.
            auto* box = new QMessageBox(QMessageBox::Warning, "Архив результатов", message,
                                        QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
        });
    historyView = AddView(Mode::History, new HistoryView(view, location, area));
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
        new PastRunProtocol(context_, report::FindCalcHelper(context_.helperFolder), historyView);
    protocol->Writer().showError = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(this, caption, text);
    };
    historyView->makeProtocol = [protocol](const archive::StoredRun& run) {
        return protocol->Write(run);
    };
    connect(protocol, &PastRunProtocol::finished, this,
            [this, protocol](const QString&, const QString& path, const QString& message) {
                if (!path.isEmpty() && archive_) archive_->RecordProtocol(protocol->Written());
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

void MainWindow::FinishStartUp() {
    startUpTimer_.stop();
    const QString settingsPath = ProgramSettingsPath(context_.programFolder);
    {
        ws::IniFile ini(settingsPath);
        setGeometry(KeepOnScreen(ReadWindowGeometry(ini, geometry()), AvailableScreenArea()));
        context_.projectFileName = ReadProjectFileName(ini, context_.programFolder);
        portMenus->RestoreChecks(ini);
    }
    // The workstation reconnects to the port it used last time.
    portMenus->ConnectToCheckedPorts();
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
    portMenus->EnsureOnePortChecked();
    context_.projectChanged = false;

    // On the simulated bench there is nothing to choose: unless the settings
    // named a port, the workstation connects to the bench at once, and the
    // bench's module port is offered in its menu (switching the reference
    // over stays the operator's choice).
    portMenus->OfferModulePort(simulator_.modulePort);
    if (simulator_.calibratorPort != 0 && !connectStarted_)
        portMenus->ChooseCalibratorPort(simulator_.calibratorPort);
    // Otherwise the start-up does what the ticked item says: with
    // "Все доступные" ticked it searches every port.
    if (!connectStarted_) portMenus->ConnectToCheckedPorts();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!SettlePressureAtExit() || !SaveAndShutDown()) {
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

bool MainWindow::SaveAndShutDown() {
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
        if (answer == QMessageBox::Yes && !projectCommands->Save()) return false;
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
    host::UnloadLinkLibrary(context_.link);
    RetainBenchUntilExit(std::move(simulator_.bench));
}

void MainWindow::WriteSettings() {
    const QString path = ProgramSettingsPath(context_.programFolder);
    if (!PrepareSettingsFile(path, context_.programFolder)) return;
    ws::IniFile ini(path);
    WriteWindowGeometry(ini, geometry());
    WriteProjectFileName(ini, context_.projectFileName);
    if (portMenus) portMenus->SaveChecks(ini);
    ini.UpdateFile();
}

// ---- library notifications ---------------------------------------------------

void MainWindow::OnHostMessage(uintptr_t wParam, intptr_t lParam) {
    const host::HostMessage m = host::DecodeHostMessage(wParam, lParam);
    HandleLibraryEvent(m.kind, m.detail, m.value);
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
                             context_.dataFolder);
}

void MainWindow::HandleLibraryEvent(int kind, int detail, intptr_t value) {
    orvel::TDev* dev = context_.Dev();
    if (!dev) return;
    if (kind == ORVEL_MSG_SETTINGS_READ) LoadCatalogRecords();

    for (const ModeView& entry : views_) entry.view->OnLibraryEvent(kind, detail, value);
    if (!context_.Bound()) return;

    if (ventingBeforeExit_) {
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
        for (const ComPortInfo& port : ListComPorts(context_.link))
            if (port.number == connectionWatch_.Port())
                state = port.free ? ConnectionWatch::PortState::Present
                                  : ConnectionWatch::PortState::Busy;
        // A port the operator may not open looks held to the probe too; the
        // library's own refusal says which it is.
        const int openError = host::PortOpenError(context_.link, connectionWatch_.Port());
        if (openError == EACCES || openError == EPERM) state = ConnectionWatch::PortState::Denied;
        connectionWatch_.SetPortState(state);
    }
    switch (dev->linkState) {
        case ORVEL_LINK_NONE:
            linkStateLabel->setText(connectionWatch_.NoLinkText());
            valvePanel->HideAll();
            pressureLabel->setText("P= ");
            context_.modelInfo.reset();
            setWindowTitle(MakeCaption(context_, familyCaption_));
            break;
        case ORVEL_LINK_CONNECTING:
            linkStateLabel->setText("подключение...");
            valvePanel->HideAll();
            break;
        case ORVEL_LINK_ESTABLISHED:
            linkStateLabel->setText("есть связь");
            break;
        default:
            break;
    }

    const bool present = dev->connected != 0;
    if (kind == ORVEL_MSG_CONNECTED) {
        if (present) valvePanel->Reconnected();
        if (context_.isBrask) portMenus->FillModulePorts();
    }
    valvePanel->FollowValves();

    if (kind == ORVEL_MSG_PRESSURE) {
        pressureLabel->setText(StatusPressureText(context_));
        if (dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE && moduleWatch_.On()) {
            moduleWatch_.Measured(dev->extIdentified != 0 && !std::isnan(dev->referencePressure));
            const QString problem = moduleWatch_.Problem();
            if (!problem.isEmpty()) pressureLabel->setText(problem);
        }
        if (dev->moduleFitted == 0 && !channelModesHidden_) {
            // Without the measuring-channel module there is nothing to do in
            // the HART and verification modes; they stay hidden for the run.
            channelModesHidden_ = true;
            for (Mode mode : {Mode::Hart, Mode::Setup, Mode::Run}) ModePanel(mode)->hide();
            if (graphView) graphView->HideChannelSeries();
        }
    }

    valvePanel->FollowPressureSource();
    alertMenuBar->update();
}

// ---- modes ---------------------------------------------------------------------

void MainWindow::HighlightModePanel(ws::ButtonPanel* panel, bool selected) {
    if (!panel) return;
    panel->setColors(selected ? look::Light() : look::Dark(), selected ? Qt::black : Qt::white);
}

void MainWindow::SelectMode(Mode mode) {
    for (Mode each : kModes) HighlightModePanel(ModePanel(each), each == mode);
    for (const ModeView& entry : views_) entry.view->ShowView(entry.mode == mode);
}

void MainWindow::SensorChoiceChanged(int) {
    runView->ApplyHandReferenceChoice();
}

// ---- ports and the external module ------------------------------------------------

void MainWindow::ConnectToPort(int port) {
    orvel::TDev* dev = context_.Dev();
    if (!dev) return;
    dev->comPort = port;
    connectStarted_ = true;
    connectionWatch_.Started(dev->comPort);
    context_.SetTask(ORVEL_TASK_CONNECT);
    if (dev->linkState == ORVEL_LINK_NONE) linkStateLabel->setText(connectionWatch_.NoLinkText());
}

void MainWindow::ModuleSwitched(bool on) {
    if (on)
        moduleWatch_.SwitchedOn(context_.Dev()->extComPort);
    else
        moduleWatch_.SwitchedOff();
    alertMenuBar->update();
    if (!on) measurementView->SetupGauges();
}

// ---- program folders ----------------------------------------------------------------

void MainWindow::OpenProgramSubfolder(const QString& name) {
    // Shipped with the program; the current directory is wherever the
    // desktop happened to start it.
    const QString folder = QDir(context_.dataFolder).filePath(name);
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
