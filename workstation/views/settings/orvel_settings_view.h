// Calibrator settings of the Orvel family (the measuring calibrator with
// up to two pressure modules and an optional external module): pressure
// module and sub-range, pressure type, unit, decimals, averaging and the
// readiness corridor; serial number, production date, module ranges and
// model.
#ifndef ARM_VIEWS_SETTINGS_ORVEL_SETTINGS_VIEW_H
#define ARM_VIEWS_SETTINGS_ORVEL_SETTINGS_VIEW_H

#include "settings_view_base.h"

namespace arm {

class OrvelSettingsView : public SettingsViewBase {
    Q_OBJECT
  public:
    OrvelSettingsView(const ViewContext& context, SettingsViewLinks links = {},
                      QWidget* parent = nullptr);

    void OnLibraryEvent(int kind, int detail, intptr_t value) override;
    // The sensor, sub-range and pressure-type lists from the model record.
    void RebuildLists();
    void ShowSettings();
    // The code written to the pressure-source field for a sensor entry: the
    // entry's index, except that with three entries the third is the
    // external module (code 3).
    int SensorCode(int entry) const;
    void SensorChosen();

    QComboBox* sensorCombo;
    QComboBox* subRangeCombo;
    QLabel* subRangeLabel;
    QComboBox* externalClassCombo;
    QLabel* externalClassLabel;
    QLineEdit* module1RangeEdit;
    QLineEdit* module2RangeEdit;
    QLineEdit* modelEdit;

  protected:
    void CopyControlsToDev() override;
    bool ZeroAllowedByDevice() const override;
    bool ZeroClickIgnored() const override;
    bool ReadDisabledByWrite() const override { return false; }

  private:
    void ClearForLostLink();
};

}  // namespace arm

#endif
