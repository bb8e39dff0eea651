// Calibrator settings of the Brask family (the regulating calibrator):
// pressure type, unit, decimals, averaging, automatic range selection and
// the two readiness corridors; serial number, production date, working
// range, firmware version and model.
#ifndef ARM_VIEWS_SETTINGS_BRASK_SETTINGS_VIEW_H
#define ARM_VIEWS_SETTINGS_BRASK_SETTINGS_VIEW_H

#include "settings_view_base.h"

namespace arm {

class BraskSettingsView : public SettingsViewBase {
    Q_OBJECT
  public:
    BraskSettingsView(const ViewContext& context, SettingsViewLinks links = {},
                      QWidget* parent = nullptr);

    void OnLibraryEvent(int kind, int detail, intptr_t value) override;
    // Fills the controls from the record once after each read (the
    // identity-read flag is cleared when done).
    void ShowSettings();
    void RebuildPressureTypes();

    QComboBox* autoRangeCombo;
    QLineEdit* corridor2Edit;
    QLineEdit* workingRangeEdit;
    QLineEdit* modelEdit;

    // Automatic range selection as stored in the settings block: 1 is a
    // fixed range (the measurement view's gauges read it so), anything
    // else automatic.
    static constexpr int32_t kAutoRangeOn = 0;
    static constexpr int32_t kAutoRangeOff = 1;

  protected:
    void CopyControlsToDev() override;
    bool ZeroAllowedByDevice() const override;
    bool ReadDisabledByWrite() const override { return true; }
};

}  // namespace arm

#endif
