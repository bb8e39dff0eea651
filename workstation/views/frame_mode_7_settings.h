// The calibrator settings views of the two families (mode 7); their content
// comes with the settings work.
#ifndef ARM_VIEWS_FRAME_MODE_7_SETTINGS_H
#define ARM_VIEWS_FRAME_MODE_7_SETTINGS_H

#include "view_frame.h"

namespace arm {

class TFrame_Mode_7_Setings_Brask : public TCaptionedViewFrame {
    Q_OBJECT
public:
    TFrame_Mode_7_Setings_Brask(WorkstationContext& context, QWidget* parent)
        : TCaptionedViewFrame(context, "Frame_Mode_7_Setings_Brask1", "Настройки", parent) {}
};

class TFrame_Mode_7_Setings_Orvel : public TCaptionedViewFrame {
    Q_OBJECT
public:
    TFrame_Mode_7_Setings_Orvel(WorkstationContext& context, QWidget* parent)
        : TCaptionedViewFrame(context, "Frame_Mode_7_Setings_Orvel1", "Настройки", parent) {}
};

}  // namespace arm

#endif
