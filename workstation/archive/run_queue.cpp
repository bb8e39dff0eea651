#include "archive/run_queue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "archive/run_record_json.h"

namespace archive {

namespace {
constexpr const char* kFormat = "orvel-archive-queue";
constexpr int kFormatVersion = 1;
// Far more than any queue: a month of runs without a server.
constexpr qint64 kMaxQueueBytes = 512LL << 20;
}  // namespace

QByteArray QueueToText(const QueueContent& content) {
    QJsonArray runs, operations, paths;
    for (const auto& [uid, path] : content.protocolPaths)
        paths.append(QJsonObject{{"uid", uid}, {"path", path}});
    for (const RunRecord& r : content.runs) runs.append(RunToJson(r));
    for (const HartOperationRecord& o : content.operations)
        operations.append(HartOperationToJson(o));
    QJsonArray revisions, protocols;
    for (const RunRevision& r : content.revisions) revisions.append(RevisionToJson(r));
    for (const ProtocolRecord& p : content.protocols) protocols.append(ProtocolToJson(p));
    const QJsonObject root{{"format", kFormat},      {"version", kFormatVersion},
                           {"runs", runs},           {"hartOperations", operations},
                           {"protocolPaths", paths}, {"revisions", revisions},
                           {"protocols", protocols}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool QueueFromText(const QByteArray& text, QueueContent* content, QString* error) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (doc.isNull()) {
        *error = QStringLiteral("не JSON: %1").arg(parse.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != kFormat) {
        *error = "не очередь архива";
        return false;
    }
    if (root.value("version").toInt(-1) != kFormatVersion) {
        *error = QStringLiteral("неизвестная версия очереди %1").arg(root.value("version").toInt());
        return false;
    }
    QueueContent read;
    for (const QJsonValue& v : root.value("runs").toArray()) {
        RunRecord run;
        if (!RunFromJson(v.toObject(), &run, error)) return false;
        read.runs.push_back(std::move(run));
    }
    for (const QJsonValue& v : root.value("hartOperations").toArray()) {
        HartOperationRecord op;
        if (!HartOperationFromJson(v.toObject(), &op, error)) return false;
        read.operations.push_back(std::move(op));
    }
    for (const QJsonValue& v : root.value("protocolPaths").toArray()) {
        const QJsonObject o = v.toObject();
        if (!o.value("uid").isString() || !o.value("path").isString()) {
            *error = "неверный путь протокола";
            return false;
        }
        read.protocolPaths.emplace_back(o.value("uid").toString(), o.value("path").toString());
    }
    // Added later: a queue an older program left has neither.
    for (const QJsonValue& v : root.value("revisions").toArray()) {
        RunRevision revision;
        if (!RevisionFromJson(v.toObject(), &revision, error)) return false;
        read.revisions.push_back(std::move(revision));
    }
    for (const QJsonValue& v : root.value("protocols").toArray()) {
        ProtocolRecord protocol;
        if (!ProtocolFromJson(v.toObject(), &protocol, error)) return false;
        read.protocols.push_back(std::move(protocol));
    }
    *content = std::move(read);
    return true;
}

bool RunQueue::Load(QueueContent* content, QString* error) {
    *content = {};
    QFile file(path_);
    if (!file.exists()) return true;
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Очередь архива %1 не читается: %2").arg(path_, file.errorString());
        return false;
    }
    if (file.size() > kMaxQueueBytes) {
        why = "слишком большой файл";
    } else if (QueueFromText(file.readAll(), content, &why)) {
        return true;
    }
    file.close();
    const QString aside =
        path_ + ".damaged-" + QDateTime::currentDateTimeUtc().toString("yyyyMMddThhmmsszzz");
    const bool moved = QFile::rename(path_, aside);
    *error = QStringLiteral("Очередь архива повреждена (%1); файл %2")
                 .arg(why, moved ? QStringLiteral("сохранён как %1").arg(aside)
                                 : QStringLiteral("оставлен на месте"));
    return false;
}

bool RunQueue::Save(const QueueContent& content, QString* error) {
    if (content.Empty()) {
        if (!QFile::exists(path_) || QFile::remove(path_)) return true;
        *error = QStringLiteral("Очередь архива %1 не удалена").arg(path_);
        return false;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(QueueToText(content)) < 0 ||
        !file.commit()) {
        *error = QStringLiteral("Очередь архива %1 не записана: %2").arg(path_, file.errorString());
        return false;
    }
    return true;
}

}  // namespace archive
