/*
 * Runs the output current check and trim as library tasks and shows their progress from the shared
 * record. A button validates the start, swaps the buttons and starts the task; after that the page
 * is driven by library events. Each event repaints the page, brings back the idle buttons once the
 * library is measuring, announces a finished task and lets WatchTrim close the reports of the
 * trimmed devices.
 */
#include "current_output_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "channel_rows.h"
#include "hart_rules.h"
#include "hart_texts.h"
#include "hart_widgets.h"
#include "orvel/tdev.h"
#include "support/button_panel.h"
#include "support/dialogs.h"
#include "support/number_format.h"
#include "support/record_qstring.h"
#include "support/widget_tree.h"

namespace arm {

CurrentOutputPage::CurrentOutputPage(const ViewContext& context, QWidget* parent)
    : ViewBase(context, QStringLiteral("Frame_Mode_2_2_HART1"), parent) {
    channelText = hart::MakeLabel(this, "lab_InfoCh", QString(), hart::kInfoColor, true);
    stateText = hart::MakeLabel(this, "lab_InfoDo", QString(), hart::kInfoColor, true);
    checkButton = hart::MakeButton(this, "pnCheck", QStringLiteral("Проверить"), 160);
    trimButton = hart::MakeButton(this, "pnTune", QStringLiteral("Подстроить"), 160);
    stopButton = hart::MakeButton(this, "pnCheckStop", QStringLiteral("СТОП"), 160);
    stopButton->setColors(QColor(200, 0, 0), Qt::white);
    stopButton->hide();
    ws::EnableTree(checkButton, false);
    ws::EnableTree(trimButton, false);
    connect(checkButton, &ws::ButtonPanel::pressed, this, [this] { StartCheck(); });
    connect(trimButton, &ws::ButtonPanel::pressed, this, [this] { StartTrim(); });
    connect(stopButton, &ws::ButtonPanel::pressed, this, [this] { Stop(); });

    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    const std::vector<QLabel*> heads =
        hart::AddColumnHeads(this, grid,
                             {{"Panel_Ch", QStringLiteral("Канал")},
                              {"Panel_On", QStringLiteral("Вкл.")},
                              {"Panel_4mA", QStringLiteral("4 мА")},
                              {"Panel_12mA", QStringLiteral("12 мА")},
                              {"Panel_20mA", QStringLiteral("20 мА")}});
    // The heads for the channel number and the toggle are skipped; the remaining three fill the
    // array exactly, so panel 0 is 4 mA, 1 is 12 mA and 2 is 20 mA. Refresh relies on this order
    // when it compares with hartPointIndex. Another point head would write past the end of the
    // array.
    std::copy(heads.begin() + 2, heads.end(), pointPanels.begin());
    hart::AddChannelRows(this, grid, channelToggles, deviationCells,
                         [this](int channel) { ToggleChannel(channel); });

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(checkButton);
    buttons->addWidget(trimButton);
    buttons->addWidget(stopButton);
    buttons->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addLayout(grid);
    row->addLayout(buttons);
    row->addStretch(1);
    row->setAlignment(grid, Qt::AlignTop);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->addWidget(channelText);
    column->addWidget(stateText);
    column->addLayout(row);
    column->addStretch(1);
    setVisible(true);
    // Comes last because Refresh uses the buttons, the point panels and the grid cells without
    // null checks.
    Refresh();
}

void CurrentOutputPage::ShowButtons(bool idle) {
    checkButton->setVisible(idle);
    trimButton->setVisible(idle);
    stopButton->setVisible(!idle);
}

int CurrentOutputPage::ValidateCurrentStart() {
    std::array<hart::ChannelState, 4> channels;
    for (int i = 0; i < 4; ++i) {
        channels[i] = {dev_.hart[i].present != 0, dev_.hart[i].pollingAddress,
                       dev_.currentCheck[i].included != 0};
    }
    // The verdict's message is shown here, so StartCurrentTask only has to test the code and
    // leave.
    const hart::CurrentStartVerdict verdict =
        hart::ValidateCurrentStart(dev_.healthyChannels, channels);
    if (verdict.code != 0) ws::ShowMessageText(hart::CurrentStartText(verdict));
    return verdict.code;
}

void CurrentOutputPage::StartCurrentTask(OrvelTask task) {
    if (ValidateCurrentStart() != 0) return;
    ShowButtons(false);
    // Zero from StartTask means the task was started. A check stops here as well: only a trim
    // opens watches that end in a report.
    if (StartTask(task) != 0 || task != ORVEL_TASK_HART_CURRENT_TRIM) return;
    for (int i = 0; i < 4; ++i) {
        // An included channel without a device gets no watch. The device's number is taken at the
        // start, so the report names the device the trim began with.
        if (dev_.hart[i].present != 0 && dev_.currentCheck[i].included != 0)
            trims_[i].Start(hart::OperationCurrentTrim(), task, i,
                            QString::number(dev_.hart[i].deviceId));
    }
}

void CurrentOutputPage::StartCheck() {
    StartCurrentTask(ORVEL_TASK_HART_CURRENT_CHECK);
}

void CurrentOutputPage::StartTrim() {
    StartCurrentTask(ORVEL_TASK_HART_CURRENT_TRIM);
}

// Replaces the running task with the one that leaves the fixed current. A trim in progress is not
// closed here: WatchTrim sees the changed task code at a later event and reports it as
// interrupted.
void CurrentOutputPage::Stop() {
    ShowButtons(true);
    channelText->clear();
    stateText->clear();
    StartTask(ORVEL_TASK_HART_LEAVE_FIXED);
}

void CurrentOutputPage::ToggleChannel(int channel) {
    if (channel < 0 || channel > 3) return;
    hart::SwitchInclusion(dev_, channel);
    Refresh();
}

void CurrentOutputPage::Refresh() {
    for (int r = 0; r < 4; ++r) {
        const orvel::THartCurrentCheck& check = dev_.currentCheck[r];
        // The cells of a left-out channel are blanked, although its deviations stay in the record.
        for (int c = 0; c < 3; ++c)
            deviationCells[r][c]->setText(
                check.included != 0 ? ws::FormatValue(check.deviation[c], 3) : QString());
    }
    const bool anyIncluded = hart::ShowChannelToggles(channelToggles, dev_);
    const int t = dev_.taskCode;
    // Both buttons need the library in its measurement loop and at least one found device that is
    // included.
    const bool canStart = t == ORVEL_TASK_MEASURE && anyIncluded;
    ws::EnableTree(checkButton, canStart);
    ws::EnableTree(trimButton, canStart);
    // Outside a check or trim the highlight is removed and the two texts are left alone;
    // OnLibraryEvent clears them when measurement resumes.
    if (t != ORVEL_TASK_HART_CURRENT_CHECK && t != ORVEL_TASK_HART_CURRENT_TRIM) {
        for (QLabel* panel : pointPanels) hart::SetCellColor(panel, ws::kViewColor);
        return;
    }
    const QString state = ws::LibraryText(dev_.stateText);
    channelText->setText(ws::LibraryText(dev_.channelText));
    stateText->setText(state);
    // Index 1, for example, highlights the 12 mA head and resets the other two. An index outside
    // 0..2 highlights none.
    for (int p = 0; p < 3; ++p)
        hart::SetCellColor(pointPanels[p],
                           p == dev_.hartPointIndex ? hart::kActivePointColor : ws::kViewColor);
    channelText->setVisible(!state.contains(QStringLiteral("Измерение")));
}

void CurrentOutputPage::WatchTrim() {
    const int t = dev_.taskCode;
    for (hart::OperationWatch& trim : trims_) {
        if (!trim.Active()) continue;
        // Errors are noted before the end is tested, so one that arrives together with the final
        // event still reaches the report.
        if (dev_.errorCode != 0) trim.NoteError(ws::LibraryText(dev_.errorText));
        const bool done =
            t == ORVEL_TASK_HART_CURRENT_TRIM && dev_.noticeCode == ORVEL_NOTICE_HART_DONE;
        // The task is still running, so the watch stays open. Past this line the trim has either
        // finished or given way to another task.
        if (!done && t == ORVEL_TASK_HART_CURRENT_TRIM) continue;
        // The errors of the task may come from other channels (leaving the
        // fixed current addresses every usable channel): the trim of this
        // device went through when the check after it measured it.
        const orvel::THartCurrentCheck& check = dev_.currentCheck[trim.Channel()];
        // Starts false for an interrupted trim and stays so. After a finished one, a single
        // deviation that is not finite, such as NaN at 12 mA, makes the device's result a failure.
        bool measured = done;
        for (float d : check.deviation) measured = measured && std::isfinite(d);
        trim.Finish(session_.events, measured,
                    done ? QStringLiteral("отклонения после подстройки, %: %1 %2 %3")
                               .arg(ws::FormatValue(check.deviation[0], 3),
                                    ws::FormatValue(check.deviation[1], 3),
                                    ws::FormatValue(check.deviation[2], 3))
                         : QStringLiteral("подстройка прервана"));
    }
}

void CurrentOutputPage::OnLibraryEvent(int, int, intptr_t) {
    Refresh();
    const int t = dev_.taskCode;
    const int notice = dev_.noticeCode;
    if (t == ORVEL_TASK_MEASURE) {
        ShowButtons(true);
        channelText->clear();
        stateText->clear();
    }
    // The task is compared too, because a check and a trim end with the same notice: a trim that
    // follows a check would otherwise finish without its message.
    const bool noticeNew = notice != lastNotice_ || t != lastTask_;
    lastNotice_ = notice;
    lastTask_ = t;
    if (noticeNew && notice == ORVEL_NOTICE_HART_DONE) {
        if (t == ORVEL_TASK_HART_CURRENT_CHECK)
            ws::ShowMessageText(QStringLiteral("Проверка завершена"));
        else if (t == ORVEL_TASK_HART_CURRENT_TRIM)
            ws::ShowMessageText(QStringLiteral("Подстройка завершена"));
    }
    // Runs at each event, not just at new notices, since an interrupted trim shows only in the
    // changed task code.
    WatchTrim();
}

}  // namespace arm
