#include "run_view.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "look.h"
#include "orvel/tdev.h"
#include "pressure_units.h"
#include "protocol_writer.h"
#include "run_rules.h"
#include "setpoint_bar.h"
#include "spreadsheet_helper.h"
#include "support/button_panel.h"
#include "support/dialogs.h"
#include "support/ini_file.h"
#include "support/number_format.h"
#include "support/number_keys.h"
#include "support/text_codec.h"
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
constexpr int kRowListColumns = 14;

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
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
    writer_ = new report::ProtocolWriter(report::FindCalcHelper(session_.programFolder), this);
    writer_->showError = [this](const QString& caption, const QString& text) {
        if (showError) showError(caption, text);
    };
    connect(writer_, &report::ProtocolWriter::finished, this,
            [this](const report::HelperResult& result) { ReportFinished(result); });
    auto* layout = new QVBoxLayout(this);

    // Reference, setpoint and the bar between them.
    auto* top = new QGridLayout;
    Label_Tdev = MakeLabel("Label_Tdev", "Эталон", this);
    lab_Etl = MakeValuePanel("lab_Etl", this);
    SetColors(lab_Etl, QColor(0, 0, 0), kYellow);
    QFont big = lab_Etl->font();
    big.setPointSize(22);
    lab_Etl->setFont(big);
    lab_Etl->setMinimumHeight(44);
    lbUstCaption = MakeLabel("lbUstCaption", "Уставка", this);
    lab_setPointValue = MakeValuePanel("lab_setPointValue", this);
    SetColors(lab_setPointValue, kPanel, Qt::black);
    pbEtl = new SetpointBar(dev_, this);
    top->addWidget(Label_Tdev, 0, 0);
    top->addWidget(lab_Etl, 1, 0);
    top->addWidget(lbUstCaption, 0, 1);
    top->addWidget(lab_setPointValue, 1, 1);
    top->addWidget(pbEtl, 2, 0, 1, 2);
    top->setColumnStretch(0, 2);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    auto* handRow = new QHBoxLayout;
    cbHandInput = new QCheckBox("Ручной ввод эталонного давления", this);
    cbHandInput->setObjectName("cbHandInput");
    ed_EtlHand = new QLineEdit("0", this);
    ed_EtlHand->setObjectName("ed_EtlHand");
    ed_EtlHand->setMaxLength(12);
    ed_EtlHand->setVisible(false);
    lbInfo = MakeLabel("lbInfo", QString(), this);
    lbInfo->setVisible(false);
    handRow->addWidget(cbHandInput);
    handRow->addWidget(ed_EtlHand);
    handRow->addWidget(lbInfo, 1);
    layout->addLayout(handRow);
    connect(cbHandInput, &QCheckBox::clicked, this, [this] { cbHandInputClick(); });
    connect(ed_EtlHand, &QLineEdit::textEdited, this, [this](const QString& text) {
        QString filtered;
        for (QChar ch : text) {
            const QChar kept = ws::FilterNumberKey(ch);
            if (!kept.isNull()) filtered += kept;
        }
        if (filtered != text) ed_EtlHand->setText(filtered);
    });

    // Channels and relays share one place; the run mode chooses.
    Panel_Pov_Meas = new QFrame(this);
    Panel_Pov_Meas->setObjectName("Panel_Pov_Meas");
    BuildChannelTable(Panel_Pov_Meas);
    Panel_Pov_Relay = new QFrame(this);
    Panel_Pov_Relay->setObjectName("Panel_Pov_Relay");
    BuildRelayTable(Panel_Pov_Relay);
    Panel_Pov_Relay->setVisible(false);
    layout->addWidget(Panel_Pov_Meas);
    layout->addWidget(Panel_Pov_Relay);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    auto* buttons = new QHBoxLayout;
    Panel_StartPov = new ws::ButtonPanel("ПУСК", this);
    Panel_StartPov->setObjectName("Panel_StartPov");
    Panel_StopPov = new ws::ButtonPanel("СТОП", this);
    Panel_StopPov->setObjectName("Panel_StopPov");
    Panel_StopPov->setVisible(false);
    pm_mode_Check = new ws::ButtonPanel("Поверка", this);
    pm_mode_Check->setObjectName("pm_mode_Check");
    pm_mode_Relay = new ws::ButtonPanel("Проверка реле", this);
    pm_mode_Relay->setObjectName("pm_mode_Relay");
    Panel_AddToReport = new ws::ButtonPanel("Добавить в протокол", this);
    Panel_AddToReport->setObjectName("Panel_AddToReport");
    Panel_AddToReport->setVisible(false);
    lab_Hint = MakeLabel("lab_Hint", QString(), this);
    SetTextColor(lab_Hint, kRed);
    for (auto* b :
         {Panel_StartPov, Panel_StopPov, pm_mode_Check, pm_mode_Relay, Panel_AddToReport}) {
        b->setMinimumSize(120, 32);
        buttons->addWidget(b);
    }
    buttons->addWidget(lab_Hint, 1);
    layout->addLayout(buttons);
    connect(Panel_StartPov, &ws::ButtonPanel::pressed, this, [this] { StartStop(true); });
    connect(Panel_StopPov, &ws::ButtonPanel::pressed, this, [this] { StartStop(false); });
    connect(pm_mode_Check, &ws::ButtonPanel::pressed, this, [this] { pm_mode_CheckClick(false); });
    connect(pm_mode_Relay, &ws::ButtonPanel::pressed, this, [this] { pm_mode_CheckClick(true); });
    connect(Panel_AddToReport, &ws::ButtonPanel::pressed, this,
            [this] { Panel_AddToReportClick(); });

    lvRes = new QTreeWidget(this);
    lvRes->setObjectName("lvRes");
    lvRes->setRootIsDecorated(false);
    lvRes->setColumnCount(kRowListColumns);
    lvRes->setHeaderLabels({"№", "Эталон", "I 1", "P 1", " % 1", "I 2", "P 2", "% 2", "I 3", "P 3",
                            "% 3", "I 4", "P 4", "% 4"});
    lvRes->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvRes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvRes->setMinimumHeight(150);
    layout->addWidget(lvRes, 1);
    connect(lvRes, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateDeleteButtons(); });

    auto* rowButtons = new QHBoxLayout;
    pn_Del_1 = new ws::ButtonPanel("Удалить запись", this);
    pn_Del_1->setObjectName("pn_Del_1");
    pn_Del_All = new ws::ButtonPanel("Удалить всё", this);
    pn_Del_All->setObjectName("pn_Del_All");
    pn_ToExcell = new ws::ButtonPanel("в Excel", this);
    pn_ToExcell->setObjectName("pn_ToExcell");
    cbTypeMSExcell = new QCheckBox("MS Excell", this);
    cbTypeMSExcell->setObjectName("cbTypeMSExcell");
    cbTypeMSExcell->setEnabled(false);  // no Excel on this system
    cbTypeLibreOffice = new QCheckBox("Libre Office", this);
    cbTypeLibreOffice->setObjectName("cbTypeLibreOffice");
    cbTypeLibreOffice->setChecked(true);
    cbWritePdf = new QCheckBox("и PDF", this);
    cbWritePdf->setObjectName("cbWritePdf");
    cbWritePdf->setChecked(
        ws::IniFile(RunSettingsFile()).ReadInteger(objectName(), "cbWritePdf", 0) != 0);
    connect(cbWritePdf, &QCheckBox::clicked, this, [this](bool checked) {
        // Remembered at once: the choice outlives the session.
        ws::EnsureFolder(ws::UserConfigFolder());
        ws::IniFile ini(RunSettingsFile());
        ini.WriteInteger(objectName(), "cbWritePdf", checked ? 1 : 0);
        ini.UpdateFile();
    });
    Label_wait = MakeLabel("Label_wait", "Создание протокола ...", this);
    Label_wait->setVisible(false);
    for (auto* b : {pn_Del_1, pn_Del_All, pn_ToExcell}) {
        b->setMinimumSize(130, 32);
        rowButtons->addWidget(b);
    }
    rowButtons->addWidget(cbTypeMSExcell);
    rowButtons->addWidget(cbTypeLibreOffice);
    rowButtons->addWidget(cbWritePdf);
    rowButtons->addWidget(Label_wait, 1);
    layout->addLayout(rowButtons);
    connect(pn_Del_1, &ws::ButtonPanel::pressed, this, [this] { pn_Del_1Click(); });
    connect(pn_Del_All, &ws::ButtonPanel::pressed, this, [this] { pn_Del_AllClick(); });
    connect(pn_ToExcell, &ws::ButtonPanel::pressed, this, [this] { pn_ToExcellClick(); });

    openReport = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    showError = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(this, caption, text);
    };
    pm_mode_CheckClick(dev_.runMode == 1);
    UpdateDeleteButtons();
}

RunView::~RunView() = default;

void RunView::BuildChannelTable(QWidget* parent) {
    auto* grid = new QGridLayout(parent);
    grid->setSpacing(3);
    labSignalCaption = MakeLabel("labSignalCaption", "Ток, мА", parent);
    const QStringList captions = {"Канал",       "ВКЛ",    "Ток, мА", "Давление",
                                  "Погрешность", "Реле 1", "Реле 2"};
    for (int col = 0; col < captions.size(); ++col) {
        QLabel* caption = col == 2 ? labSignalCaption : MakeLabel(QString(), captions[col], parent);
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, 0, col);
    }
    for (int c = 0; c < 4; ++c) {
        const QString n = QString::number(c + 1);
        auto* channel = MakeLabel("lb_Ch_" + n, n, parent);
        channel->setAlignment(Qt::AlignCenter);
        grid->addWidget(channel, c + 1, 0);
        pn_On[c] = MakeValuePanel("pn_On_" + n, parent);
        pn_Imeas[c] = MakeValuePanel("pn_Imeas_" + n, parent);
        pn_P[c] = MakeValuePanel("pn_P_" + n, parent);
        pn_Err[c] = MakeValuePanel("pn_Err_" + n, parent);
        pn_rel1[c] = MakeValuePanel("pn_rel1_ch" + n, parent);
        pn_rel2[c] = MakeValuePanel("pn_rel2_ch" + n, parent);
        for (QLabel* p : {pn_On[c], pn_Imeas[c], pn_P[c], pn_Err[c], pn_rel1[c], pn_rel2[c]}) {
            SetColors(p, kPanel, Qt::black);
        }
        // The countdown and the hand-entry box live inside the pressure panel.
        auto* inner = new QHBoxLayout(pn_P[c]);
        inner->setContentsMargins(2, 0, 2, 0);
        edHand[c] = new QLineEdit("0", pn_P[c]);
        edHand[c]->setObjectName("edHand_" + n);
        edHand[c]->setMaxLength(10);
        edHand[c]->setFrame(false);
        edHand[c]->setVisible(false);
        labTimeRem[c] = MakeLabel("labTimeRem" + n, QString(), pn_P[c]);
        QFont small = labTimeRem[c]->font();
        small.setPointSize(8);
        small.setBold(false);
        labTimeRem[c]->setFont(small);
        inner->addWidget(edHand[c]);
        inner->addStretch(1);
        inner->addWidget(labTimeRem[c], 0, Qt::AlignRight | Qt::AlignBottom);
        pn_P[c]->installEventFilter(this);
        grid->addWidget(pn_On[c], c + 1, 1);
        grid->addWidget(pn_Imeas[c], c + 1, 2);
        grid->addWidget(pn_P[c], c + 1, 3);
        grid->addWidget(pn_Err[c], c + 1, 4);
        grid->addWidget(pn_rel1[c], c + 1, 5);
        grid->addWidget(pn_rel2[c], c + 1, 6);
    }
    for (int col = 2; col <= 6; ++col) grid->setColumnStretch(col, col == 3 ? 2 : 1);
    grid->setColumnMinimumWidth(1, 50);
}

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
        pn_P_r[c] = MakeValuePanel("pn_P_" + n + "_r", parent);
        pn_relay1_r[c] = MakeValuePanel("pn_rel1_" + n + "_r", parent);
        pn_relay2_r[c] = MakeValuePanel("pn_rel2_" + n + "_r", parent);
        for (QLabel* p : {pn_P_r[c], pn_relay1_r[c], pn_relay2_r[c]}) {
            SetColors(p, kPanel, Qt::black);
            p->setText("- - -");
        }
        grid->addWidget(pn_P_r[c], c + 1, 1);
        grid->addWidget(pn_relay1_r[c], c + 1, 2);
        grid->addWidget(pn_relay2_r[c], c + 1, 3);
    }
}

bool RunView::eventFilter(QObject* watched, QEvent* event) {
    // In dial-gauge mode a click on a pressure panel goes to its hand entry.
    if (event->type() == QEvent::MouseButtonPress && dev_.dialGaugeMode) {
        for (int c = 0; c < 4; ++c) {
            if (watched == pn_P[c] && edHand[c]->isVisible()) edHand[c]->setFocus();
        }
    }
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

void RunView::ShowView(bool show) {
    ViewBase::ShowView(show);
    if (show) PrepareView();
}

void RunView::PrepareView() {
    Panel_Pov_Relay->setVisible(dev_.runMode == 1);
    Panel_Pov_Meas->setVisible(dev_.runMode != 1);
    int type = -1;
    for (const auto& d : dev_.dut) {
        if (d.enabled) {
            type = d.signalType;
            break;
        }
    }
    ShowSignalType(type < 0 ? 0 : type);
    if (dev_.settingsRead) ShowUnitCaptions();
    // What takes the place of the two spreadsheet programs here: the
    // helper and an office installation.
    const QString& helper = writer_->HelperProgram();
    const bool available =
        !helper.isEmpty() && report::ReportBackEndAvailable(QFileInfo(helper).path());
    cbTypeLibreOffice->setEnabled(available);
    cbTypeLibreOffice->setChecked(available);
    cbTypeMSExcell->setChecked(false);
}

void RunView::ShowUnitCaptions() {
    const QString unit = DisplayUnitName(dev_.unitIndex);
    Label_Tdev->setText("Эталон, " + unit);
    lbUstCaption->setText("Уставка, " + unit);
}

void RunView::ShowSignalType(int type) {
    if (type >= 0 && type <= 3)
        labSignalCaption->setText("Ток, мА");
    else if (type == 4)
        labSignalCaption->setText("U, В");
    else
        labSignalCaption->setText(QString());
    for (int c = 0; c < 4; ++c) {
        edHand[c]->setVisible(dev_.dut[c].enabled && (type == 5 || dev_.dialGaugeMode));
    }
}

void RunView::cbHandInputClick() {
    dev_.handReference = cbHandInput->isChecked() ? 1 : 0;
    ed_EtlHand->setVisible(cbHandInput->isChecked());
}

void RunView::pm_mode_CheckClick(bool relayMode) {
    dev_.runMode = relayMode ? 1 : 0;
    Panel_Pov_Relay->setVisible(relayMode);
    Panel_Pov_Meas->setVisible(!relayMode);
    pm_mode_Relay->setColors(relayMode ? kGreen : look::Dark(), Qt::white);
    pm_mode_Check->setColors(relayMode ? look::Dark() : kGreen, Qt::white);
}

void RunView::SetSetupEnabled(bool enabled) {
    if (session_.setup.setSetupEnabled) session_.setup.setSetupEnabled(enabled);
}

void RunView::StartStop(bool start) {
    if (!start) {
        dev_.controllerMode = ORVEL_CONTROLLER_MEASURE;
        StartTask(ORVEL_TASK_MEASURE);
        EndRun(true);
        return;
    }
    if (running_ || writer_->busy()) return;
    cbHandInput->setEnabled(false);
    cbHandInput->setVisible(cbHandInput->isChecked());
    pbEtl->setVisible(!cbHandInput->isVisible());
    SetSetupEnabled(false);
    const int points =
        session_.setup.copyPointsToDevice ? session_.setup.copyPointsToDevice() : dev_.pointCount;
    dev_.pointCount = points;
    if (points <= 0 && dev_.runMode != 1) {
        ws::ShowMessageText("Нет точек поверки!");
        SetSetupEnabled(true);
        cbHandInput->setEnabled(true);
        cbHandInput->setVisible(true);
        pbEtl->setVisible(true);
        return;
    }
    lvRes->clear();
    dev_.pointIndex = 0;
    std::fill(std::begin(dev_.results), std::end(dev_.results), orvel::ResultRow{});
    progressMax_ = dev_.runMode == 1
                       ? 3 * ((dev_.relay1Selected ? 1 : 0) + (dev_.relay2Selected ? 1 : 0))
                       : points;
    ProgressBar1->setRange(0, std::max(progressMax_, 1));
    ProgressBar1->setValue(0);
    const bool hand = cbHandInput->isChecked();
    dev_.handReference = hand ? 1 : 0;
    ed_EtlHand->setVisible(hand);
    lbInfo->setVisible(dev_.family == ORVEL_FAMILY_ORVEL && !hand);
    if (!hand) StartTask(ORVEL_TASK_VERIFY);
    running_ = true;
    Panel_AddToReport->setVisible(hand || dev_.dialGaugeMode);
    RefreshButtons();
}

void RunView::EndRun(bool stopped) {
    const bool wasRunning = running_;
    running_ = false;
    for (QLabel* l : labTimeRem) l->clear();
    Panel_AddToReport->setVisible(false);
    cbHandInput->setEnabled(true);
    cbHandInput->setVisible(true);
    pbEtl->setVisible(true);
    SetSetupEnabled(true);
    RefreshButtons();
    if (wasRunning && session_.events.runEnded) session_.events.runEnded(stopped);
}

// START, STOP, the mode buttons, the delete buttons and the protocol button
// follow the run and a protocol being written.
void RunView::RefreshButtons() {
    Panel_StartPov->setVisible(!running_);
    Panel_StopPov->setVisible(running_);
    pm_mode_Check->setEnabled(!running_);
    pm_mode_Relay->setEnabled(!running_);
    pn_ToExcell->setEnabled(!writer_->busy());
    Label_wait->setVisible(writer_->busy());
    UpdateStartPermission();
    UpdateDeleteButtons();
}

void RunView::UpdateStartPermission() {
    lab_Hint->clear();
    bool allowed = session_.setup.parametersValid ? session_.setup.parametersValid() : true;
    if (!allowed) lab_Hint->setText("* Проверьте параметры поверки!");
    if (dev_.runMode == 1 && !dev_.relay1Selected && !dev_.relay2Selected) allowed = false;
    bool anyChannel = false;
    for (const auto& d : dev_.dut) anyChannel = anyChannel || d.enabled;
    if (!anyChannel) {
        allowed = false;
        lab_Hint->setText("* Канал не выбран");
    }
    // No new run while a protocol is being written from the rows.
    Panel_StartPov->setEnabled(allowed && !writer_->busy());
}

void RunView::UpdateDeleteButtons() {
    const bool one = lvRes->selectedItems().size() == 1 && !writer_->busy();
    const bool any = lvRes->topLevelItemCount() > 0 && !writer_->busy();
    // Disabled, their captions turn silver (the button panel's look).
    pn_Del_1->setEnabled(one);
    pn_Del_All->setEnabled(any);
}

void RunView::OnLibraryEvent(int kind, int detail, intptr_t value) {
    ViewBase::OnLibraryEvent(kind, detail, value);
    pbEtl->update();
    UpdateInstruction();
    UpdateStartPermission();
    const bool connected = dev_.connected != 0;
    if (!connected) return;

    UpdateRelayTable();
    SyncRowList();
    UpdateDeleteButtons();
    for (int c = 0; c < 4; ++c) pn_On[c]->setText(dev_.dut[c].enabled ? "Да" : "нет");
    if (running_) CompletionTest(kind, detail);
    if (ViewShown()) ProgressBar1->setValue(running_ ? std::min(dev_.pointIndex, progressMax_) : 0);

    lab_setPointValue->setEnabled(connected);
    if (running_) lab_setPointValue->setText(Value(dev_.setpoint * dev_.unitFactor, dev_.decimals));
    if (kind == ORVEL_MSG_SETTINGS_READ) ShowUnitCaptions();
    const bool referenceSettled = dev_.pressureStats.inCorridor != 0;
    for (int c = 0; c < 4; ++c) {
        const bool show = running_ && !dev_.dialGaugeMode && dev_.dut[c].enabled;
        labTimeRem[c]->setVisible(show);
        if (show) {
            labTimeRem[c]->setText(
                run::CountdownText(referenceSettled ? dev_.channels[c].statA.secondsLeft : -1));
        }
    }
    if (dev_.handReference) {
        const float shown = ws::TextToFloat(ed_EtlHand->text());
        dev_.referencePressure = shown * dev_.unitFactorInverse;
        lab_Etl->setText(Value(shown, dev_.decimals));
    } else if (kind == ORVEL_MSG_PRESSURE) {
        lab_Etl->setText(Value(dev_.referencePressure * dev_.unitFactor, dev_.decimals));
        SetColors(lab_Etl, QColor(0, 0, 0), referenceSettled ? kLime : kYellow);
    }
    if (dev_.dialGaugeMode)
        UpdateDialGauge();
    else
        UpdateChannels(kind);
}

void RunView::UpdateInstruction() {
    if (dev_.family != ORVEL_FAMILY_ORVEL) {
        lbUstCaption->setVisible(true);
        lab_setPointValue->setVisible(true);
        return;
    }
    const bool external = dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
    const int m =
        run::InstructionState(running_, dev_.connected != 0, dev_.inputValve != 0, external);
    const bool hand = dev_.handReference != 0;
    if (m == 0 || (external && hand)) {
        lbInfo->setVisible(false);
        lbUstCaption->setVisible(false);
        lab_setPointValue->setVisible(false);
        return;
    }
    if (m == 1) {
        lbInfo->setText("\r\n Включите вход!");
        SetTextColor(lbInfo, kRed);
    } else {
        lbInfo->setText("Установите давление, соответствующее уставке");
        SetTextColor(lbInfo, kGreen);
    }
    lbInfo->setVisible(!hand);
    lbUstCaption->setVisible(true);
    lab_setPointValue->setVisible(true);
}

void RunView::UpdateChannels(int) {
    if (!dev_.channelDataValid) return;
    const bool referenceSettled = dev_.pressureStats.inCorridor != 0;
    for (int c = 0; c < 4; ++c) {
        const auto& d = dev_.dut[c];
        const auto& ch = dev_.channels[c];
        if (!d.enabled) {
            for (QLabel* p : {pn_Imeas[c], pn_Err[c], pn_rel1[c], pn_rel2[c]}) {
                p->clear();
                SetColors(p, kPanel, Qt::black);
            }
            pn_P[c]->setText(QString());
            SetColors(pn_P[c], kPanel, Qt::black);
            continue;
        }
        pn_Imeas[c]->setText(Value(ch.signal, 4));
        pn_P[c]->setText(Value(ch.pressureKpa * dev_.unitFactor, dev_.decimals));
        const bool within =
            run::ErrorWithinLimit(ch.deviation, d.allowedError, dev_.analysisFactor);
        pn_Err[c]->setText(Value(ch.deviation, dev_.decimals));
        pn_rel1[c]->setText(run::RelayStateText(dev_.relays[c].relay1Active != 0));
        pn_rel2[c]->setText(run::RelayStateText(dev_.relays[c].relay2Active != 0));
        const QColor background = running_ && !(referenceSettled && within) ? kYellow : kPanel;
        for (QLabel* p : {pn_Imeas[c], pn_rel1[c], pn_rel2[c]}) SetColors(p, background, Qt::black);
        SetColors(pn_P[c], background, ch.statA.holdElapsed ? kHoldGreen : kNotHeldRed);
        SetColors(pn_Err[c], background, within ? kGreen : kRed);
    }
}

void RunView::UpdateDialGauge() {
    const bool referenceSettled = dev_.pressureStats.inCorridor != 0;
    for (int c = 0; c < 4; ++c) {
        auto& d = dev_.dut[c];
        auto& ch = dev_.channels[c];
        const float reading = ws::TextToFloat(edHand[c]->text());
        ch.pressure = reading;
        ch.pressureKpa = reading * d.kpaFactor;
        const double spanKpa = (d.upperLimit - d.lowerLimit) * d.kpaFactor;
        ch.deviation = static_cast<float>(
            run::DialGaugeError(ch.pressureKpa, dev_.referencePressure, spanKpa));
        if (!d.enabled) continue;
        const bool within =
            run::ErrorWithinLimit(ch.deviation, d.allowedError, dev_.analysisFactor);
        pn_Err[c]->setText(Value(ch.deviation, dev_.decimals));
        pn_rel1[c]->setText(run::RelayStateText(dev_.relays[c].relay1Active != 0));
        pn_rel2[c]->setText(run::RelayStateText(dev_.relays[c].relay2Active != 0));
        const QColor background = running_ && !(referenceSettled && within) ? kYellow : kPanel;
        SetColors(pn_Err[c], background, within ? kGreen : kRed);
    }
}

void RunView::UpdateRelayTable() {
    for (int c = 0; c < 4; ++c) {
        if (!dev_.dut[c].enabled) {
            pn_P_r[c]->clear();
            pn_relay1_r[c]->clear();
            pn_relay2_r[c]->clear();
            continue;
        }
        if (!dev_.dialGaugeMode)
            pn_P_r[c]->setText(Value(dev_.channels[c].pressureKpa, dev_.decimals));
        const orvel::TRelayRecord& r = dev_.relays[c];
        pn_relay1_r[c]->setText(run::RelayStateText(r.relay1Active != 0) + "  " +
                                run::RelayPressureText(r.relay1OnPressure, dev_.decimals) + " / " +
                                run::RelayPressureText(r.relay1OffPressure, dev_.decimals));
        pn_relay2_r[c]->setText(run::RelayStateText(r.relay2Active != 0) + "  " +
                                run::RelayPressureText(r.relay2OnPressure, dev_.decimals) + " / " +
                                run::RelayPressureText(r.relay2OffPressure, dev_.decimals));
    }
}

void RunView::SyncRowList() {
    std::vector<int> used;
    for (int i = 0; i < orvel::kMaxPoints; ++i) {
        if (dev_.results[i].used) used.push_back(i);
    }
    if (used.empty() || lvRes->topLevelItemCount() == static_cast<int>(used.size())) return;
    while (lvRes->topLevelItemCount() < static_cast<int>(used.size())) {
        lvRes->addTopLevelItem(new QTreeWidgetItem(QStringList(QString())));
    }
    while (lvRes->topLevelItemCount() > static_cast<int>(used.size()))
        delete lvRes->takeTopLevelItem(0);
    const int decimals = std::clamp(dev_.tableDecimals, 0, 9);
    for (int k = 0; k < static_cast<int>(used.size()); ++k) {
        QTreeWidgetItem* item = lvRes->topLevelItem(k);
        const orvel::ResultRow& row = dev_.results[used[k]];
        item->setText(0, QString::number(k));
        item->setData(0, Qt::UserRole, used[k]);
        item->setText(1, Value(row.referencePressure * dev_.unitFactor, 4));
        for (int c = 0; c < 4; ++c) {
            const auto& d = dev_.dut[c];
            const auto& r = row.channels[c];
            const int col = 2 + 3 * c;
            item->setText(col, d.enabled ? Value(r.electrical, decimals) : QString());
            item->setText(col + 1, d.enabled ? Value(r.pressure, decimals) : QString());
            item->setText(col + 2, d.enabled ? Value(r.reducedError, decimals) : QString());
            const bool red = d.enabled && run::ErrorMarkedInList(r.reducedError, d.allowedError,
                                                                 dev_.analysisFactor);
            item->setForeground(col + 2, red ? QBrush(kRed) : QBrush(Qt::black));
        }
    }
}

void RunView::CompletionTest(int kind, int detail) {
    const bool notice = kind == ORVEL_MSG_CHANGE;
    const QString done = dev_.isCalibration ? "Калибровка завершена" : "Поверка завершена";
    if (notice && detail == ORVEL_NOTICE_RELAY_CHECK_DONE) {
        // A relay check that failed says so in the library's own words.
        const QString text = dev_.errorCode != 0 && dev_.errorText != nullptr
                                 ? ws::FieldText(dev_.errorText, 256)
                                 : done;
        EndRun(false);
        ws::ShowMessageText(text);
    } else if (notice && detail == ORVEL_NOTICE_VERIFY_DONE) {
        EndRun(false);
        ws::ZDialog()->setWindowTitle("Сообщение");
        ws::ShowMessageText(done);
    }
}

void RunView::Panel_AddToReportClick() {
    if (!run::AddRowByHand(dev_)) {
        ws::ShowMessageText("Таблица результатов заполнена (200 записей)");
        return;
    }
    SyncRowList();
    UpdateDeleteButtons();
}

void RunView::pn_Del_1Click() {
    const auto selected = lvRes->selectedItems();
    if (selected.size() != 1 || writer_->busy()) return;
    const int row = selected.first()->data(0, Qt::UserRole).toInt();
    if (row >= 0 && row < orvel::kMaxPoints) dev_.results[row] = orvel::ResultRow{};
    delete selected.first();
    SyncRowList();
    UpdateDeleteButtons();
}

void RunView::pn_Del_AllClick() {
    if (writer_->busy()) return;
    lvRes->clear();
    std::fill(std::begin(dev_.results), std::end(dev_.results), orvel::ResultRow{});
    UpdateDeleteButtons();
}

void RunView::pn_ToExcellClick() {
    if (writer_->busy()) return;
    // Everything the protocol needs, taken now: the library keeps stepping
    // while the helper works.
    report::ReportInput input = report::SnapshotRecord(dev_, DisplayUnitName(dev_.unitIndex),
                                                       session_.setup.methodDocument);
    input.templatePath = session_.setup.templatePath ? session_.setup.templatePath() : QString();
    input.reportsFolder = ws::ReportsFolder();
    if (session_.setup.documentPairs) input.documentPairs = session_.setup.documentPairs();
    if (writer_->Write(std::move(input), cbWritePdf->isChecked()) ==
        report::ProtocolWriter::Start::Submitted)
        RefreshButtons();
}

void RunView::ReportFinished(const report::HelperResult& result) {
    RefreshButtons();
    if (result.code != 0) return;  // the writer has shown why
    if (session_.events.protocolWritten) session_.events.protocolWritten(result.reportPath);
    if (openReport) openReport(result.reportPath);
}

}  // namespace arm
