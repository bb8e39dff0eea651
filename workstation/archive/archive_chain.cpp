#include "archive/archive_chain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

#include "archive/run_record_json.h"

namespace archive {

namespace {

QJsonValue Normalised(const QJsonValue& value) {
    if (value.isDouble() && value.toDouble() == 0.0) return QJsonValue(0.0);
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray()) out.append(Normalised(v));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) out.insert(it.key(), Normalised(*it));
        return out;
    }
    return value;
}

QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(Normalised(object).toObject()).toJson(QJsonDocument::Compact);
}

}  // namespace

QByteArray CanonicalRun(const RunRecord& run) {
    // The archive gives devices, points and relays back in channel and row
    // order, whatever order they were made in.
    RunRecord sorted = run;
    std::stable_sort(sorted.devices.begin(), sorted.devices.end(),
                     [](const RunDevice& a, const RunDevice& b) { return a.channel < b.channel; });
    std::stable_sort(sorted.points.begin(), sorted.points.end(),
                     [](const RunPoint& a, const RunPoint& b) {
                         return a.row != b.row ? a.row < b.row : a.channel < b.channel;
                     });
    std::stable_sort(sorted.relays.begin(), sorted.relays.end(),
                     [](const RunRelay& a, const RunRelay& b) { return a.channel < b.channel; });
    return Compact(RunToJson(sorted));
}

QByteArray CanonicalHartOperation(const HartOperationRecord& op) {
    return Compact(HartOperationToJson(op));
}

QByteArray CanonicalRevision(const RunRevision& revision) {
    return Compact(RevisionToJson(revision));
}

QByteArray CanonicalProtocol(const ProtocolRecord& protocol) {
    return Compact(ProtocolToJson(protocol));
}

QString Digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString ChainHash(const QString& previous, const QString& kind, const QString& uid,
                  const QString& at, const QString& note, const QString& digest) {
    return Digest(QStringList{previous, kind, uid, at, note, digest}.join('\n').toUtf8());
}

QString FileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace archive
