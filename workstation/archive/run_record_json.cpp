/*
 * Turns runs, table revisions, protocol records and HART operations into JSON objects and reads
 * them back. The writers list each struct's fields under fixed member names. The readers ask for
 * the same names through a Reader, which notes the first bad member and lets reading go on with a
 * substitute value, so a result counts only after Ok() has been checked. Nested objects get a
 * Reader of their own, and points travel as plain arrays without names. A change to a member name
 * or to the order of a point's values has to be made on both sides.
 */
#include "archive/run_record_json.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <limits>

namespace archive {

namespace {

// JSON has no number for NaN or infinity, so both become null. Number() reads null as NaN, which
// means an infinite value comes back as "no value".
QJsonValue Num(double v) {
    return std::isnan(v) || std::isinf(v) ? QJsonValue(QJsonValue::Null) : QJsonValue(v);
}

// Reads members of one object, remembering the first thing that was wrong.
class Reader {
  public:
    // Only a reference to the object is kept, so the object must outlive the Reader. That is why
    // callers store the result of toObject() in a named local first; a temporary would be gone
    // before the first read.
    Reader(const QJsonObject& json, QString* error) : json_(json), error_(error) {}

    // A missing member reads as an undefined value, which is not a string, so absence and a wrong
    // type are caught by the same test. An empty string passes; callers that need text check for
    // that themselves.
    QString Text(const char* key) {
        const QJsonValue v = json_.value(key);
        if (!v.isString()) Wrong(key);
        return v.toString();
    }
    // Null is a legal "no value" and gives NaN without an error. A missing member is undefined
    // rather than null, so it still ends in Wrong() and yields 0.
    double Number(const char* key) {
        const QJsonValue v = json_.value(key);
        if (v.isNull()) return std::numeric_limits<double>::quiet_NaN();
        if (!v.isDouble()) Wrong(key);
        return v.toDouble();
    }
    // JSON numbers are doubles, so a whole number has to be checked for: 3 passes, 3.5 and null
    // are refused. The limit is tested before the cast because converting a double outside the
    // range of int is undefined behaviour.
    int Int(const char* key) {
        const QJsonValue v = json_.value(key);
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > 2147483647.0) {
            Wrong(key);
            return 0;
        }
        return static_cast<int>(d);
    }
    bool Flag(const char* key) {
        const QJsonValue v = json_.value(key);
        if (!v.isBool()) Wrong(key);
        return v.toBool();
    }
    // A member that is no array gives an empty list, so a caller's loop simply does not run. The
    // failure shows only in Ok(), which must therefore be checked after the loop as well.
    QJsonArray Array(const char* key) {
        const QJsonValue v = json_.value(key);
        if (!v.isArray()) Wrong(key);
        return v.toArray();
    }
    // An absent member is reported by Text() first; the empty text then fails to parse, and the
    // second Wrong() changes nothing. An invalid time is written as empty text by the writers and
    // is refused here.
    QDateTime Time(const char* key) {
        const QDateTime t = QDateTime::fromString(Text(key), Qt::ISODateWithMs);
        if (!t.isValid()) Wrong(key);
        return t.toUTC();
    }
    // A member later programs added: a queue an older one left has none.
    bool Has(const char* key) const { return json_.contains(key); }
    // Once false it stays false, so a single check after many reads covers them all.
    bool Ok() const { return ok_; }
    // Only the first failure writes the message, since later ones are often consequences of it.
    // `error` is dereferenced without a test, so callers must pass a real string.
    void Wrong(const char* key) {
        if (ok_) *error_ = QStringLiteral("поле \"%1\" отсутствует или неверно").arg(key);
        ok_ = false;
    }

  private:
    const QJsonObject& json_;
    QString* error_;
    bool ok_ = true;
};

// An array of [key, text] pairs rather than an object: a JSON object would not keep the order of
// the fields and would merge equal keys.
QJsonArray DocumentFieldsToJson(const std::vector<std::pair<QString, QString>>& fields) {
    QJsonArray list;
    for (const auto& [key, text] : fields) list.append(QJsonArray{key, text});
    return list;
}

// Floating-point members go through Num() so that a missing value survives as null; integers,
// flags and texts are stored directly. A new member added here needs a Has() test in
// JobFromJson(), or queues written before it can no longer be read.
QJsonObject JobToJson(const RunJob& j) {
    return {{"protocolNumber", j.protocolNumber},
            {"protocolDate", j.protocolDate},
            {"isCalibration", j.isCalibration},
            {"isPeriodic", j.isPeriodic},
            {"ambientTemperature", j.ambientTemperature},
            {"ambientHumidity", j.ambientHumidity},
            {"ambientPressure", j.ambientPressure},
            {"referenceEquipment", j.referenceEquipment},
            {"readyTime", j.readyTime},
            {"readyCorridor", Num(j.readyCorridor)},
            {"analysisFactor", Num(j.analysisFactor)},
            {"strictMode", j.strictMode},
            {"tableDecimals", j.tableDecimals},
            {"rangeBase", Num(j.rangeBase)},
            {"rangeSpan", Num(j.rangeSpan)},
            {"family", j.family},
            {"calibratorSerial", j.calibratorSerial},
            {"calibratorModel", j.calibratorModel},
            {"externalSerial", j.externalSerial},
            {"calibratorSettings", j.calibratorSettings},
            {"relay1Selected", j.relay1Selected},
            {"relay2Selected", j.relay2Selected},
            {"relay1Nominal", Num(j.relay1Nominal)},
            {"relay2Nominal", Num(j.relay2Nominal)},
            {"relay1Hysteresis", Num(j.relay1Hysteresis)},
            {"relay2Hysteresis", Num(j.relay2Hysteresis)},
            {"documentFields", DocumentFieldsToJson(j.documentFields)},
            {"displayUnit", j.displayUnit},
            {"unitFactor", Num(j.unitFactor)},
            {"dialGauge", j.dialGauge}};
}

// Fills `j` member by member and leaves the verdict to the Reader: the caller must check Ok()
// before using the job.
void JobFromJson(Reader& r, RunJob& j) {
    j.protocolNumber = r.Text("protocolNumber");
    j.protocolDate = r.Text("protocolDate");
    j.isCalibration = r.Flag("isCalibration");
    j.isPeriodic = r.Flag("isPeriodic");
    j.ambientTemperature = r.Text("ambientTemperature");
    j.ambientHumidity = r.Text("ambientHumidity");
    j.ambientPressure = r.Text("ambientPressure");
    j.referenceEquipment = r.Text("referenceEquipment");
    j.readyTime = r.Int("readyTime");
    j.readyCorridor = r.Number("readyCorridor");
    j.analysisFactor = r.Number("analysisFactor");
    j.strictMode = r.Flag("strictMode");
    j.tableDecimals = r.Int("tableDecimals");
    j.rangeBase = r.Number("rangeBase");
    j.rangeSpan = r.Number("rangeSpan");
    j.family = r.Int("family");
    j.calibratorSerial = r.Text("calibratorSerial");
    j.calibratorModel = r.Text("calibratorModel");
    j.externalSerial = r.Int("externalSerial");
    j.calibratorSettings = r.Text("calibratorSettings");
    j.relay1Selected = r.Flag("relay1Selected");
    j.relay2Selected = r.Flag("relay2Selected");
    j.relay1Nominal = r.Number("relay1Nominal");
    j.relay2Nominal = r.Number("relay2Nominal");
    j.relay1Hysteresis = r.Number("relay1Hysteresis");
    j.relay2Hysteresis = r.Number("relay2Hysteresis");
    // These three may be absent. `j` then keeps what it held, which for a new RunJob is no unit
    // name, a factor of 1 and no dial gauge. If present, they must still have the right type.
    if (r.Has("displayUnit")) j.displayUnit = r.Text("displayUnit");
    if (r.Has("unitFactor")) j.unitFactor = r.Number("unitFactor");
    if (r.Has("dialGauge")) j.dialGauge = r.Flag("dialGauge");
    j.documentFields.clear();
    for (const QJsonValue& v : r.Array("documentFields")) {
        const QJsonArray pair = v.toArray();
        // toArray() gives an empty array for anything that is not one, so the size test also
        // refuses plain values. ["&KEY", "text"] is taken; ["&KEY"] and ["&KEY", 5] mark the whole
        // member as wrong.
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) {
            r.Wrong("documentFields");
            return;
        }
        j.documentFields.emplace_back(pair[0].toString(), pair[1].toString());
    }
}

// `passed` is stored as decided when the run was recorded, so reading a run back does not judge
// the device again.
QJsonObject DeviceToJson(const RunDevice& d) {
    return {{"channel", d.channel},
            {"name", d.name},
            {"model", d.model},
            {"serial", d.serial},
            {"inventory", d.inventory},
            {"owner", d.owner},
            {"allowedError", Num(d.allowedError)},
            {"damping", Num(d.damping)},
            {"transferFunction", d.transferFunction},
            {"lowerLimit", Num(d.lowerLimit)},
            {"upperLimit", Num(d.upperLimit)},
            {"lowerLimitKpa", Num(d.lowerLimitKpa)},
            {"upperLimitKpa", Num(d.upperLimitKpa)},
            {"unit", d.unit},
            {"outputLow", Num(d.outputLow)},
            {"outputHigh", Num(d.outputHigh)},
            {"outputUnit", d.outputUnit},
            {"signalType", d.signalType},
            {"kpaFactor", Num(d.kpaFactor)},
            {"passed", d.passed},
            {"methodDocument", d.methodDocument}};
}

// A device is handed back even when members were wrong, with substitute values in their place;
// RunFromJson() checks the Reader right after the call.
RunDevice DeviceFromJson(Reader& r) {
    RunDevice d;
    d.channel = r.Int("channel");
    d.name = r.Text("name");
    d.model = r.Text("model");
    d.serial = r.Text("serial");
    d.inventory = r.Text("inventory");
    d.owner = r.Text("owner");
    d.allowedError = r.Number("allowedError");
    d.damping = r.Number("damping");
    d.transferFunction = r.Int("transferFunction");
    d.lowerLimit = r.Number("lowerLimit");
    d.upperLimit = r.Number("upperLimit");
    d.lowerLimitKpa = r.Number("lowerLimitKpa");
    d.upperLimitKpa = r.Number("upperLimitKpa");
    d.unit = r.Text("unit");
    d.outputLow = r.Number("outputLow");
    d.outputHigh = r.Number("outputHigh");
    d.outputUnit = r.Text("outputUnit");
    d.signalType = r.Int("signalType");
    d.kpaFactor = r.Number("kpaFactor");
    d.passed = r.Flag("passed");
    // Optional, unlike the members above: the device is newly made here, so an absent member
    // leaves the document empty.
    if (r.Has("methodDocument")) d.methodDocument = r.Text("methodDocument");
    return d;
}

// Points are many: each is an array in a fixed order.
QJsonArray PointToJson(const RunPoint& p) {
    // The position is the only thing that names a value. PointFromJson() takes index 0 as the row,
    // 1 as the channel and 2 to 9 as the measured values, and insists on exactly ten elements.
    return {p.row,
            p.channel,
            Num(p.percent),
            Num(p.referenceKpa),
            Num(p.electrical),
            Num(p.idealElectrical),
            Num(p.pressure),
            Num(p.pressureKpa),
            Num(p.reducedError),
            Num(p.uncertainty)};
}

// `p` is written only after every element has passed, so a refused point leaves it untouched. No
// message is set here; each caller reports the failure in its own way.
bool PointFromJson(const QJsonValue& value, RunPoint* p) {
    const QJsonArray a = value.toArray();
    if (!value.isArray() || a.size() != 10) return false;
    double v[10];
    for (int i = 0; i < 10; ++i) {
        // Null stands for NaN in the eight values only. Row and channel (indexes 0 and 1) must be
        // numbers, so a null there falls through to the type test and is refused.
        if (a[i].isNull() && i >= 2) {
            v[i] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        if (!a[i].isDouble()) return false;
        v[i] = a[i].toDouble();
    }
    // Checked while still doubles, so the casts below cannot overflow and the channel stays within
    // 0..3.
    if (v[0] < 0 || v[0] > 1e6 || v[1] < 0 || v[1] > 3) return false;
    p->row = static_cast<int>(v[0]);
    p->channel = static_cast<int>(v[1]);
    p->percent = v[2];
    p->referenceKpa = v[3];
    p->electrical = v[4];
    p->idealElectrical = v[5];
    p->pressure = v[6];
    p->pressureKpa = v[7];
    p->reducedError = v[8];
    p->uncertainty = v[9];
    return true;
}

// A run has few relay records, so they keep named members instead of the fixed order used for
// points.
QJsonObject RelayToJson(const RunRelay& r) {
    return {{"channel", r.channel},           {"relay1Active", r.relay1Active},
            {"relay1On", Num(r.relay1On)},    {"relay1Off", Num(r.relay1Off)},
            {"relay2Active", r.relay2Active}, {"relay2On", Num(r.relay2On)},
            {"relay2Off", Num(r.relay2Off)}};
}

// Every member is required, also the pressures of an inactive relay; those may be null, which
// reads as NaN.
RunRelay RelayFromJson(Reader& r) {
    RunRelay relay;
    relay.channel = r.Int("channel");
    relay.relay1Active = r.Flag("relay1Active");
    relay.relay1On = r.Number("relay1On");
    relay.relay1Off = r.Number("relay1Off");
    relay.relay2Active = r.Flag("relay2Active");
    relay.relay2On = r.Number("relay2On");
    relay.relay2Off = r.Number("relay2Off");
    return relay;
}

}  // namespace

// `id` is left out on purpose: the archive assigns it, and RunFromJson() sets it to 0. The run is
// known by `uid` instead.
QJsonObject RunToJson(const RunRecord& run) {
    QJsonArray devices, points, relays;
    for (const RunDevice& d : run.devices) devices.append(DeviceToJson(d));
    for (const RunPoint& p : run.points) points.append(PointToJson(p));
    for (const RunRelay& r : run.relays) relays.append(RelayToJson(r));
    // The kind is stored as its enum number, so the values of RunKind must not be renumbered. An
    // invalid calibratorDue becomes empty text, which reads back as an invalid date and so still
    // means "not set".
    return {{"uid", run.uid},
            {"kind", static_cast<int>(run.kind)},
            {"stopped", run.stopped},
            {"endedAt", run.endedAt.toUTC().toString(Qt::ISODateWithMs)},
            {"workstation", run.workstation},
            {"protocolPath", run.protocolPath},
            {"trace", QJsonObject{{"operatorName", run.trace.operatorName},
                                  {"programVersion", run.trace.programVersion},
                                  {"libraryVersion", run.trace.libraryVersion},
                                  {"calibratorDue", run.trace.calibratorDue.toString(Qt::ISODate)},
                                  {"templatePath", run.trace.templatePath}}},
            {"job", JobToJson(run.job)},
            {"devices", devices},
            {"points", points},
            {"relays", relays}};
}

// Reads the plain members first, then trace, job and the three lists, leaving at the first nested
// part that fails. `run` is filled along the way, so after false it may hold a mixture of old and
// new values.
bool RunFromJson(const QJsonObject& json, RunRecord* run, QString* error) {
    Reader r(json, error);
    run->id = 0;
    run->uid = r.Text("uid");
    const int kind = r.Int("kind");
    // The clamp keeps the cast within the defined kinds: 5 becomes 2 (RelayCheck), -1 becomes 0
    // (Verification). A kind that is no whole number comes as 0 and is refused by the Ok() check
    // below.
    run->kind = static_cast<RunKind>(std::clamp(kind, 0, 2));
    run->stopped = r.Flag("stopped");
    run->endedAt = r.Time("endedAt");
    run->workstation = r.Text("workstation");
    run->protocolPath = r.Text("protocolPath");
    // Reset first, so that a run without a trace member does not keep the trace of whatever `run`
    // held before.
    run->trace = {};
    if (r.Has("trace")) {
        const QJsonObject trace = json.value("trace").toObject();
        Reader t(trace, error);
        run->trace.operatorName = t.Text("operatorName");
        run->trace.programVersion = t.Text("programVersion");
        run->trace.libraryVersion = t.Text("libraryVersion");
        // The date goes through Text(), not Time(): empty text is valid here and gives an invalid
        // QDate, meaning no due date.
        run->trace.calibratorDue = QDate::fromString(t.Text("calibratorDue"), Qt::ISODate);
        run->trace.templatePath = t.Text("templatePath");
        // The trace has its own Reader, and its failure is not seen by `r`, so it has to be
        // checked here.
        if (!t.Ok()) return false;
    }
    // A missing job gives an empty object, and the first required member then reports the error.
    const QJsonObject job = json.value("job").toObject();
    Reader jobReader(job, error);
    // Both Readers write to the same error string but track their state separately. Reading the
    // job after `r` has failed could replace the first message with a later one.
    if (r.Ok()) JobFromJson(jobReader, run->job);
    if (!r.Ok() || !jobReader.Ok()) return false;
    // Text() accepts an empty string, but a run without an identifier could not be recognised when
    // it is written a second time.
    if (run->uid.isEmpty()) {
        *error = "пустой uid";
        return false;
    }
    run->devices.clear();
    for (const QJsonValue& v : r.Array("devices")) {
        const QJsonObject o = v.toObject();
        Reader d(o, error);
        // Pushed before it is checked; that does no harm, since a failure abandons the whole run.
        run->devices.push_back(DeviceFromJson(d));
        if (!d.Ok()) return false;
    }
    run->points.clear();
    for (const QJsonValue& v : r.Array("points")) {
        RunPoint p;
        if (!PointFromJson(v, &p)) {
            *error = "неверная точка";
            return false;
        }
        run->points.push_back(p);
    }
    run->relays.clear();
    for (const QJsonValue& v : r.Array("relays")) {
        const QJsonObject o = v.toObject();
        Reader rr(o, error);
        run->relays.push_back(RelayFromJson(rr));
        if (!rr.Ok()) return false;
    }
    // Catches devices, points or relays that were missing or no array: their loops ran zero times
    // and looked like empty lists.
    return r.Ok();
}

namespace {

QJsonArray RowsToJson(const std::vector<int>& rows) {
    QJsonArray list;
    for (int row : rows) list.append(row);
    return list;
}

// Takes the same row range as PointFromJson(), 0 to 1000000. On false, `rows` holds the numbers
// read before the bad one.
bool RowsFromJson(const QJsonArray& list, std::vector<int>* rows) {
    rows->clear();
    for (const QJsonValue& v : list) {
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 1e6) return false;
        rows->push_back(v.toInt());
    }
    return true;
}

// The same pair test as in JobFromJson(), but it reports through its result, so the caller names
// the member that was wrong.
bool DocumentFieldsFromJson(const QJsonArray& list,
                            std::vector<std::pair<QString, QString>>* fields) {
    fields->clear();
    for (const QJsonValue& v : list) {
        const QJsonArray pair = v.toArray();
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) return false;
        fields->emplace_back(pair[0].toString(), pair[1].toString());
    }
    return true;
}

}  // namespace

// Besides the two row lists, the complete table is stored, so a revision can be shown without
// replaying the earlier ones.
QJsonObject RevisionToJson(const RunRevision& revision) {
    QJsonArray points;
    for (const RunPoint& p : revision.points) points.append(PointToJson(p));
    return {{"uid", revision.uid},
            {"runUid", revision.runUid},
            {"number", revision.number},
            {"madeAt", revision.madeAt.toUTC().toString(Qt::ISODateWithMs)},
            {"workstation", revision.workstation},
            {"operatorName", revision.operatorName},
            {"removedRows", RowsToJson(revision.removedRows)},
            {"addedRows", RowsToJson(revision.addedRows)},
            {"points", points}};
}

// Everything goes through one Reader and reading continues after an error; the verdict falls at
// the end.
bool RevisionFromJson(const QJsonObject& json, RunRevision* revision, QString* error) {
    Reader r(json, error);
    revision->uid = r.Text("uid");
    revision->runUid = r.Text("runUid");
    revision->number = r.Int("number");
    revision->madeAt = r.Time("madeAt");
    revision->workstation = r.Text("workstation");
    revision->operatorName = r.Text("operatorName");
    // If the member is no array, Array() has already recorded that and RowsFromJson() accepts the
    // empty list. Wrong() here is for a bad number inside a proper array.
    if (!RowsFromJson(r.Array("removedRows"), &revision->removedRows)) r.Wrong("removedRows");
    if (!RowsFromJson(r.Array("addedRows"), &revision->addedRows)) r.Wrong("addedRows");
    revision->points.clear();
    for (const QJsonValue& v : r.Array("points")) {
        RunPoint p;
        if (!PointFromJson(v, &p)) {
            r.Wrong("points");
            // Leaving the loop is enough, because Wrong() has been called and the final Ok() gives
            // false.
            break;
        }
        revision->points.push_back(p);
    }
    // Tested only while no error is recorded, so the message about an empty identifier cannot hide
    // an earlier one. `runUid` is needed too: it alone ties the revision to its run.
    if (r.Ok() && (revision->uid.isEmpty() || revision->runUid.isEmpty())) {
        *error = "пустой uid";
        return false;
    }
    return r.Ok();
}

QJsonObject ProtocolToJson(const ProtocolRecord& protocol) {
    return {{"uid", protocol.uid},
            {"runUid", protocol.runUid},
            {"revision", protocol.revision},
            {"writtenAt", protocol.writtenAt.toUTC().toString(Qt::ISODateWithMs)},
            {"workstation", protocol.workstation},
            {"operatorName", protocol.operatorName},
            {"path", protocol.path},
            {"sha256", protocol.sha256},
            {"documentFields", DocumentFieldsToJson(protocol.documentFields)}};
}

// `sha256` must be present but may be empty, which is how a file that could not be read is
// recorded.
bool ProtocolFromJson(const QJsonObject& json, ProtocolRecord* protocol, QString* error) {
    Reader r(json, error);
    protocol->uid = r.Text("uid");
    protocol->runUid = r.Text("runUid");
    protocol->revision = r.Int("revision");
    protocol->writtenAt = r.Time("writtenAt");
    protocol->workstation = r.Text("workstation");
    protocol->operatorName = r.Text("operatorName");
    protocol->path = r.Text("path");
    protocol->sha256 = r.Text("sha256");
    if (!DocumentFieldsFromJson(r.Array("documentFields"), &protocol->documentFields))
        r.Wrong("documentFields");
    if (r.Ok() && (protocol->uid.isEmpty() || protocol->runUid.isEmpty())) {
        *error = "пустой uid";
        return false;
    }
    return r.Ok();
}

QJsonObject HartOperationToJson(const HartOperationRecord& op) {
    return {{"uid", op.uid},
            {"at", op.at.toUTC().toString(Qt::ISODateWithMs)},
            {"workstation", op.workstation},
            {"operation", op.operation},
            {"channel", op.channel},
            {"serial", op.serial},
            {"ok", op.ok},
            {"detail", op.detail}};
}

// An operation stands alone and refers to no run, so only its own uid has to be non-empty.
bool HartOperationFromJson(const QJsonObject& json, HartOperationRecord* op, QString* error) {
    Reader r(json, error);
    op->uid = r.Text("uid");
    op->at = r.Time("at");
    op->workstation = r.Text("workstation");
    op->operation = r.Text("operation");
    op->channel = r.Int("channel");
    op->serial = r.Text("serial");
    op->ok = r.Flag("ok");
    op->detail = r.Text("detail");
    if (r.Ok() && op->uid.isEmpty()) {
        *error = "пустой uid";
        return false;
    }
    return r.Ok();
}

}  // namespace archive
