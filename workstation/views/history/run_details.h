// What the history view says of one stored run when it is selected: who
// made it, where, with which program, library, calibrator and reference,
// under which conditions, method and template; the revisions of its table
// made afterwards and the protocols written for it. Plain text, no widgets.
#ifndef ARM_VIEWS_HISTORY_RUN_DETAILS_H
#define ARM_VIEWS_HISTORY_RUN_DETAILS_H

#include <QString>

#include "archive/archive_store.h"

namespace arm {

QString RunDetailsText(const archive::StoredRun& stored);

}  // namespace arm

#endif
