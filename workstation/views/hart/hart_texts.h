// What the HART workspace says to the operator: list items and the texts of
// its message dialogs.
#ifndef ARM_VIEWS_HART_HART_TEXTS_H
#define ARM_VIEWS_HART_HART_TEXTS_H

#include <QString>
#include <QStringList>

#include "hart_rules.h"

namespace arm::hart {

QStringList TransferNames();

// The message for a refused write, current check start or sensor trim;
// empty for None / code 0.
QString WriteProblemText(WriteProblem problem);
QString CurrentStartText(const CurrentStartVerdict& verdict);
QString TrimProblemText(TrimProblem problem);

QString NoDevicesText();
QString ZeroTrimDoneText(const QString& value, const QString& unit);

// The confirmation questions of the operations that change a transmitter.
QString AskZeroTrimText(int channel);
QString AskResetText(int channel);
QString AskRecoveryText(int channel);

// Names of the operations that change a transmitter, as the session's
// archive records them.
QString OperationWrite();
QString OperationZeroTrim();
QString OperationCurrentTrim();
QString OperationSensorTrim();
QString OperationReset();
QString OperationRecovery();

}  // namespace arm::hart

#endif
