/*
 * Lets the operator start, watch and end a verification or relay check, edit its result rows and
 * have a protocol written from them. The widgets and the library meet in the device record dev_:
 * StartStop prepares it and starts a task, and OnLibraryEvent redraws the view from it on library
 * messages and notices when the run is complete. EndRun then freezes the record into lastRun_, and
 * later row changes become revisions of that snapshot. WriteProtocol hands a copy of the data to
 * the writer, whose finished signal leads to ReportFinished. The flag running_ and the writer's
 * busy state decide together which buttons work.
 */
#include "run_view.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "archive/archive_chain.h"
#include "archive/run_snapshot.h"
#include "look.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "pressure_units.h"
#include "protocol_writer.h"
#include "run_protocol.h"
#include "run_rules.h"
#include "setpoint_bar.h"
#include "spreadsheet_helper.h"
#include "support/button_panel.h"
#include "support/dialogs.h"
#include "support/ini_file.h"
#include "support/number_format.h"
#include "support/number_keys.h"
#include "support/protocol_dialog.h"
#include "support/record_qstring.h"
#include "support/user_folders.h"

namespace arm {

namespace {

// Colours of the operator's documentation (given there as BGR numbers).
// Red and the hold green are deepened so that their texts read at 4.5:1 on
// the white, yellow and light blue they stand on (the documented 255 and
// 0x9F00 reach 2.5:1 to 4:1).
const QColor kRed(176, 0, 0);         // 255, deepened
const QColor kGreen(0, 128, 0);       // 0x8000
const QColor kLime(0, 255, 0);        // 65280
const QColor kYellow(255, 255, 0);    // 0xFFFF
const QColor kHoldGreen(0, 120, 0);   // 0x9F00, deepened
const QColor kNotHeldRed(206, 0, 0);  // 206
const QColor kPanel(255, 255, 255);   // value panels
// Row number and reference, then three columns (electrical value, pressure, error) for four
// channels: 2 + 3 * 4 = 14. SyncRowList and ColourRowErrors compute their column numbers from this
// layout.
constexpr int kRowListColumns = 14;

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

ws::ButtonPanel* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new ws::ButtonPanel(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel* MakeValuePanel(const QString& name, QWidget* parent) {
    auto* label = MakeLabel(name, QString(), parent);
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(26);
    QFont f = label->font();
    f.setPointSize(11);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Window and WindowText colour a label, Base and Text a line edit. Setting both pairs lets the
// hand-entry box inside a pressure panel, which inherits the panel's palette, follow the panel's
// colours.
void SetColors(QWidget* w, const QColor& background, const QColor& text) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    w->setPalette(p);
}

void SetTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

// The run view's own choices (the PDF beside the protocol).
QString RunSettingsFile() {
    return QDir(ws::UserConfigFolder()).filePath("arm_run.ini");
}

// A value on this view: display decimals, " " beyond +-1e27 or NaN.
QString Value(float value, int decimals) {
    return ws::FormatValue(value, decimals);
}

}  // namespace

RunView::RunView(const ViewContext& context, QWidget* parent)
    : ViewBase(context, "Frame_Mode_4_Pov1", parent) {
    writer_ = new report::ProtocolWriter(report::FindCalcHelper(session_.helperFolder), this);
    // The member showError is looked up when an error arrives, not captured here, so a handler
    // assigned later, such as the default one at the end of this constructor, is the one that gets
    // called.
    writer_->showError = [this](const QString& caption, const QString& text) {
        if (showError) showError(caption, text);
    };
    connect(writer_, &report::ProtocolWriter::finished, this,
            [this](const report::HelperResult& result) { ReportFinished(result); });
    auto* layout = new QVBoxLayout(this);

    // Reference, setpoint and the bar between them.
    auto* top = new QGridLayout;
    referenceCaption = MakeLabel("Label_Tdev", "Эталон", this);
    referenceValue = MakeValuePanel("lab_Etl", this);
    SetColors(referenceValue, QColor(0, 0, 0), kYellow);
    QFont big = referenceValue->font();
    big.setPointSize(22);
    referenceValue->setFont(big);
    referenceValue->setMinimumHeight(44);
    setpointCaption = MakeLabel("lbUstCaption", "Уставка", this);
    setpointValue = MakeValuePanel("lab_setPointValue", this);
    SetColors(setpointValue, kPanel, Qt::black);
    setpointBar = new SetpointBar(dev_, this);
    top->addWidget(referenceCaption, 0, 0);
    top->addWidget(referenceValue, 1, 0);
    top->addWidget(setpointCaption, 0, 1);
    top->addWidget(setpointValue, 1, 1);
    top->addWidget(setpointBar, 2, 0, 1, 2);
    top->setColumnStretch(0, 2);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    auto* handRow = new QHBoxLayout;
    handReferenceCheck = new QCheckBox("Ручной ввод эталонного давления", this);
    handReferenceCheck->setObjectName("cbHandInput");
    handReferenceEdit = new QLineEdit("0", this);
    handReferenceEdit->setObjectName("ed_EtlHand");
    handReferenceEdit->setMaxLength(12);
    handReferenceEdit->setVisible(false);
    instruction = MakeLabel("lbInfo", QString(), this);
    instruction->setVisible(false);
    handRow->addWidget(handReferenceCheck);
    handRow->addWidget(handReferenceEdit);
    handRow->addWidget(instruction, 1);
    layout->addLayout(handRow);
    connect(handReferenceCheck, &QCheckBox::clicked, this, [this] { ApplyHandReferenceChoice(); });
    // A run hides the hand-reference box (unless ticked) or the setpoint
    // bar (when it is): their places stay, so the rows below do not jump
    // when a run starts.
    for (QWidget* w :
         {static_cast<QWidget*>(handReferenceCheck), static_cast<QWidget*>(setpointBar)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    // The characters are filtered one by one, so pasted text is cleaned as well as typed text.
    // setText does not send textEdited, so the handler does not call itself, and it is skipped for
    // unchanged text because it would move the cursor to the end.
    connect(handReferenceEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        QString filtered;
        for (QChar ch : text) {
            const QChar kept = ws::FilterNumberKey(ch);
            if (!kept.isNull()) filtered += kept;
        }
        if (filtered != text) handReferenceEdit->setText(filtered);
    });

    // Channels and relays share one place; the run mode chooses.
    channelTable = new QFrame(this);
    channelTable->setObjectName("Panel_Pov_Meas");
    BuildChannelTable(channelTable);
    relayTable = new QFrame(this);
    relayTable->setObjectName("Panel_Pov_Relay");
    BuildRelayTable(relayTable);
    relayTable->setVisible(false);
    layout->addWidget(channelTable);
    layout->addWidget(relayTable);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName("ProgressBar1");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    layout->addWidget(progressBar);

    auto* buttons = new QHBoxLayout;
    startButton = MakeButton("Panel_StartPov", "ПУСК", this);
    stopButton = MakeButton("Panel_StopPov", "СТОП", this);
    stopButton->setVisible(false);
    verificationButton = MakeButton("pm_mode_Check", "Поверка", this);
    relayCheckButton = MakeButton("pm_mode_Relay", "Проверка реле", this);
    addRowButton = MakeButton("Panel_AddToReport", "Добавить в протокол", this);
    addRowButton->setVisible(false);
    startHint = MakeLabel("lab_Hint", QString(), this);
    SetTextColor(startHint, kRed);
    for (auto* b : {startButton, stopButton, verificationButton, relayCheckButton, addRowButton}) {
        // One height for the row: "Добавить в протокол", shown when a run
        // starts, must not make it taller (and move the rows below).
        b->setMinimumWidth(120);
        b->setFixedHeight(32);
        buttons->addWidget(b);
    }
    // Overrides the 120 pixels from the loop above, because this caption is longer than the others
    // in the row.
    addRowButton->setMinimumWidth(170);
    buttons->addWidget(startHint, 1);
    layout->addLayout(buttons);
    connect(startButton, &ws::ButtonPanel::pressed, this, [this] { StartStop(true); });
    connect(stopButton, &ws::ButtonPanel::pressed, this, [this] { StartStop(false); });
    connect(verificationButton, &ws::ButtonPanel::pressed, this, [this] { SelectRunKind(false); });
    connect(relayCheckButton, &ws::ButtonPanel::pressed, this, [this] { SelectRunKind(true); });
    connect(addRowButton, &ws::ButtonPanel::pressed, this, [this] { AddHandReadingRow(); });

    rowList = new QTreeWidget(this);
    rowList->setObjectName("lvRes");
    rowList->setRootIsDecorated(false);
    rowList->setColumnCount(kRowListColumns);
    rowList->setHeaderLabels({"№", "Эталон", "I 1", "P 1", " % 1", "I 2", "P 2", "% 2", "I 3",
                              "P 3", "% 3", "I 4", "P 4", "% 4"});
    rowList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rowList->setSelectionMode(QAbstractItemView::SingleSelection);
    rowList->setMinimumHeight(150);
    layout->addWidget(rowList, 1);
    connect(rowList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateDeleteButtons(); });

    auto* rowButtons = new QHBoxLayout;
    deleteRowButton = MakeButton("pn_Del_1", "Удалить запись", this);
    deleteAllButton = MakeButton("pn_Del_All", "Удалить всё", this);
    protocolButton = MakeButton("pn_ToExcell", "в Excel", this);
    excelCheck = new QCheckBox("MS Excell", this);
    excelCheck->setObjectName("cbTypeMSExcell");
    excelCheck->setEnabled(false);  // no Excel on this system
    libreOfficeCheck = new QCheckBox("Libre Office", this);
    libreOfficeCheck->setObjectName("cbTypeLibreOffice");
    libreOfficeCheck->setChecked(true);
    pdfCheck = new QCheckBox("и PDF", this);
    pdfCheck->setObjectName("cbWritePdf");
    pdfCheck->setChecked(
        ws::IniFile(RunSettingsFile()).ReadInteger(objectName(), "cbWritePdf", 0) != 0);
    // clicked comes from the operator and not from setChecked, so restoring the stored choice does
    // not write the file again.
    connect(pdfCheck, &QCheckBox::clicked, this, [this](bool checked) {
        // Remembered at once: the choice outlives the session.
        ws::EnsureFolder(ws::UserConfigFolder());
        ws::IniFile ini(RunSettingsFile());
        ini.WriteInteger(objectName(), "cbWritePdf", checked ? 1 : 0);
        ini.UpdateFile();
    });
    protocolWait = MakeLabel("Label_wait", "Создание протокола ...", this);
    protocolWait->setVisible(false);
    for (auto* b : {deleteRowButton, deleteAllButton, protocolButton}) {
        b->setMinimumSize(130, 32);
        rowButtons->addWidget(b);
    }
    rowButtons->addWidget(excelCheck);
    rowButtons->addWidget(libreOfficeCheck);
    rowButtons->addWidget(pdfCheck);
    rowButtons->addWidget(protocolWait, 1);
    layout->addLayout(rowButtons);
    connect(deleteRowButton, &ws::ButtonPanel::pressed, this, [this] { DeleteSelectedRow(); });
    connect(deleteAllButton, &ws::ButtonPanel::pressed, this, [this] { DeleteAllRows(); });
    connect(protocolButton, &ws::ButtonPanel::pressed, this, [this] { WriteProtocol(); });

    protocolDialog = new ws::ProtocolDialog(this);
    showError = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(this, caption, text);
    };
    // Takes the run kind from the record, so the view opens in the mode already chosen there.
    // SelectRunKind needs both tables and both mode buttons, and UpdateDeleteButtons needs the row
    // list, so the two calls stand after everything is built.
    SelectRunKind(dev_.runMode == ORVEL_RUN_RELAY_CHECK);
    UpdateDeleteButtons();
}

RunView::~RunView() = default;

void RunView::BuildChannelTable(QWidget* parent) {
    auto* grid = new QGridLayout(parent);
    grid->setSpacing(3);
    signalCaption = MakeLabel("labSignalCaption", "Ток, мА", parent);
    const QStringList captions = {"Канал",       "ВКЛ",    "Ток, мА", "Давление",
                                  "Погрешность", "Реле 1", "Реле 2"};
    for (int col = 0; col < captions.size(); ++col) {
        // The third heading is kept as a member, because ShowSignalType rewrites it between
        // current, voltage and nothing; the other headings stay fixed.
        QLabel* caption = col == 2 ? signalCaption : MakeLabel(QString(), captions[col], parent);
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, 0, col);
    }
    for (int c = 0; c < 4; ++c) {
        const QString n = QString::number(c + 1);
        auto* channel = MakeLabel("lb_Ch_" + n, n, parent);
        channel->setAlignment(Qt::AlignCenter);
        grid->addWidget(channel, c + 1, 0);
        enabledPanels[c] = MakeValuePanel("pn_On_" + n, parent);
        signalPanels[c] = MakeValuePanel("pn_Imeas_" + n, parent);
        pressurePanels[c] = MakeValuePanel("pn_P_" + n, parent);
        errorPanels[c] = MakeValuePanel("pn_Err_" + n, parent);
        relay1Panels[c] = MakeValuePanel("pn_rel1_ch" + n, parent);
        relay2Panels[c] = MakeValuePanel("pn_rel2_ch" + n, parent);
        for (QLabel* p : {enabledPanels[c], signalPanels[c], pressurePanels[c], errorPanels[c],
                          relay1Panels[c], relay2Panels[c]}) {
            SetColors(p, kPanel, Qt::black);
        }
        // The countdown and the hand-entry box live inside the pressure panel.
        auto* inner = new QHBoxLayout(pressurePanels[c]);
        inner->setContentsMargins(2, 0, 2, 0);
        handReadingEdits[c] = new QLineEdit("0", pressurePanels[c]);
        handReadingEdits[c]->setObjectName("edHand_" + n);
        handReadingEdits[c]->setMaxLength(10);
        handReadingEdits[c]->setFrame(false);
        // Number characters only: a typed "1,5" is 1.5, letters go nowhere.
        ws::InstallNumberKeyFilter(handReadingEdits[c]);
        handReadingEdits[c]->setVisible(false);
        countdownLabels[c] = MakeLabel("labTimeRem" + n, QString(), pressurePanels[c]);
        QFont small = countdownLabels[c]->font();
        small.setPointSize(8);
        small.setBold(false);
        countdownLabels[c]->setFont(small);
        inner->addWidget(handReadingEdits[c]);
        inner->addStretch(1);
        inner->addWidget(countdownLabels[c], 0, Qt::AlignRight | Qt::AlignBottom);
        // The filter lets a click anywhere on the panel reach the small entry box inside it; see
        // eventFilter.
        pressurePanels[c]->installEventFilter(this);
        grid->addWidget(enabledPanels[c], c + 1, 1);
        grid->addWidget(signalPanels[c], c + 1, 2);
        grid->addWidget(pressurePanels[c], c + 1, 3);
        grid->addWidget(errorPanels[c], c + 1, 4);
        grid->addWidget(relay1Panels[c], c + 1, 5);
        grid->addWidget(relay2Panels[c], c + 1, 6);
    }
    // The pressure column gets twice the stretch of its neighbours, since it also holds the entry
    // box and the countdown.
    for (int col = 2; col <= 6; ++col) grid->setColumnStretch(col, col == 3 ? 2 : 1);
    grid->setColumnMinimumWidth(1, 50);
}

// Builds the table that replaces the channel table during a relay check. Its cells show dashes
// until UpdateRelayTable fills them on the first library message with a connected device. The
// pressure heading names kPa as a fixed unit, so that column is filled without conversion to the
// display unit.
void RunView::BuildRelayTable(QWidget* parent) {
    auto* grid = new QGridLayout(parent);
    grid->setSpacing(3);
    const QStringList captions = {"Канал", "Давление, кПа", "Реле 1", "Реле 2"};
    for (int col = 0; col < captions.size(); ++col) {
        auto* caption = MakeLabel(QString(), captions[col], parent);
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, 0, col);
    }
    for (int c = 0; c < 4; ++c) {
        const QString n = QString::number(c + 1);
        grid->addWidget(MakeLabel(QString(), n, parent), c + 1, 0);
        relayPressurePanels[c] = MakeValuePanel("pn_P_" + n + "_r", parent);
        relay1SwitchPanels[c] = MakeValuePanel("pn_rel1_" + n + "_r", parent);
        relay2SwitchPanels[c] = MakeValuePanel("pn_rel2_" + n + "_r", parent);
        for (QLabel* p : {relayPressurePanels[c], relay1SwitchPanels[c], relay2SwitchPanels[c]}) {
            SetColors(p, kPanel, Qt::black);
            p->setText("- - -");
        }
        grid->addWidget(relayPressurePanels[c], c + 1, 1);
        grid->addWidget(relay1SwitchPanels[c], c + 1, 2);
        grid->addWidget(relay2SwitchPanels[c], c + 1, 3);
    }
}

bool RunView::eventFilter(QObject* watched, QEvent* event) {
    // In dial-gauge mode a click on a pressure panel goes to its hand entry.
    if (event->type() == QEvent::MouseButtonPress && dev_.dialGaugeMode) {
        for (int c = 0; c < 4; ++c) {
            if (watched == pressurePanels[c] && handReadingEdits[c]->isVisible())
                handReadingEdits[c]->setFocus();
        }
    }
    // The click is passed on after the focus has moved, so the base class still sees the event.
    return ViewBase::eventFilter(watched, event);
}

bool RunView::reportPending() const {
    return writer_->busy();
}

void RunView::SetReportHelperProgram(const QString& program) {
    writer_->SetHelperProgram(program);
}

void RunView::InitView() {
    PrepareView();
}

// The tables, captions and rows are brought up to date on showing, because the record may have
// changed while another view was in front.
void RunView::ShowView(bool show) {
    ViewBase::ShowView(show);
    if (show) {
        PrepareView();
        SyncRowList();
    }
}

void RunView::PrepareView() {
    relayTable->setVisible(dev_.runMode == ORVEL_RUN_RELAY_CHECK);
    channelTable->setVisible(dev_.runMode != ORVEL_RUN_RELAY_CHECK);
    // One heading serves four channels, so the first enabled channel decides the signal type it
    // shows. With no channel enabled, -1 remains and the 4-20 mA type is used below.
    int type = -1;
    for (const auto& d : dev_.dut) {
        if (d.enabled) {
            type = d.signalType;
            break;
        }
    }
    ShowSignalType(type < 0 ? ORVEL_SIGNAL_4_20_MA : type);
    // Until the settings have been read the captions stay without a unit; OnLibraryEvent adds it
    // when the settings message arrives.
    if (dev_.settingsRead) ShowUnitCaptions();
    // What takes the place of the two spreadsheet programs here: the
    // helper and an office installation.
    const QString& helper = writer_->HelperProgram();
    const bool available =
        !helper.isEmpty() && report::ReportBackEndAvailable(QFileInfo(helper).path());
    // The box mirrors what is available instead of keeping a choice: with a helper and an office
    // installation it is ticked, without them it is cleared and greyed.
    libreOfficeCheck->setEnabled(available);
    libreOfficeCheck->setChecked(available);
    excelCheck->setChecked(false);
}

void RunView::ShowUnitCaptions() {
    const QString unit = DisplayUnitName(dev_.unitIndex);
    referenceCaption->setText("Эталон, " + unit);
    setpointCaption->setText("Уставка, " + unit);
}

// Sets the heading of the signal column and decides which channels get a hand-entry box. The range
// test relies on the current types having consecutive numbers from 4-20 mA to 5-0 mA. A dial gauge
// has no electrical signal, so its heading is empty.
void RunView::ShowSignalType(int type) {
    if (type >= ORVEL_SIGNAL_4_20_MA && type <= ORVEL_SIGNAL_5_0_MA)
        signalCaption->setText("Ток, мА");
    else if (type == ORVEL_SIGNAL_VOLTAGE)
        signalCaption->setText("U, В");
    else
        signalCaption->setText(QString());
    // A box needs an enabled channel and either the dial-gauge signal type or the record's
    // dial-gauge mode. UpdateDialGauge and AddHandReadingRow read these boxes.
    for (int c = 0; c < 4; ++c) {
        handReadingEdits[c]->setVisible(dev_.dut[c].enabled &&
                                        (type == ORVEL_SIGNAL_DIAL_GAUGE || dev_.dialGaugeMode));
    }
}

// The flag in the record matters beyond this view's widgets: while it is set, OnLibraryEvent
// writes the typed value into the record as the reference pressure.
void RunView::ApplyHandReferenceChoice() {
    dev_.handReference = handReferenceCheck->isChecked() ? 1 : 0;
    handReferenceEdit->setVisible(handReferenceCheck->isChecked());
}

// Chooses the kind of the next run without starting anything. The mode goes into the record, where
// StartStop, PrepareView and UpdateStartPermission read it, and the chosen button turns green. Any
// mode other than a relay check becomes a verification.
void RunView::SelectRunKind(bool relayMode) {
    dev_.runMode = relayMode ? ORVEL_RUN_RELAY_CHECK : ORVEL_RUN_VERIFICATION;
    relayTable->setVisible(relayMode);
    channelTable->setVisible(!relayMode);
    relayCheckButton->setColors(relayMode ? kGreen : look::Dark(), Qt::white);
    verificationButton->setColors(relayMode ? look::Dark() : kGreen, Qt::white);
}

void RunView::SetSetupEnabled(bool enabled) {
    if (session_.setup.setSetupEnabled) session_.setup.setSetupEnabled(enabled);
}

// Starts or stops a run. Stopping needs no guard: it puts the library back to measuring, and
// EndRun records a run only if one was on. A start is ignored during a run, and also while the
// writer is busy, because the result rows are cleared on the way.
void RunView::StartStop(bool start) {
    if (!start) {
        StopLibraryRun();
        EndRun(true);
        return;
    }
    if (running_ || writer_->busy()) return;
    // The choice of reference is locked for the length of the run. The early return below and
    // EndRun both undo these steps, so a widget hidden or disabled here must be restored in both
    // places.
    handReferenceCheck->setEnabled(false);
    handReferenceCheck->setVisible(handReferenceCheck->isChecked());
    setpointBar->setVisible(!handReferenceCheck->isVisible());
    SetSetupEnabled(false);
    // The setup side copies its points into the record and returns their number; without such a
    // callback the count already in the record is used.
    const int points =
        session_.setup.copyPointsToDevice ? session_.setup.copyPointsToDevice() : dev_.pointCount;
    dev_.pointCount = points;
    if (points <= 0) {
        ws::ShowMessageText("Нет точек поверки!");
        SetSetupEnabled(true);
        handReferenceCheck->setEnabled(true);
        handReferenceCheck->setVisible(true);
        setpointBar->setVisible(true);
        return;
    }
    // The list, the point index and the result rows are emptied before the task starts, so rows of
    // the previous run cannot mix with the new ones. The snapshot in lastRun_ is untouched and
    // stays valid until the next run ends.
    rowList->clear();
    dev_.pointIndex = 0;
    std::fill(std::begin(dev_.results), std::end(dev_.results), orvel::ResultRow{});
    // A relay check counts three steps for a selected relay: 3 with one relay, 6 with both. A
    // verification counts its points, so five points give a maximum of 5.
    progressMax_ = dev_.runMode == ORVEL_RUN_RELAY_CHECK
                       ? 3 * ((dev_.relay1Selected ? 1 : 0) + (dev_.relay2Selected ? 1 : 0))
                       : points;
    // The lower bound of 1 matters because a QProgressBar with the range 0 to 0 shows a moving
    // busy bar instead of an empty one.
    progressBar->setRange(0, std::max(progressMax_, 1));
    progressBar->setValue(0);
    const bool hand = handReferenceCheck->isChecked();
    dev_.handReference = hand ? 1 : 0;
    handReferenceEdit->setVisible(hand);
    instruction->setVisible(dev_.family == ORVEL_FAMILY_ORVEL && !hand);
    // With a hand-entered reference no library task is started. The run then exists in this view
    // alone, and its rows come from the add button.
    if (!hand) StartTask(ORVEL_TASK_VERIFY);
    running_ = true;
    // Rows are added by hand when either the reference or the device's reading is typed by the
    // operator.
    addRowButton->setVisible(hand || dev_.dialGaugeMode);
    RefreshButtons();
}

void RunView::StopLibraryRun() {
    // Back to measuring: a Brask would otherwise go on regulating to the
    // run's last target.
    dev_.controllerMode = ORVEL_CONTROLLER_MEASURE;
    // The controller mode is written before the task starts, because the measuring pass is what
    // carries it to the calibrator.
    StartTask(ORVEL_TASK_MEASURE);
}

// Returns the view to its idle state and, if a run was on, stores its result. The widgets are
// reset in either case, so a stop without a run is harmless. `stopped` is true for the operator's
// stop and false when the library reported completion; it goes into the snapshot.
void RunView::EndRun(bool stopped) {
    // Kept before the flag is cleared: RefreshButtons must already see the run as over, while the
    // test further down still needs to know whether there was one.
    const bool wasRunning = running_;
    running_ = false;
    for (QLabel* l : countdownLabels) l->clear();
    addRowButton->setVisible(false);
    handReferenceCheck->setEnabled(true);
    handReferenceCheck->setVisible(true);
    setpointBar->setVisible(true);
    SetSetupEnabled(true);
    RefreshButtons();
    if (!wasRunning) return;
    archive::SnapshotContext context;
    context.stopped = stopped;
    if (session_.setup.documentPairs) context.documentFields = session_.setup.documentPairs();
    context.methodDocument = session_.setup.methodDocument;
    context.trace.operatorName = session_.lab.operatorName;
    context.trace.calibratorDue = session_.lab.calibratorDue;
    if (session_.setup.templatePath) context.trace.templatePath = session_.setup.templatePath();
    // From here on the run is a copy, independent of the record that the library keeps changing.
    // Revisions made so far belong to the previous run, so they are dropped before listeners are
    // told of the new one.
    lastRun_ = archive::SnapshotRun(dev_, context);
    revisions_.clear();
    if (session_.events.runEnded) session_.events.runEnded(*lastRun_);
}

// START, STOP, the mode buttons, the delete buttons and the protocol button
// follow the run and a protocol being written.
void RunView::RefreshButtons() {
    startButton->setVisible(!running_);
    stopButton->setVisible(running_);
    verificationButton->setEnabled(!running_);
    relayCheckButton->setEnabled(!running_);
    protocolButton->setEnabled(!writer_->busy());
    protocolWait->setVisible(writer_->busy());
    UpdateStartPermission();
    UpdateDeleteButtons();
}

// Decides whether START may be pressed and says why not. It is called on library messages too, so
// changes in the setup show up without an explicit notice. The missing-channel hint is set last
// and replaces the parameter hint when both apply. A relay check also needs at least one selected
// relay.
void RunView::UpdateStartPermission() {
    startHint->clear();
    bool allowed = session_.setup.parametersValid ? session_.setup.parametersValid() : true;
    if (!allowed) startHint->setText("* Проверьте параметры поверки!");
    if (dev_.runMode == ORVEL_RUN_RELAY_CHECK && !dev_.relay1Selected && !dev_.relay2Selected)
        allowed = false;
    bool anyChannel = false;
    for (const auto& d : dev_.dut) anyChannel = anyChannel || d.enabled;
    if (!anyChannel) {
        allowed = false;
        startHint->setText("* Канал не выбран");
    }
    // No new run while a protocol is being written from the rows.
    startButton->setEnabled(allowed && !writer_->busy());
}

// Deleting is blocked while a protocol is being written, and the single-row button also needs
// exactly one selected row. DeleteSelectedRow and DeleteAllRows test the writer again themselves.
void RunView::UpdateDeleteButtons() {
    const bool one = rowList->selectedItems().size() == 1 && !writer_->busy();
    const bool any = rowList->topLevelItemCount() > 0 && !writer_->busy();
    // Disabled, their captions turn silver (the button panel's look).
    deleteRowButton->setEnabled(one);
    deleteAllButton->setEnabled(any);
}

// Redraws the view from the record after a library message. Without a connection it stops after
// the bar, the instruction and the start permission, so the other fields keep their last values.
// The rest runs in a fixed order: rows first, then the completion test, then the fields that
// depend on whether the run is still on.
void RunView::OnLibraryEvent(int kind, int detail, intptr_t value) {
    ViewBase::OnLibraryEvent(kind, detail, value);
    setpointBar->update();
    UpdateInstruction();
    UpdateStartPermission();
    const bool connected = dev_.connected != 0;
    if (!connected) return;

    UpdateRelayTable();
    SyncRowList();
    UpdateDeleteButtons();
    for (int c = 0; c < 4; ++c) enabledPanels[c]->setText(dev_.dut[c].enabled ? "Да" : "нет");
    // The rows were synchronised just before, so the last one is in the list when the run is
    // closed. This call may clear running_, and the lines below then already draw the idle state,
    // with progress at 0.
    if (running_) CompletionTest(kind, detail);
    if (ViewShown()) progressBar->setValue(running_ ? std::min(dev_.pointIndex, progressMax_) : 0);

    setpointValue->setEnabled(connected);
    // The record holds pressures in kPa, and unitFactor converts them for display: in bar it is
    // 0.01, so 250 kPa shows as 2.5. Between runs the last set-point stays on the panel.
    if (running_) setpointValue->setText(Value(dev_.setpoint * dev_.unitFactor, dev_.decimals));
    if (kind == ORVEL_MSG_SETTINGS_READ) ShowUnitCaptions();
    const bool referenceSettled = dev_.pressureStats.inCorridor != 0;
    for (int c = 0; c < 4; ++c) {
        const bool show = running_ && !dev_.dialGaugeMode && dev_.dut[c].enabled;
        countdownLabels[c]->setVisible(show);
        if (show) {
            // While the reference is outside its corridor, -1 is passed and the text is blank,
            // because a remaining time means nothing until the pressure has settled.
            countdownLabels[c]->setText(
                run::CountdownText(referenceSettled ? dev_.channels[c].statA.secondsLeft : -1));
        }
    }
    // The typed reference is in the display unit and is converted back to kPa for the record. This
    // happens before UpdateDialGauge below, which computes its errors from that value. A measured
    // reference is redrawn on pressure messages alone, in lime once settled and in yellow before.
    if (dev_.handReference) {
        const float shown = ws::TextToFloat(handReferenceEdit->text());
        dev_.referencePressure = shown * dev_.unitFactorInverse;
        referenceValue->setText(Value(shown, dev_.decimals));
    } else if (kind == ORVEL_MSG_PRESSURE) {
        referenceValue->setText(Value(dev_.referencePressure * dev_.unitFactor, dev_.decimals));
        SetColors(referenceValue, QColor(0, 0, 0), referenceSettled ? kLime : kYellow);
    }
    if (dev_.dialGaugeMode)
        UpdateDialGauge();
    else
        UpdateChannels(kind);
}

void RunView::UpdateInstruction() {
    // The guidance is meant for the Orvel family. For other families the set-point fields are
    // simply kept visible, as they may have been hidden before.
    if (dev_.family != ORVEL_FAMILY_ORVEL) {
        setpointCaption->setVisible(true);
        setpointValue->setVisible(true);
        return;
    }
    const bool external = dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
    const int m =
        run::InstructionState(running_, dev_.connected != 0, dev_.inputValve != 0, external);
    const bool hand = dev_.handReference != 0;
    // Nothing is asked of the operator when no run is on, or when an external source is combined
    // with a typed reference. The set-point is hidden together with the text.
    if (m == 0 || (external && hand)) {
        instruction->setVisible(false);
        setpointCaption->setVisible(false);
        setpointValue->setVisible(false);
        return;
    }
    if (m == 1) {
        instruction->setText("\r\n Включите вход!");
        SetTextColor(instruction, kRed);
    } else {
        instruction->setText("Установите давление, соответствующее уставке");
        SetTextColor(instruction, kGreen);
    }
    // With a typed reference the instruction stays hidden, while the set-point remains visible as
    // the value to aim for.
    instruction->setVisible(!hand);
    setpointCaption->setVisible(true);
    setpointValue->setVisible(true);
}

// Fills the channel table from measured data. Until the record marks its channel data as valid,
// the panels keep what they show. A disabled channel is blanked and its colours are reset, so no
// value or warning colour from an earlier state is left behind.
void RunView::UpdateChannels(int) {
    if (!dev_.channelDataValid) return;
    const bool referenceSettled = dev_.pressureStats.inCorridor != 0;
    for (int c = 0; c < 4; ++c) {
        const auto& d = dev_.dut[c];
        const auto& ch = dev_.channels[c];
        if (!d.enabled) {
            for (QLabel* p : {signalPanels[c], errorPanels[c], relay1Panels[c], relay2Panels[c]}) {
                p->clear();
                SetColors(p, kPanel, Qt::black);
            }
            pressurePanels[c]->setText(QString());
            SetColors(pressurePanels[c], kPanel, Qt::black);
            continue;
        }
        signalPanels[c]->setText(Value(ch.signal, 4));
        pressurePanels[c]->setText(Value(ch.pressureKpa * dev_.unitFactor, dev_.decimals));
        // The colour chosen from the error is used for the other cells too, so a channel's row has
        // one background. The pressure cell differs in its text colour, which tells whether the
        // hold time has elapsed.
        const QColor background = ShowErrorAndRelays(c, referenceSettled);
        for (QLabel* p : {signalPanels[c], relay1Panels[c], relay2Panels[c]})
            SetColors(p, background, Qt::black);
        SetColors(pressurePanels[c], background, ch.statA.holdElapsed ? kHoldGreen : kNotHeldRed);
    }
}

// Fills the error and relay cells of channel `c` and returns the row's background for the caller.
// UpdateChannels applies it to the remaining cells, while UpdateDialGauge ignores it.
QColor RunView::ShowErrorAndRelays(int c, bool referenceSettled) {
    const float deviation = dev_.channels[c].deviation;
    const bool within =
        run::ErrorWithinLimit(deviation, dev_.dut[c].allowedError, dev_.analysisFactor);
    errorPanels[c]->setText(Value(deviation, dev_.decimals));
    relay1Panels[c]->setText(run::RelayStateText(dev_.relays[c].relay1Active != 0));
    relay2Panels[c]->setText(run::RelayStateText(dev_.relays[c].relay2Active != 0));
    // During a run the background stays yellow until the reference has settled and the error is
    // within its limit; outside a run it is white. The text colour depends on the error alone, so
    // a good error with an unsettled reference is green on yellow. A NaN error counts as out of
    // limit and is red.
    const QColor background = running_ && !(referenceSettled && within) ? kYellow : kPanel;
    SetColors(errorPanels[c], background, within ? kGreen : kRed);
    return background;
}

// Computes pressure and error from the typed readings and writes them into the record, where
// AddRowByHand picks them up. Example: a gauge in bar (factor 100) with a range of 0 to 10 has a
// span of 1000 kPa; a reading of 5.25 is 525 kPa and, against a reference of 520 kPa, gives an
// error of 0.5 %.
void RunView::UpdateDialGauge() {
    const bool referenceSettled = dev_.pressureStats.inCorridor != 0;
    for (int c = 0; c < 4; ++c) {
        auto& d = dev_.dut[c];
        auto& ch = dev_.channels[c];
        // A box without a number has no reading (not a reading of 0).
        const std::optional<double> typed = ws::ParseDecimal(handReadingEdits[c]->text());
        // NaN carries through the pressure and the error below, so an empty box shows no number
        // instead of an apparent error at zero pressure.
        const float reading = typed ? static_cast<float>(*typed) : NAN;
        ch.pressure = reading;
        ch.pressureKpa = reading * d.kpaFactor;
        const double spanKpa = (d.upperLimit - d.lowerLimit) * d.kpaFactor;
        ch.deviation = static_cast<float>(
            run::DialGaugeError(ch.pressureKpa, dev_.referencePressure, spanKpa));
        if (d.enabled) ShowErrorAndRelays(c, referenceSettled);
    }
}

// Shows state and switching pressures of both relays, for instance "ВКЛ  120.5 / 118.2" for a
// relay that is on, switched on at 120.5 and off at 118.2. A pressure that is not finite appears
// as dashes. Pressures stay in kPa, as the heading says. In dial-gauge mode the pressure cell of
// an enabled channel is left alone.
void RunView::UpdateRelayTable() {
    for (int c = 0; c < 4; ++c) {
        if (!dev_.dut[c].enabled) {
            relayPressurePanels[c]->clear();
            relay1SwitchPanels[c]->clear();
            relay2SwitchPanels[c]->clear();
            continue;
        }
        if (!dev_.dialGaugeMode)
            relayPressurePanels[c]->setText(Value(dev_.channels[c].pressureKpa, dev_.decimals));
        const orvel::TRelayRecord& r = dev_.relays[c];
        relay1SwitchPanels[c]->setText(run::RelayStateText(r.relay1Active != 0) + "  " +
                                       run::RelayPressureText(r.relay1OnPressure, dev_.decimals) +
                                       " / " +
                                       run::RelayPressureText(r.relay1OffPressure, dev_.decimals));
        relay2SwitchPanels[c]->setText(run::RelayStateText(r.relay2Active != 0) + "  " +
                                       run::RelayPressureText(r.relay2OnPressure, dev_.decimals) +
                                       " / " +
                                       run::RelayPressureText(r.relay2OffPressure, dev_.decimals));
    }
}

void RunView::ColourRowErrors() {
    for (int k = 0; k < rowList->topLevelItemCount(); ++k) {
        QTreeWidgetItem* item = rowList->topLevelItem(k);
        // The list position is not the index in the result table once rows have been deleted, so
        // the index stored with the item is used.
        const int index = item->data(0, Qt::UserRole).toInt();
        if (index < 0 || index >= orvel::kMaxPoints) continue;
        const orvel::ResultRow& row = dev_.results[index];
        for (int c = 0; c < 4; ++c) {
            const auto& d = dev_.dut[c];
            const bool red =
                d.enabled && run::ErrorMarkedInList(row.channels[c].reducedError, d.allowedError,
                                                    dev_.analysisFactor);
            // The error columns are 4, 7, 10 and 13, the third of each channel's group. Black is
            // set explicitly, so a row loses its red when the limit is raised.
            item->setForeground(4 + 3 * c, red ? QBrush(kRed) : QBrush(Qt::black));
        }
    }
}

// Brings the row list into line with the used rows of the result table. It compares the number of
// rows and the decimals, not the contents, so it is cheap enough for frequent library messages. An
// empty table returns early without clearing the list; StartStop and DeleteAllRows clear it
// themselves.
void RunView::SyncRowList() {
    std::vector<int> used;
    for (int i = 0; i < orvel::kMaxPoints; ++i) {
        if (dev_.results[i].used) used.push_back(i);
    }
    // The limits may have been edited since the rows were drawn.
    ColourRowErrors();
    const int decimals = std::clamp(dev_.tableDecimals, 0, 9);
    // The same rows are written again when the operator chose other
    // decimals since they were last shown.
    if (used.empty() || (rowList->topLevelItemCount() == static_cast<int>(used.size()) &&
                         decimals == shownDecimals_))
        return;
    shownDecimals_ = decimals;
    // The item count is matched first and the texts are written afterwards for every row. It
    // therefore does not matter which item is dropped when there are too many.
    while (rowList->topLevelItemCount() < static_cast<int>(used.size())) {
        rowList->addTopLevelItem(new QTreeWidgetItem(QStringList(QString())));
    }
    while (rowList->topLevelItemCount() > static_cast<int>(used.size()))
        delete rowList->takeTopLevelItem(0);
    for (int k = 0; k < static_cast<int>(used.size()); ++k) {
        QTreeWidgetItem* item = rowList->topLevelItem(k);
        const orvel::ResultRow& row = dev_.results[used[k]];
        item->setText(0, QString::number(k));
        // Ties the item to its place in the result table for deleting and colouring. If result 1
        // of 0 to 3 has been deleted, the item rewritten at position 1 carries index 2.
        item->setData(0, Qt::UserRole, used[k]);
        item->setText(1, Value(row.referencePressure * dev_.unitFactor, 4));
        for (int c = 0; c < 4; ++c) {
            const auto& d = dev_.dut[c];
            const auto& r = row.channels[c];
            // Channel 2 (c = 1) starts at column 5: electrical value in 5, pressure in 6, error in
            // 7.
            const int col = 2 + 3 * c;
            item->setText(col, d.enabled ? Value(r.electrical, decimals) : QString());
            item->setText(col + 1, d.enabled ? Value(r.pressure, decimals) : QString());
            item->setText(col + 2, d.enabled ? Value(r.reducedError, decimals) : QString());
        }
    }
    // Needed a second time, because the call above saw the list before new rows were added and
    // texts were moved between items.
    ColourRowErrors();
}

// Closes the run when the library reports that it is done. A finished relay check is first
// switched back to measuring, while a finished verification goes straight to EndRun. In both cases
// the run is recorded before the message appears, so the record does not wait for the operator.
void RunView::CompletionTest(int kind, int detail) {
    // Error notices share numbers with notices (error 14 is a range beyond
    // the calibrator, error 15 undefined ranges) and come with the same
    // kind: the record's notice code, which the library sets before it
    // sends a notice and leaves alone for an error, tells them apart.
    const bool notice = kind == ORVEL_MSG_CHANGE && detail == dev_.noticeCode;
    const QString done = dev_.isCalibration ? "Калибровка завершена" : "Поверка завершена";
    if (notice && detail == ORVEL_NOTICE_RELAY_CHECK_DONE) {
        // A relay check that failed says so in the library's own words.
        const QString text = dev_.errorCode != 0 && dev_.errorText != nullptr
                                 ? ws::LibraryText(dev_.errorText)
                                 : done;
        // The text was chosen above, before the new task starts, so it does not depend on what
        // that task does to the error fields of the record.
        StopLibraryRun();
        EndRun(false);
        ws::ShowMessageText(text);
    } else if (notice && detail == ORVEL_NOTICE_VERIFY_DONE) {
        EndRun(false);
        ws::ZDialog()->setWindowTitle("Сообщение");
        ws::ShowMessageText(done);
    }
}

// Adds the present readings as a result row. In dial-gauge mode an enabled channel without a
// number stops the whole row, and the message names the first such channel, counted from 1. A full
// table leaves the rows unchanged.
void RunView::AddHandReadingRow() {
    if (dev_.dialGaugeMode) {
        for (int c = 0; c < 4; ++c) {
            if (!dev_.dut[c].enabled || ws::ParseDecimal(handReadingEdits[c]->text())) continue;
            ws::ShowMessageText(QStringLiteral("Введите показание прибора канала %1").arg(c + 1));
            return;
        }
        // The row takes what the boxes hold now.
        UpdateDialGauge();
    }
    if (!run::AddRowByHand(dev_)) {
        ws::ShowMessageText("Таблица результатов заполнена (200 записей)");
        return;
    }
    SyncRowList();
    UpdateDeleteButtons();
    ReviseAfterRun();
}

// A row deleted or added once the run has ended leaves the run as it was
// recorded and makes a revision of its table, which the archive keeps
// beside it.
void RunView::ReviseAfterRun() {
    // While a run is going on its table may still change freely, and before the first run has
    // ended there is nothing to revise.
    if (!lastRun_ || running_) return;
    const std::vector<archive::RunPoint> table = archive::RecordedPoints(dev_, lastRun_->devices);
    // The table is compared with the latest revision, or with the run's own points when there is
    // none. Numbers start at 1, and an empty result uses up no number.
    std::optional<archive::RunRevision> revision = archive::ReviseRun(
        *lastRun_, revisions_.empty() ? lastRun_->points : revisions_.back().points, table,
        static_cast<int>(revisions_.size()) + 1);
    if (!revision) return;
    revision->operatorName = archive::OperatorName(session_.lab.operatorName);
    revisions_.push_back(*revision);
    if (session_.events.runRevised) session_.events.runRevised(*revision);
}

void RunView::DeleteSelectedRow() {
    const auto selected = rowList->selectedItems();
    if (selected.size() != 1 || writer_->busy()) return;
    // The index is read before the item is deleted, since it is stored in the item itself.
    const int row = selected.first()->data(0, Qt::UserRole).toInt();
    if (row >= 0 && row < orvel::kMaxPoints) dev_.results[row] = orvel::ResultRow{};
    // Deleting the item takes it out of the list, so the counts match again and SyncRowList leaves
    // the remaining rows as they are. If the item stayed, SyncRowList would drop the first one and
    // rewrite the rest. The point index does not move back, so a row added later does not fill the
    // gap.
    delete selected.first();
    SyncRowList();
    UpdateDeleteButtons();
    ReviseAfterRun();
}

void RunView::DeleteAllRows() {
    if (writer_->busy()) return;
    // The list is cleared directly, because SyncRowList returns early for an empty table. The
    // recorded run in lastRun_ is not touched; the empty table is handed on as a possible
    // revision.
    rowList->clear();
    std::fill(std::begin(dev_.results), std::end(dev_.results), orvel::ResultRow{});
    UpdateDeleteButtons();
    ReviseAfterRun();
}

void RunView::WriteProtocol() {
    if (writer_->busy()) return;
    // The run as it ended, with the revision of its table the operator
    // made since; before the first run ends, or while one goes on, the table
    // as it stands (that copy is not archived). The library keeps stepping
    // while the helper works, so nothing is read from the record later.
    archive::RunRecord run;
    const bool stored = lastRun_ && !running_;
    // Starts without a run identifier. It stays empty for a table that is not archived, and
    // ReportFinished uses that to decide whether the protocol is announced to listeners.
    protocol_ = {};
    if (stored) {
        // Picks up a change of the table that has no revision yet. It must come before the
        // revision number is read below, or the protocol would name an older state than the one it
        // prints. Number 0 stands for the run as it ended.
        ReviseAfterRun();
        run = *lastRun_;
        protocol_.uid = archive::NewRecordUid();
        protocol_.runUid = run.uid;
        protocol_.revision = revisions_.empty() ? 0 : revisions_.back().number;
        protocol_.workstation = run.workstation;
        protocol_.operatorName = archive::OperatorName(session_.lab.operatorName);
    } else {
        archive::SnapshotContext context;
        context.methodDocument = session_.setup.methodDocument;
        run = archive::SnapshotRun(dev_, context);
    }
    // The rows come from the record as it is now, in both cases, while the rest of the report
    // comes from the snapshot `run`.
    const std::vector<archive::RunPoint> table = archive::RecordedPoints(dev_, run.devices);
    report::ReportInput input = report::InputFromRun(run, &table);
    input.templatePath = session_.setup.templatePath ? session_.setup.templatePath() : QString();
    input.reportsFolder = ws::ReportsFolder();
    if (session_.setup.documentPairs) input.documentPairs = session_.setup.documentPairs();
    // Copied before the input is moved into the writer, because `input` must not be read after
    // that.
    protocol_.documentFields = input.documentPairs;
    // Once the job is accepted, the buttons are refreshed so that START, the delete buttons and
    // the protocol button stay disabled while the writer is busy. When it is not accepted, nothing
    // has changed for them.
    if (writer_->Write(std::move(input), pdfCheck->isChecked()) ==
        report::ProtocolWriter::Start::Submitted)
        RefreshButtons();
}

// Completes what WriteProtocol began. The buttons are refreshed first, so they follow the writer's
// state after a failure too. For an archived run the path, time and checksum of the finished file
// are added to protocol_ before listeners receive it; the checksum can be taken only now that the
// file exists. The dialog with the written files is shown for archived and unarchived tables
// alike.
void RunView::ReportFinished(const report::HelperResult& result) {
    RefreshButtons();
    if (result.code != 0) return;  // the writer has shown why
    if (!protocol_.runUid.isEmpty() && session_.events.protocolWritten) {
        protocol_.writtenAt = QDateTime::currentDateTimeUtc();
        protocol_.path = result.reportPath;
        protocol_.sha256 = archive::FileSha256(result.reportPath);
        session_.events.protocolWritten(protocol_);
    }
    protocolDialog->ShowWritten(result.reportPath, result.pdfPath);
}

}  // namespace arm
