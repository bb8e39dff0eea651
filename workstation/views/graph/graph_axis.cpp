#include "graph_axis.h"

#include <cmath>
#include <cstdio>

namespace arm {

void StepAxis(AxisScale& scale, AxisStep step) {
    scale.automatic = false;
    const bool minUp = step == AxisStep::Increase || step == AxisStep::ZoomIn;
    const bool maxUp = step == AxisStep::Increase || step == AxisStep::ZoomOut;
    scale.min += (minUp ? 0.1 : -0.1) * (scale.max - scale.min);
    scale.max += (maxUp ? 0.1 : -0.1) * (scale.max - scale.min);
}

std::string AxisValueLabel(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-INF" : "INF");
    char text[64];
    std::snprintf(text, sizeof text, "%.8f", std::fabs(value));
    std::string digits(text);
    const std::size_t point = digits.find('.');
    std::string fraction = digits.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const std::string whole = digits.substr(0, point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    const bool zero = whole == "0" && fraction.empty();
    std::string label = (value < 0 && !zero ? "-" : "") + grouped;
    if (!fraction.empty()) label += "." + fraction;
    return label;
}

}  // namespace arm
