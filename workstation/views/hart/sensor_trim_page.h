// "Сенсор": trims the included transmitters' pressure sensors at two
// pressures Pmin and Pmax. The library brings the calibrator to each
// pressure (an Orvel asks the operator), waits until it is stable and writes
// the reference pressure into every included device; the grid shows each
// channel's reduced error at the two points as the trim goes.
#ifndef ARM_VIEWS_HART_SENSOR_TRIM_PAGE_H
#define ARM_VIEWS_HART_SENSOR_TRIM_PAGE_H

#include <array>

#include "channel_rows.h"
#include "hart_operation.h"
#include "view_base.h"

class QLabel;
class QLineEdit;

namespace ws {
class ButtonPanel;
}

namespace arm {

class SensorTrimPage : public ViewBase {
    Q_OBJECT
  public:
    SensorTrimPage(const ViewContext& context, QWidget* parent);

    void OnLibraryEvent(int kind, int detail, intptr_t value) override;

    // Operator actions: the trim and stop buttons and a channel's include
    // toggle.
    void StartTrim();
    void Stop();
    void ToggleChannel(int channel);  // 0..3
    // The input warning, the grid, the toggles and the buttons from the
    // record.
    void Refresh();

    QLabel* inputClosedWarning;
    QLabel* stateText;
    hart::ChannelToggles channelToggles{};
    hart::DeviationCells<2> deviationCells{};  // pn_r<r>_c<c>
    QLineEdit* pminEdit;
    QLineEdit* pmaxEdit;
    QLineEdit* holdTimeEdit;
    QLineEdit* corridorEdit;
    ws::ButtonPanel* trimButton;
    ws::ButtonPanel* stopButton;

  private:
    void ShowButtons(bool idle);
    void ShowChannelLimits(int channel);
    void WatchTrim(int kind);

    std::array<hart::OperationWatch, 4> trims_;
};

}  // namespace arm

#endif
