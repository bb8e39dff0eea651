// The texts the main window builds from the shared record: the caption with
// the connected calibrator, the accuracy part of the status line, and the
// key under which the model catalog lists the connected model.
#ifndef ARM_SHELL_STATUS_TEXTS_H
#define ARM_SHELL_STATUS_TEXTS_H

#include <QString>

#include "workstation_context.h"

namespace arm {

// "АРМ Brask v1.9" / "АРМ Orvel v1.9" (empty family: no prefix).
QString FamilyCaption(const WorkstationContext& context, const QString& version);

// The window caption: the family caption alone while no calibrator is
// present, else with model, range, serial number and port.
QString MakeCaption(const WorkstationContext& context, const QString& familyCaption);

// "±a% [lo...hi unit]" for the current pressure, or empty when the range or
// its accuracy is not known. Also stores the upper limit of the active
// sensor (or of the external module's range) in the record, where the
// verification's uncertainty needs it.
QString MakeAccuracyText(WorkstationContext& context);

// The status line's pressure text for a new measurement.
QString StatusPressureText(WorkstationContext& context);

}  // namespace arm

#endif
