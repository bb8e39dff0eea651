#include "valve_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <utility>

#include "look.h"
#include "support/dialogs.h"
#include "support/widget_tree.h"

namespace arm {

ValvePanel::ValvePanel(WorkstationContext& context, QBoxLayout* column, QWidget* area)
    : QObject(area), context_(context) {
    // White lettering on pure red reads at 4:1 and on lime hardly at all:
    // the red is deepened and lime panels carry black lettering.
    ventOn = AddButton(area, "pn_Mode_8_VENT_ON", "ВКЛ. Сброс", "Сброс давления",
                       look::ReadableRed(), Qt::white);
    ventOff = AddButton(area, "pn_Mode_8_VENT_OFF", "ОТКЛ. Сброс", "Отключить сброс давления",
                        look::Lime(), Qt::black);
    inputOn = AddButton(area, "pn_Mode_8_INPUT_ON", "ВКЛ. Вход", "Открыть вход",
                        look::ReadableRed(), Qt::white);
    inputOff = AddButton(area, "pn_Mode_8_INPUT_OFF", "ОТКЛ. Вход", "Закрыть вход", look::Lime(),
                         Qt::black);
    for (auto pair : {std::pair{inputOn, inputOff}, std::pair{ventOn, ventOff}}) {
        auto* spot = new QWidget(area);
        auto* grid = new QGridLayout(spot);
        grid->setContentsMargins(0, 0, 0, 0);
        pair.first->setParent(spot);
        pair.second->setParent(spot);
        grid->addWidget(pair.first, 0, 0);
        grid->addWidget(pair.second, 0, 0);
        column->addWidget(spot);
    }
    HideAll();
}

ws::ButtonPanel* ValvePanel::AddButton(QWidget* area, const char* name, const char* caption,
                                       const char* hint, const QColor& color, const QColor& text) {
    auto* button = new ws::ButtonPanel(QString::fromUtf8(caption), area);
    button->setObjectName(name);
    button->setToolTip(QString::fromUtf8(hint));
    button->setFixedHeight(56);
    button->setColors(color, text);
    QFont f = button->captionLabel()->font();
    f.setPointSize(12);
    f.setBold(true);
    button->captionLabel()->setFont(f);
    connect(button, &ws::ButtonPanel::pressed, this, [this, button] { Press(button); });
    return button;
}

void ValvePanel::HideAll() {
    for (ws::ButtonPanel* button : {ventOn, ventOff, inputOn, inputOff}) button->hide();
}

void ValvePanel::Reconnected() {
    rememberedInput_ = rememberedVent_ = -1;
}

void ValvePanel::FollowValves() {
    const orvel::TDev* dev = context_.Dev();
    const bool present = dev->connected != 0;
    // Without a calibrator there is no valve to switch: a press would only
    // write wishes into the record and abandon what the library is doing,
    // possibly the reconnection.
    if (!present) {
        HideAll();
        return;
    }
    if (context_.isOrvel) {
        if (dev->inputValve != rememberedInput_) {
            inputOn->setVisible(dev->inputValve == 0);
            inputOff->setVisible(inputOn->isHidden());
        }
        if (dev->ventValve != rememberedVent_) ventOn->setVisible(dev->ventValve == 0);
    }
    if (context_.isBrask)
        ventOn->setVisible(dev->controllerMode != ORVEL_CONTROLLER_VENT && present);
    ventOff->setVisible(ventOn->isHidden() && present);
}

void ValvePanel::FollowPressureSource() {
    if (!context_.isOrvel) return;
    const orvel::TDev* dev = context_.Dev();
    const bool external = dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
    // Disabled, the captions turn silver (the button panel's look).
    for (ws::ButtonPanel* button : {ventOn, ventOff, inputOn, inputOff})
        ws::EnableTree(button, !external);
    if (external && dev->connected != 0) {
        ventOn->show();
        ventOff->hide();
        inputOn->show();
        inputOff->hide();
    }
}

void ValvePanel::Press(ws::ButtonPanel* button) {
    orvel::TDev* dev = context_.Dev();
    if (!dev || !button || dev->connected == 0) return;
    if (button == ventOn) {
        if (ws::AskYesNo("Выполнить сброс давления?", true) != 1) return;
        if (context_.isBrask) dev->controllerMode = ORVEL_CONTROLLER_VENT;
    }
    if (button == ventOff && context_.isBrask) dev->controllerMode = ORVEL_CONTROLLER_MEASURE;
    // The Brask measurement cycle sends a changed controller mode by itself.
    if (!context_.isOrvel) return;

    if (button == inputOff) {
        dev->inputValve = 0;
    } else if (button == inputOn) {
        dev->inputValve = 1;
        dev->ventValve = 0;
    } else if (button == ventOff) {
        dev->ventValve = 0;
    } else if (button == ventOn) {
        dev->ventValve = 1;
        dev->inputValve = 0;
    }
    // A flipped controller mode is the control step's cue to send the
    // valve states.
    dev->controllerMode = dev->controllerMode != ORVEL_CONTROLLER_MEASURE
                              ? ORVEL_CONTROLLER_MEASURE
                              : ORVEL_CONTROLLER_REGULATE;
    context_.SetTask(ORVEL_TASK_CONTROL);
}

}  // namespace arm
