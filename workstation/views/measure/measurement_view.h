// The measurement view (mode 1): the calibrator's reference pressure in the
// display unit with its type, rate and the barometer, the bar gauges of the
// sensor ranges and, for the Brask family, the set-point regulation panel.
#ifndef ARM_VIEWS_MEASURE_MEASUREMENT_VIEW_H
#define ARM_VIEWS_MEASURE_MEASUREMENT_VIEW_H

#include <QGroupBox>
#include <QLabel>

#include "fitted_label.h"
#include "gauge_bar.h"
#include "regulation_panel.h"
#include "view_base.h"

namespace arm {

class MeasurementView : public ViewBase {
    Q_OBJECT
  public:
    MeasurementView(const ViewContext& context, QWidget* parent);

    void OnLibraryEvent(int kind, int detail, intptr_t value) override;

    // Gauge scales, positions and limit labels from the model record and the
    // settings; nothing while no model record is loaded.
    void SetupGauges();
    // Moves the gauge bars to the current pressure.
    void UpdateGauges();
    // The regulation panel belongs to the Brask family only.
    void ShowRegulationPanel();
    // The set-point edit shows `text` (the set-point bounds changed).
    void ShowSetpointText(const QString& text);

    QLabel* pressureTypeLabel;
    QLabel* unitLabel;
    QFrame* readingPanel;
    FittedLabel* readingLabel;
    QGroupBox* rateBox;
    QLabel* rateLabel;
    QGroupBox* barometerBox;
    QLabel* barometerLabel;
    QFrame* gaugePanel;
    GaugeBar* mainGauge;
    GaugeBar* secondGauge;
    QLabel* mainGaugeMin;
    QLabel* mainGaugeMax;
    QLabel* secondGaugeMin;
    QLabel* secondGaugeMax;
    QLabel* mainGaugeStartMark;
    QLabel* mainGaugeEndMark;
    QLabel* mainGaugeNumber;
    QLabel* secondGaugeNumber;
    RegulationPanel* regulationPanel;

  private:
    void ShowPressure(const orvel::TDev& dev);
    void ClearForNoLink();
    void PlaceLabel(QLabel* label, int left);
};

}  // namespace arm

#endif
