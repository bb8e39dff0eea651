// The set-point regulation panel of the Brask family: the set-point edit,
// six step buttons and the regulation switch. It writes the set-point and the
// controller mode into the shared record and starts a measurement pass,
// which carries the change to the calibrator.
#ifndef ARM_VIEWS_MEASURE_REGULATION_PANEL_H
#define ARM_VIEWS_MEASURE_REGULATION_PANEL_H

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <cstdint>

#include "support/button_panel.h"
#include "support/view_context.h"

namespace arm {

class RegulationPanel : public QFrame {
    Q_OBJECT
  public:
    RegulationPanel(const ViewContext& context, QWidget* parent);

    void OnLibraryEvent(int kind, int detail, intptr_t value);

    // Takes the edit's value (display unit) as the new set-point; false (and
    // nothing sent) when the edit holds no number.
    bool ApplySetpoint();

    // A typed value not yet applied (the edit is yellow and not refreshed).
    bool Edited() const { return edited_; }

    QLineEdit* setpointEdit;
    QFrame* stepPanel;
    std::array<ws::ButtonPanel*, 6> stepButtons{};
    ws::ButtonPanel* regulateButton;
    ws::ButtonPanel* stopRegulationButton;
    // Says where the set-point is typed that a value beyond the range was
    // replaced by the range's limit; empty otherwise.
    QLabel* setpointNote;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // `tag` is the step in thousandths: 100, 10, 1, -1, -10, -100.
    void StepSetpoint(int tag);
    void SwitchRegulation(bool on);
    void SetEdited(bool edited);

    ViewContext context_;
    bool edited_ = false;
};

}  // namespace arm

#endif
