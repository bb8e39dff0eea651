// The verification run view (mode 4); its content comes with the
// verification run.
#ifndef ARM_VIEWS_FRAME_MODE_4_POV_H
#define ARM_VIEWS_FRAME_MODE_4_POV_H

#include "view_frame.h"

namespace arm {

class TFrame_Mode_4_Pov : public TCaptionedViewFrame {
    Q_OBJECT
  public:
    TFrame_Mode_4_Pov(const ViewContext& context, QWidget* parent)
        : TCaptionedViewFrame(context, "Frame_Mode_4_Pov1", "Измерения и поверка ДД", parent) {}

    // Channel captions and the spreadsheet programs found (end of start-up).
    virtual void InitView() {}
    // Re-applies the hand-entry choice, as a click on its check box would.
    virtual void cbHandInputClick() {}
};

}  // namespace arm

#endif
