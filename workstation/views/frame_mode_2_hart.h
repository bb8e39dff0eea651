// The HART workspace (mode 2); its content comes with the HART work.
#ifndef ARM_VIEWS_FRAME_MODE_2_HART_H
#define ARM_VIEWS_FRAME_MODE_2_HART_H

#include "view_frame.h"

namespace arm {

class TFrame_Mode_2_HART : public TCaptionedViewFrame {
    Q_OBJECT
  public:
    TFrame_Mode_2_HART(const ViewContext& context, QWidget* parent)
        : TCaptionedViewFrame(context, "Frame_Mode_2_HART1", "HART", parent) {}
};

}  // namespace arm

#endif
