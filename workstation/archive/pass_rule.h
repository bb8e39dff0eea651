// Whether a channel passed its verification: at least one point recorded,
// and no recorded point's reduced error beyond allowedError x
// analysisFactor (an error equal to the limit passes). The protocol and
// the archive judge a run by this one rule.
#ifndef ARM_ARCHIVE_PASS_RULE_H
#define ARM_ARCHIVE_PASS_RULE_H

#include <vector>

#include "archive/run_record.h"

namespace archive {

bool ChannelPassed(const std::vector<RunPoint>& points, int channel, double allowedError,
                   double analysisFactor);

}  // namespace archive

#endif
