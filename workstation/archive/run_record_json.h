// Runs and HART operations as JSON: the form of the local queue file that
// holds what the archive could not take yet. NaN ("no value") is written
// as null and read back as NaN.
#ifndef ARM_ARCHIVE_RUN_RECORD_JSON_H
#define ARM_ARCHIVE_RUN_RECORD_JSON_H

#include <QJsonObject>
#include <QString>

#include "archive/run_record.h"

namespace archive {

QJsonObject RunToJson(const RunRecord& run);
// False with `error` set when a required member is missing or of the
// wrong type; `run` is then left in an unspecified state.
bool RunFromJson(const QJsonObject& json, RunRecord* run, QString* error);

QJsonObject RevisionToJson(const RunRevision& revision);
bool RevisionFromJson(const QJsonObject& json, RunRevision* revision, QString* error);

QJsonObject ProtocolToJson(const ProtocolRecord& protocol);
bool ProtocolFromJson(const QJsonObject& json, ProtocolRecord* protocol, QString* error);

QJsonObject HartOperationToJson(const HartOperationRecord& op);
bool HartOperationFromJson(const QJsonObject& json, HartOperationRecord* op, QString* error);

}  // namespace archive

#endif
