// "Токовый выход": checks the transmitters' current outputs at 4, 12 and
// 20 mA and trims them. A grid shows each included channel's deviation per
// point; the toggles include or exclude a channel (the flags are shared with
// the library and the sensor trim view); while a check or trim runs, the
// task's channel and state texts are shown and its point is highlighted.
#ifndef ARM_VIEWS_HART_CURRENT_OUTPUT_PAGE_H
#define ARM_VIEWS_HART_CURRENT_OUTPUT_PAGE_H

#include <array>

#include "channel_rows.h"
#include "hart_operation.h"
#include "view_base.h"

class QLabel;

namespace ws {
class ButtonPanel;
}

namespace arm {

class CurrentOutputPage : public ViewBase {
    Q_OBJECT
  public:
    CurrentOutputPage(const ViewContext& context, QWidget* parent);

    void OnLibraryEvent(int kind, int detail, intptr_t value) override;

    // Operator actions: the check, trim and stop buttons and a channel's
    // include toggle.
    void StartCheck();
    void StartTrim();
    void Stop();
    void ToggleChannel(int channel);  // 0..3
    // 0 when a check or trim may start; -1 or -2 after its message.
    int ValidateCurrentStart();
    // The grid, the toggles, the buttons and the running task's texts from
    // the record.
    void Refresh();

    QLabel* channelText;
    QLabel* stateText;
    ws::ButtonPanel* checkButton;
    ws::ButtonPanel* trimButton;
    ws::ButtonPanel* stopButton;
    std::array<QLabel*, 3> pointPanels{};  // Panel_4mA, Panel_12mA, Panel_20mA
    hart::ChannelToggles channelToggles{};
    hart::DeviationCells<3> deviationCells{};  // pn_r<r>_c<c>

  private:
    void StartCurrentTask(OrvelTask task);
    void ShowButtons(bool idle);
    void WatchTrim();

    int lastNotice_ = 0;
    int lastTask_ = 0;
    // A trim changes every included device; one report per device.
    std::array<hart::OperationWatch, 4> trims_;
};

}  // namespace arm

#endif
