// The archive's tamper evidence: every stored run, revision, protocol and
// HART operation is an entry of one hash chain per archive. An entry's hash
// is the SHA-256 of the previous entry's hash, the entry's kind, uid, time
// and note and the SHA-256 of its canonical content, so a row changed,
// added or removed behind the program's back breaks the chain there.
#ifndef ARM_ARCHIVE_ARCHIVE_CHAIN_H
#define ARM_ARCHIVE_ARCHIVE_CHAIN_H

#include <QByteArray>
#include <QString>

#include "archive/run_record.h"

namespace archive {

// Kinds of chain entries.
inline constexpr char kChainStart[] = "start";  // the chain begins (an archive migrated or new)
inline constexpr char kChainRun[] = "run";
inline constexpr char kChainRevision[] = "revision";
inline constexpr char kChainProtocol[] = "protocol";
inline constexpr char kChainHart[] = "hart";

// The content an entry's hash covers: compact JSON with sorted keys, the
// lists in their stored order, -0 written as 0 (a database may keep 0 for
// -0), NaN as null. The same for the run as written and as read back.
QByteArray CanonicalRun(const RunRecord& run);
QByteArray CanonicalHartOperation(const HartOperationRecord& op);
QByteArray CanonicalRevision(const RunRevision& revision);
QByteArray CanonicalProtocol(const ProtocolRecord& protocol);

// SHA-256 of the bytes, hex (64 characters).
QString Digest(const QByteArray& bytes);

// The hash of an entry; `previous` is empty for the first entry of a
// chain, `digest` the Digest of the entry's canonical content.
QString ChainHash(const QString& previous, const QString& kind, const QString& uid,
                  const QString& at, const QString& note, const QString& digest);

// SHA-256 of a file's bytes (hex); empty when it cannot be read.
QString FileSha256(const QString& path);

}  // namespace archive

#endif
