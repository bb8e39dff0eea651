// Scale of one chart axis and the tool bar's shift and zoom steps.
//
// The steps are those the operators know from the earlier program: each
// moves the minimum by a tenth of the span first and then the maximum by a
// tenth of the span between the already moved minimum and the maximum, so
// a shift left by 10 % moves the maximum by 11 % of the old span.
#ifndef ARM_VIEWS_GRAPH_GRAPH_AXIS_H
#define ARM_VIEWS_GRAPH_GRAPH_AXIS_H

#include <string>

namespace arm {

struct AxisScale {
    bool automatic = true;
    double min = 0.0;
    double max = 1.0;
};

// Direction of each end: -1 down, +1 up.
enum class AxisStep {
    Decrease,  // both ends down (shift left / down)
    Increase,  // both ends up (shift right / up)
    ZoomIn,    // ends towards each other
    ZoomOut,   // ends apart
};

// Applies one step to the scale as it is shown, and switches its automatic
// scaling off.
void StepAxis(AxisScale& scale, AxisStep step);

// A value axis label as the pattern "#,##0.########" gives it: at least one
// integer digit, thousands grouped with ",", at most eight decimals with
// trailing zeros (and a bare point) dropped; "-" only before a value that
// does not round to zero.
std::string AxisValueLabel(double value);

}  // namespace arm

#endif
