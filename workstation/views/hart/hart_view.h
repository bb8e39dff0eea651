// The HART workspace (mode "HART"): the search and parameter frame on top,
// and below it two tab-like captions that switch between the current output
// frame ("Токовый выход") and the sensor trim frame ("Сенсор").
//
// The container shows the library's HART errors once each and hands every
// notification to its three frames (parameters, current output, sensor).
#ifndef ARM_VIEWS_HART_HART_VIEW_H
#define ARM_VIEWS_HART_HART_VIEW_H

#include "current_output_page.h"
#include "device_page.h"
#include "sensor_trim_page.h"
#include "view_base.h"

class QLabel;

namespace arm {

class HartView : public ViewBase {
    Q_OBJECT
  public:
    HartView(const ViewContext& context, QWidget* parent);

    void OnLibraryEvent(int kind, int detail, intptr_t value) override;

    // The clicked caption selects its panel.
    void SelectTab(QLabel* caption);

    HartDevicePage* devicePage;
    CurrentOutputPage* currentOutputPage;
    SensorTrimPage* sensorTrimPage;
    QLabel* currentTab;
    QLabel* sensorTab;
    QFrame* currentPanel;
    QFrame* sensorPanel;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace arm

#endif
