/*
 * Builds the channel grid and keeps its toggles in step with the record. A press travels from the
 * toggle to the page's callback, which flips the flag through SwitchInclusion and then repaints
 * through ShowChannelToggles. The toggles hold no state of their own: the included flag in the
 * record decides their captions.
 */
#include "channel_rows.h"

#include <QGridLayout>
#include <QLabel>

#include "hart_widgets.h"
#include "orvel/tdev.h"
#include "support/button_panel.h"
#include "support/widget_tree.h"

namespace arm::hart {

std::vector<QLabel*> AddColumnHeads(QWidget* page, QGridLayout* grid,
                                    const std::vector<ColumnHead>& heads) {
    const int columns = static_cast<int>(heads.size());
    grid->addWidget(
        MakeLabel(page, "StaticText1", QStringLiteral("Отклонение, %"), Qt::black, true), 0, 0, 1,
        columns, Qt::AlignHCenter);
    std::vector<QLabel*> labels;
    for (int c = 0; c < columns; ++c) {
        const ColumnHead& head = heads[static_cast<std::size_t>(c)];
        labels.push_back(
            MakeCell(page, QString::fromLatin1(head.name), head.caption, ws::kViewColor));
        grid->addWidget(labels.back(), 1, c);
    }
    return labels;
}

ws::ButtonPanel* AddChannelRow(QWidget* page, QGridLayout* grid, int channel,
                               std::span<QLabel*> deviationCells,
                               const std::function<void(int)>& toggled) {
    // Rows 0 and 1 belong to the title and the heads, so channel 0 lands in row 2 and channel 3 in
    // row 5.
    const int row = 2 + channel;
    grid->addWidget(MakeCell(page, QStringLiteral("Panel_Ch%1").arg(channel + 1),
                             QString::number(channel + 1), ws::kViewColor),
                    row, 0);
    ws::ButtonPanel* toggle =
        MakeButton(page, QByteArray("pn_OnOff_" + QByteArray::number(channel + 1)).constData(),
                   QString(), 80, 26);
    toggle->setProperty("tag", channel);
    // The lambda copies `toggled`, so the caller may pass a temporary. With `page` as the context
    // object the connection ends when the page is destroyed.
    QObject::connect(toggle, &ws::ButtonPanel::pressed, page,
                     [toggled, channel] { toggled(channel); });
    grid->addWidget(toggle, row, 1);
    for (std::size_t point = 0; point < deviationCells.size(); ++point) {
        // These names count from 0, unlike the number cell and the toggle: channel 0 gives
        // "Panel_Ch1" but "pn_r0_c0". The new label is stored in the caller's array through the
        // span.
        deviationCells[point] = MakeCell(page, QStringLiteral("pn_r%1_c%2").arg(channel).arg(point),
                                         QString(), kCellColor);
        grid->addWidget(deviationCells[point], row, 2 + static_cast<int>(point));
    }
    return toggle;
}

bool SwitchInclusion(orvel::TDev& dev, int channel) {
    int32_t& included = dev.currentCheck[channel].included;
    // Any nonzero flag counts as included, and the result is always 0 or 1.
    included = included != 0 ? 0 : 1;
    return included != 0;
}

bool ShowChannelToggles(const ChannelToggles& toggles, const orvel::TDev& dev) {
    bool anyIncluded = false;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        ws::ButtonPanel* toggle = toggles[static_cast<std::size_t>(channel)];
        const bool present = dev.hart[channel].present != 0;
        const bool included = dev.currentCheck[channel].included != 0;
        ws::EnableTree(toggle, present);
        toggle->setCaption(!present   ? QString()
                           : included ? QStringLiteral("Да")
                                      : QStringLiteral("нет"));
        // The flag can stay set for a channel without a device, so presence is tested too.
        anyIncluded = anyIncluded || (present && included);
    }
    return anyIncluded;
}

}  // namespace arm::hart
