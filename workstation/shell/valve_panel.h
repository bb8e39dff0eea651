// The vent and input buttons under the mode panels: "ВКЛ./ОТКЛ. Сброс" for
// every calibrator, "ВКЛ./ОТКЛ. Вход" for an Orvel. Each pair lies at one
// spot and at most one of a pair is seen, the one that changes the valve's
// present state; without a calibrator none is. A press writes the wished
// valve states into the record and starts the control task.
#ifndef ARM_SHELL_VALVE_PANEL_H
#define ARM_SHELL_VALVE_PANEL_H

#include <QBoxLayout>
#include <QObject>

#include "support/button_panel.h"
#include "workstation_context.h"

namespace arm {

class ValvePanel : public QObject {
    Q_OBJECT
  public:
    // Adds the two spots to the end of `column`, a layout of `area`.
    ValvePanel(WorkstationContext& context, QBoxLayout* column, QWidget* area);

    // Object names pn_Mode_8_VENT_ON, pn_Mode_8_VENT_OFF, pn_Mode_8_INPUT_ON
    // and pn_Mode_8_INPUT_OFF.
    ws::ButtonPanel* ventOn = nullptr;
    ws::ButtonPanel* ventOff = nullptr;
    ws::ButtonPanel* inputOn = nullptr;
    ws::ButtonPanel* inputOff = nullptr;

    void HideAll();
    // A calibrator has connected: the buttons follow its valves afresh.
    void Reconnected();
    // Shows the button of each pair that matches the record's valves.
    void FollowValves();
    // An Orvel whose pressure comes from the external module has its valves
    // out of reach: the buttons are greyed and offer to open.
    void FollowPressureSource();

  private:
    ws::ButtonPanel* AddButton(QWidget* area, const char* name, const char* caption,
                               const char* hint, const QColor& color, const QColor& text);
    void Press(ws::ButtonPanel* button);

    WorkstationContext& context_;
    // A record state equal to its remembered one leaves an Orvel's pair as
    // it is. -1 from the first connection on, so that the buttons follow
    // whatever the calibrator reports.
    int rememberedInput_ = 0;
    int rememberedVent_ = 0;
};

}  // namespace arm

#endif
