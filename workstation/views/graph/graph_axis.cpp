#include "graph_axis.h"

namespace arm {

void StepAxis(AxisScale& scale, AxisStep step) {
    scale.automatic = false;
    const bool minUp = step == AxisStep::Increase || step == AxisStep::ZoomIn;
    const bool maxUp = step == AxisStep::Increase || step == AxisStep::ZoomOut;
    scale.min += (minUp ? 0.1 : -0.1) * (scale.max - scale.min);
    scale.max += (maxUp ? 0.1 : -0.1) * (scale.max - scale.min);
}

}  // namespace arm
