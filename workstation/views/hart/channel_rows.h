// The channel grid the current-output and sensor-trim pages share: a title
// over the columns, a head per column, and a row per calibrator channel with
// its number, a toggle that includes the channel or leaves it out, and a
// deviation cell per point. Both pages include and leave out through the
// same flag of the shared record (the library reads it too), so a channel
// left out of the current check is left out of the sensor trim as well.
#ifndef ARM_VIEWS_HART_CHANNEL_ROWS_H
#define ARM_VIEWS_HART_CHANNEL_ROWS_H

#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

class QGridLayout;
class QLabel;
class QWidget;

namespace orvel {
struct TDev;
}

namespace ws {
class ButtonPanel;
}

namespace arm::hart {

constexpr int kChannelCount = 4;

using ChannelToggles = std::array<ws::ButtonPanel*, kChannelCount>;
template <std::size_t Points>
using DeviationCells = std::array<std::array<QLabel*, Points>, kChannelCount>;

struct ColumnHead {
    const char* name;  // objectName
    QString caption;
};

// Rows 0 and 1 of `grid`: the title "Отклонение, %" over all columns and the
// heads below it. Returns the heads in column order.
std::vector<QLabel*> AddColumnHeads(QWidget* page, QGridLayout* grid,
                                    const std::vector<ColumnHead>& heads);

// The row of `channel` (0..3) below the heads: the number cell
// "Panel_Ch<n>", the toggle "pn_OnOff_<n>" (tag: the channel) and the cells
// "pn_r<channel>_c<point>". A press on the toggle calls `toggled(channel)`.
ws::ButtonPanel* AddChannelRow(QWidget* page, QGridLayout* grid, int channel,
                               std::span<QLabel*> deviationCells,
                               const std::function<void(int)>& toggled);

template <std::size_t Points>
void AddChannelRows(QWidget* page, QGridLayout* grid, ChannelToggles& toggles,
                    DeviationCells<Points>& deviationCells,
                    const std::function<void(int)>& toggled) {
    for (int channel = 0; channel < kChannelCount; ++channel)
        toggles[static_cast<std::size_t>(channel)] = AddChannelRow(
            page, grid, channel, deviationCells[static_cast<std::size_t>(channel)], toggled);
}

// Includes a left-out channel or leaves out an included one; returns whether
// it is included now. `channel` is 0..3.
bool SwitchInclusion(orvel::TDev& dev, int channel);

// Each toggle as its channel stands in the record: usable only with a found
// device, then "Да" (included) or "нет", empty without a device. True when
// some found device is included.
bool ShowChannelToggles(const ChannelToggles& toggles, const orvel::TDev& dev);

}  // namespace arm::hart

#endif
