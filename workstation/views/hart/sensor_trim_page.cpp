/*
 * Runs the two-point sensor trim from the operator's side. StartTrim copies the edits and toggles
 * into the shared record dev_, checks them, starts the library task and begins a watch for the
 * included channels that have a device. Progress then arrives through OnLibraryEvent, which first
 * redraws from the record and then lets WatchTrim close the watches with the texts now in the
 * grid. Stop starts a measurement task instead, and the watches end at a later notification.
 */
#include "sensor_trim_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "channel_rows.h"
#include "hart_rules.h"
#include "hart_texts.h"
#include "hart_widgets.h"
#include "orvel/tdev.h"
#include "support/button_panel.h"
#include "support/control_numbers.h"
#include "support/dialogs.h"
#include "support/number_format.h"
#include "support/number_keys.h"
#include "support/record_qstring.h"
#include "support/widget_tree.h"

namespace arm {

namespace {

QLineEdit* MakeNumberEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(110);
    ws::InstallNumberKeyFilter(edit);
    return edit;
}

}  // namespace

SensorTrimPage::SensorTrimPage(const ViewContext& context, QWidget* parent)
    : ViewBase(context, QStringLiteral("Frame_Mode_2_3_HART1"), parent) {
    inputClosedWarning = hart::MakeLabel(
        this, "Label_ERROR_Input", QStringLiteral("Включите вход !"), QColor(255, 0, 0), true);
    inputClosedWarning->hide();
    stateText = hart::MakeLabel(this, "lab_InfoDo", QString(), hart::kInfoColor, true);
    stateText->hide();

    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    hart::AddColumnHeads(this, grid,
                         {{"Panel_Head0", QStringLiteral("Канал")},
                          {"Panel_Head1", QStringLiteral("Вкл.")},
                          {"Panel_Head2", QStringLiteral("P min")},
                          {"Panel_Head3", QStringLiteral("P max")}});
    hart::AddChannelRows(this, grid, channelToggles, deviationCells,
                         [this](int channel) { ToggleChannel(channel); });

    pminEdit = MakeNumberEdit(this, "ed_min", QStringLiteral("0"));
    pmaxEdit = MakeNumberEdit(this, "ed_max", QStringLiteral("100"));
    holdTimeEdit = MakeNumberEdit(this, "ed_T", QStringLiteral("10"));
    corridorEdit = MakeNumberEdit(this, "ed_Kor", QStringLiteral("0.05"));
    auto* values = new QGridLayout;
    values->setHorizontalSpacing(8);
    values->addWidget(hart::MakeLabel(this, "StaticText5", QStringLiteral("P min, кПа:")), 0, 0);
    values->addWidget(pminEdit, 0, 1);
    values->addWidget(hart::MakeLabel(this, "StaticText6", QStringLiteral("P max, кПа:")), 1, 0);
    values->addWidget(pmaxEdit, 1, 1);
    values->addWidget(
        hart::MakeLabel(this, "StaticText2", QStringLiteral("Параметры"), Qt::black, true), 2, 0, 1,
        2);
    values->addWidget(hart::MakeLabel(this, "StaticText4", QStringLiteral("Время готовности, сек")),
                      3, 0);
    values->addWidget(holdTimeEdit, 3, 1);
    values->addWidget(hart::MakeLabel(this, "StaticText3", QStringLiteral("Коридор, % ")), 4, 0);
    values->addWidget(corridorEdit, 4, 1);

    trimButton = hart::MakeButton(this, "pnTune", QStringLiteral("Подстроить сенсор"), 180);
    stopButton = hart::MakeButton(this, "pnCheckStop", QStringLiteral("СТОП"), 180);
    stopButton->setColors(QColor(200, 0, 0), Qt::white);
    stopButton->hide();
    ws::EnableTree(trimButton, false);
    connect(trimButton, &ws::ButtonPanel::pressed, this, [this] { StartTrim(); });
    connect(stopButton, &ws::ButtonPanel::pressed, this, [this] { Stop(); });
    values->setVerticalSpacing(6);
    values->setRowMinimumHeight(5, 8);
    values->addWidget(trimButton, 6, 0, 1, 2);
    // Shares the cell with trimButton; ShowButtons keeps one of them visible, so the two swap in
    // place.
    values->addWidget(stopButton, 6, 0, 1, 2);

    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addLayout(grid);
    row->addLayout(values);
    row->addStretch(1);
    row->setAlignment(grid, Qt::AlignTop);
    row->setAlignment(values, Qt::AlignTop);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->addWidget(inputClosedWarning);
    column->addWidget(stateText);
    column->addLayout(row);
    column->addStretch(1);
    setVisible(true);
    Refresh();
}

void SensorTrimPage::ShowButtons(bool idle) {
    trimButton->setVisible(idle);
    stopButton->setVisible(!idle);
}

void SensorTrimPage::ShowChannelLimits(int channel) {
    // An index outside 0..3 leaves the edits alone; OnLibraryEvent relies on this when it passes
    // on firstHartChannel.
    if (channel < 0 || channel > 3) return;
    pminEdit->setText(ws::FormatValue(dev_.dut[channel].lowerLimitKpa, 3));
    pmaxEdit->setText(ws::FormatValue(dev_.dut[channel].upperLimitKpa, 3));
}

void SensorTrimPage::StartTrim() {
    ShowButtons(false);
    stateText->clear();
    stateText->show();
    const float pmin = ws::EditToFloat(pminEdit);
    const float pmax = ws::EditToFloat(pmaxEdit);
    const float corridor = ws::EditToFloat(corridorEdit);
    // The record gets the values before they are checked, so a refused trim still leaves them
    // there; the task is not started in that case.
    dev_.trimPmin = pmin;
    dev_.trimPmax = pmax;
    dev_.trimHoldTime = hart::HoldSeconds(ws::EditToFloat(holdTimeEdit));
    dev_.trimCorridor = corridor;

    // Pmin = Pmax or a corridor of 0 would leave the trim waiting for ever.
    std::array<hart::TrimChannel, 4> channels;
    for (int i = 0; i < 4; ++i) {
        // The toggle's caption doubles as its state: inclusion is read by comparing with this
        // text, so a reworded caption would make the channel count as excluded.
        const bool included = channelToggles[i]->caption() == QStringLiteral("Да");
        dev_.sensorTrimIncluded[i] = included ? 1 : 0;
        channels[static_cast<size_t>(i)] = {included, dev_.hart[i].present != 0,
                                            dev_.dut[i].lowerLimitKpa, dev_.dut[i].upperLimitKpa};
    }
    const hart::TrimProblem problem = hart::CheckSensorTrim(pmin, pmax, corridor, channels);
    if (problem != hart::TrimProblem::None) {
        ws::ShowMessageText(hart::TrimProblemText(problem));
        // Undoes the switch to the stop button made on entry, since no task was started.
        ShowButtons(true);
        return;
    }
    // Old deviations go before the start: WatchTrim reads its result out of these cells, and a
    // value from an earlier trim would pass for a new one.
    for (auto& row : deviationCells)
        for (QLabel* cell : row) cell->clear();
    // A nonzero result is taken as a failed start: no watch begins, so nothing is recorded for
    // that attempt.
    if (StartTask(ORVEL_TASK_HART_SENSOR_TRIM) != 0) return;
    for (int i = 0; i < 4; ++i) {
        if (dev_.sensorTrimIncluded[i] != 0 && dev_.hart[i].present != 0)
            trims_[i].Start(hart::OperationSensorTrim(), ORVEL_TASK_HART_SENSOR_TRIM, i,
                            QString::number(dev_.hart[i].deviceId));
    }
}

void SensorTrimPage::Stop() {
    ShowButtons(true);
    stateText->clear();
    // A measurement pass replaces the trim.
    StartTask(ORVEL_TASK_MEASURE);
}

void SensorTrimPage::ToggleChannel(int channel) {
    if (channel < 0 || channel > 3) return;
    // The limits are reloaded only when SwitchInclusion returns true; this overwrites pressures
    // typed in before.
    if (hart::SwitchInclusion(dev_, channel)) ShowChannelLimits(channel);
    Refresh();
}

void SensorTrimPage::Refresh() {
    inputClosedWarning->setVisible(dev_.family == ORVEL_FAMILY_ORVEL && dev_.inputValve == 0 &&
                                   dev_.pressureSource != ORVEL_SOURCE_EXTERNAL_MODULE);
    const int t = dev_.taskCode;
    // hartPointIndex counts from 1: 1 gives column 0 (P min), 2 gives column 1 (P max). A 0 gives
    // -1 and is dropped by the range test below, so earlier values stay in the grid.
    const int point = dev_.hartPointIndex - 1;
    if (t == ORVEL_TASK_HART_SENSOR_TRIM && point >= 0 && point <= 1) {
        for (int r = 0; r < 4; ++r)
            deviationCells[r][point]->setText(dev_.sensorTrimIncluded[r] != 0
                                                  ? ws::FormatValue(dev_.channels[r].deviation, 3)
                                                  : QString());
    }
    // A measurement task counts as idle, so a finished or stopped trim gets its start button back
    // here, without a separate signal.
    if (t == ORVEL_TASK_MEASURE) {
        ShowButtons(true);
        stateText->clear();
    }
    const bool anyIncluded = hart::ShowChannelToggles(channelToggles, dev_);
    ws::EnableTree(trimButton, t == ORVEL_TASK_MEASURE && anyIncluded);
    if (t == ORVEL_TASK_HART_SENSOR_TRIM) stateText->setText(ws::LibraryText(dev_.stateText));
}

void SensorTrimPage::WatchTrim(int kind) {
    const int t = dev_.taskCode;
    for (hart::OperationWatch& trim : trims_) {
        if (!trim.Active()) continue;
        // Noted before the finish below, so that an error arriving together with the final message
        // still counts against the trim.
        if (dev_.errorCode != 0) trim.NoteError(ws::LibraryText(dev_.errorText));
        const bool done = kind == ORVEL_MSG_HART_SENSOR_TRIM_DONE;
        // Still running, so wait. If the task code has changed without the done message, as after
        // Stop, control falls through and the trim is recorded as interrupted.
        if (!done && t == ORVEL_TASK_HART_SENSOR_TRIM) continue;
        const QLabel* const* row = deviationCells[trim.Channel()].data();
        // Success needs the done message and no noted error. A trim that finished with errors is
        // recorded as unsuccessful, yet still with its two deviations.
        trim.Finish(session_.events, done && !trim.HadErrors(),
                    done ? QStringLiteral("приведённая погрешность, %: P min %1, P max %2")
                               .arg(row[0]->text(), row[1]->text())
                         : QStringLiteral("подстройка прервана"));
    }
}

void SensorTrimPage::OnLibraryEvent(int kind, int, intptr_t) {
    // Must precede WatchTrim, which copies the deviation texts from the cells this call fills.
    Refresh();
    if (kind == ORVEL_MSG_HART_SEARCH_DONE) ShowChannelLimits(dev_.firstHartChannel);
    if (kind == ORVEL_MSG_HART_SENSOR_TRIM_DONE)
        ws::ShowMessageText(QStringLiteral("Подстройка завершена"));
    WatchTrim(kind);
}

}  // namespace arm
