#include "archive/pass_rule.h"

#include <cmath>

namespace archive {

bool ChannelPassed(const std::vector<RunPoint>& points, int channel, double allowedError,
                   double analysisFactor) {
    // The values come from the record's single-precision fields and are
    // judged as the record holds them: 0.14 % against 0.2 % x 0.7 passes.
    const float limit = static_cast<float>(allowedError) * static_cast<float>(analysisFactor);
    bool any = false;
    for (const RunPoint& p : points) {
        if (p.channel != channel) continue;
        any = true;
        if (std::fabs(static_cast<float>(p.reducedError)) > limit) return false;
    }
    return any;
}

}  // namespace archive
