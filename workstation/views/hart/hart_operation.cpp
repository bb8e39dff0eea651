/*
 * Collects distinct error texts between Start and Finish, then joins them behind the detail into
 * one string for the session's hartOperation callback.
 */
#include "hart_operation.h"

#include "support/view_context.h"

namespace arm::hart {

void OperationWatch::Start(const QString& operation, int task, int channel, const QString& serial) {
    active_ = true;
    operation_ = operation;
    task_ = task;
    channel_ = channel;
    serial_ = serial;
    errors_.clear();
}

void OperationWatch::NoteError(const QString& text) {
    if (active_ && !text.isEmpty() && !errors_.contains(text)) errors_ << text;
}

void OperationWatch::Finish(const SessionEvents& events, bool ok, const QString& detail) {
    if (!active_) return;
    // Cleared before the callback runs, so a second Finish, even one made from inside it, reports
    // nothing.
    active_ = false;
    QStringList parts;
    if (!detail.isEmpty()) parts << detail;
    parts << errors_;
    if (events.hartOperation)
        events.hartOperation(operation_, channel_, serial_, ok, parts.join(QStringLiteral("; ")));
}

}  // namespace arm::hart
