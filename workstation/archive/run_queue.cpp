/*
 * Keeps runs, HART operations and protocol paths queued for an archive in one JSON file. A change
 * takes the lock file, reads the whole queue, lets the caller's function edit it in memory and
 * writes the result back in full; plain reading takes no lock. A file that cannot be opened is
 * left alone, while one whose content does not parse is moved aside by a change and only reported
 * by a read. An entry may carry the key of the archive it is meant for.
 */
#include "archive/run_queue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

#include "archive/run_record_json.h"

namespace archive {

namespace {
constexpr const char* kFormat = "orvel-archive-queue";
// Must match exactly on reading. Raising it makes queues already on disk count as damaged, and the
// next change moves them aside.
constexpr int kFormatVersion = 1;
// Far more than any queue: a month of runs without a server.
constexpr qint64 kMaxQueueBytes = 512LL << 20;
}  // namespace

// Keys are compared as plain text with those kept in the entries, so a change in how they are
// built leaves queued entries unmatched. The absolute path gives a relative and a full spelling of
// one SQLite file the same key; symbolic links are not resolved.
QString QueueArchiveKey(const ArchiveLocation& location) {
    if (location.kind == ArchiveLocation::Kind::SQLite)
        return QFileInfo(location.file).absoluteFilePath();
    return location.Describe();
}

// An entry without a key belongs to whichever archive asks.
bool QueuedFor(const QString& entryArchive, const QString& key) {
    return entryArchive.isEmpty() || entryArchive == key;
}

// Entries without a key count for each archive, so the counts of two archives may add up to more
// than the queue holds.
int QueueContent::CountFor(const QString& key) const {
    int count = 0;
    for (const QueuedRun& r : runs) count += QueuedFor(r.archive, key) ? 1 : 0;
    for (const QueuedOperation& o : operations) count += QueuedFor(o.archive, key) ? 1 : 0;
    for (const QueuedProtocolPath& p : protocolPaths) count += QueuedFor(p.archive, key) ? 1 : 0;
    return count;
}

namespace {
// The archive an entry is meant for travels in the entry's own object, so
// an older program still reads the file.
QJsonObject WithArchive(QJsonObject object, const QString& archive) {
    // An empty key is left out, and ArchiveOf() reads the absent member back as empty, so the
    // entry survives the round trip unchanged.
    if (!archive.isEmpty()) object.insert("archive", archive);
    return object;
}
QString ArchiveOf(const QJsonObject& object) {
    return object.value("archive").toString();
}
}  // namespace

QByteArray QueueToText(const QueueContent& content) {
    QJsonArray runs, operations, paths;
    for (const QueuedProtocolPath& p : content.protocolPaths)
        paths.append(WithArchive(QJsonObject{{"uid", p.runUid}, {"path", p.path}}, p.archive));
    for (const QueuedRun& r : content.runs) runs.append(WithArchive(RunToJson(r.run), r.archive));
    for (const QueuedOperation& o : content.operations)
        operations.append(WithArchive(HartOperationToJson(o.operation), o.archive));
    const QJsonObject root{{"format", kFormat},
                           {"version", kFormatVersion},
                           {"runs", runs},
                           {"hartOperations", operations},
                           {"protocolPaths", paths}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Fills a local queue and moves it to *content only at the end, so a failure leaves *content as it
// was. One bad entry refuses the whole text, while an absent list reads as empty.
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
    // An absent or non-numeric version becomes -1 and is refused too.
    if (root.value("version").toInt(-1) != kFormatVersion) {
        *error = QStringLiteral("неизвестная версия очереди %1").arg(root.value("version").toInt());
        return false;
    }
    QueueContent read;
    for (const QJsonValue& v : root.value("runs").toArray()) {
        QueuedRun queued{ArchiveOf(v.toObject()), {}};
        if (!RunFromJson(v.toObject(), &queued.run, error)) return false;
        read.runs.push_back(std::move(queued));
    }
    for (const QJsonValue& v : root.value("hartOperations").toArray()) {
        QueuedOperation queued{ArchiveOf(v.toObject()), {}};
        if (!HartOperationFromJson(v.toObject(), &queued.operation, error)) return false;
        read.operations.push_back(std::move(queued));
    }
    for (const QJsonValue& v : root.value("protocolPaths").toArray()) {
        const QJsonObject o = v.toObject();
        if (!o.value("uid").isString() || !o.value("path").isString()) {
            *error = "неверный путь протокола";
            return false;
        }
        read.protocolPaths.push_back(
            {ArchiveOf(o), o.value("uid").toString(), o.value("path").toString()});
    }
    *content = std::move(read);
    return true;
}

namespace {

// Damaged lets a change move the file aside and go on. Unreadable stops it, since a file that
// cannot be opened now may still hold good entries.
enum class ReadResult { Read, Unreadable, Damaged };

ReadResult ReadFile(const QString& path, QueueContent* content, QString* error) {
    *content = {};
    QFile file(path);
    // No file means an empty queue, matching WriteFile(), which removes the file when nothing is
    // left.
    if (!file.exists()) return ReadResult::Read;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Очередь архива %1 не читается: %2").arg(path, file.errorString());
        return ReadResult::Unreadable;
    }
    // Checked before readAll(), which would load the whole file into memory.
    if (file.size() > kMaxQueueBytes) {
        *error = "слишком большой файл";
        return ReadResult::Damaged;
    }
    return QueueFromText(file.readAll(), content, error) ? ReadResult::Read : ReadResult::Damaged;
}

bool WriteFile(const QString& path, const QueueContent& content, QString* error) {
    if (content.Empty()) {
        if (!QFile::exists(path) || QFile::remove(path)) return true;
        *error = QStringLiteral("Очередь архива %1 не удалена").arg(path);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the old one in commit(), so a write that
    // fails halfway leaves the previous queue whole, and a reader without the lock does not meet
    // half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QueueToText(content)) < 0 ||
        !file.commit()) {
        *error = QStringLiteral("Очередь архива %1 не записана: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace

// On any failure *content is left empty. A damaged file stays where it is; only Change() moves it.
bool RunQueue::Read(QueueContent* content, QString* error) const {
    QString why;
    switch (ReadFile(path_, content, &why)) {
        case ReadResult::Read:
            return true;
        case ReadResult::Unreadable:
            *error = why;
            return false;
        case ReadResult::Damaged:
            break;
    }
    *content = {};
    *error = QStringLiteral("Очередь архива %1 повреждена (%2)").arg(path_, why);
    return false;
}

// The lock is held from before the read until the return, so changes by two programs follow one
// another and neither overwrites the other's entries. `movedTo` may be null, `notice` may not: it
// is set when a damaged file has been moved aside, even though the change then goes on.
bool RunQueue::Change(const std::function<bool(QueueContent&)>& change, QString* error,
                      QString* notice, QString* movedTo) {
    // The lock file lies beside the queue, so the directory must exist before locking.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QLockFile lock(path_ + ".lock");
    // Only a lock whose program has ended is taken over: a flush may hold
    // it for as long as the archive takes to write.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(kLockWaitMs)) {
        *error = lock.error() == QLockFile::LockFailedError
                     ? QStringLiteral("Очередь архива %1 занята другой программой").arg(path_)
                     : QStringLiteral("Очередь архива %1 не заблокирована (нет доступа к %2)")
                           .arg(path_, lock.fileName());
        return false;
    }
    QueueContent content;
    QString why;
    switch (ReadFile(path_, &content, &why)) {
        case ReadResult::Read:
            break;
        case ReadResult::Unreadable:
            *error = why;
            return false;
        case ReadResult::Damaged: {
            // The UTC time down to the millisecond keeps the names of several damaged files apart;
            // QFile::rename() does not overwrite an existing file.
            const QString aside = path_ + ".damaged-" +
                                  QDateTime::currentDateTimeUtc().toString("yyyyMMddThhmmsszzz");
            if (!QFile::rename(path_, aside)) {
                // Left where it is, so the next save does not overwrite it.
                *error = QStringLiteral("Очередь архива повреждена (%1); файл %2 оставлен на месте")
                             .arg(why, path_);
                return false;
            }
            *notice = QStringLiteral("Очередь архива повреждена (%1); файл сохранён как %2")
                          .arg(why, aside);
            if (movedTo != nullptr) *movedTo = aside;
            // The change goes on with an empty queue, so a new entry is still stored.
            content = {};
            break;
        }
    }
    // False from the callback means there is nothing to save, not a failure: the queue file is not
    // written.
    if (!change(content)) return true;
    return WriteFile(path_, content, error);
}

}  // namespace archive
