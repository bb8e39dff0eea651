// The measurement graph (mode 6); its content comes with the graph work.
#ifndef ARM_VIEWS_FRAME_MODE_6_GRAPH_H
#define ARM_VIEWS_FRAME_MODE_6_GRAPH_H

#include "view_frame.h"

namespace arm {

class TFrame_Mode_6_Graph : public TCaptionedViewFrame {
    Q_OBJECT
public:
    TFrame_Mode_6_Graph(WorkstationContext& context, QWidget* parent)
        : TCaptionedViewFrame(context, "Frame_Mode_6_Graph1", "График", parent) {}

    // A calibrator without measuring channels has no currents and errors to
    // plot.
    virtual void HideChannelSeries() {}
};

}  // namespace arm

#endif
