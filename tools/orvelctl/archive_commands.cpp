#include "tools/orvelctl/archive_commands.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/orvelctl/commands.h"

#if defined(ORVELCTL_WITH_ARCHIVE)
#include <QCoreApplication>
#include <QFile>

#include "archive/archive_recorder.h"
#include "archive/run_queue.h"
#include "archive/run_snapshot.h"
#endif

namespace orvelctl {

#if defined(ORVELCTL_WITH_ARCHIVE)

struct ArchiveRuntime::Application {
    QCoreApplication app;
    Application(int& argc, char** argv) : app(argc, argv) {}
};

ArchiveRuntime::ArchiveRuntime(int& argc, char** argv)
    : app_(std::make_unique<Application>(argc, argv)) {}

namespace {

archive::ArchiveLocation Location(const Options& options) {
    return options.archive.empty()
               ? archive::ArchiveLocation::SQLiteFile(archive::DefaultArchiveFile())
               : archive::LocationFromText(QString::fromStdString(options.archive));
}

QString Number(double v, int decimals) {
    return std::isnan(v) ? QString() : QString::number(v, 'f', decimals);
}

// A CSV field: quoted when it holds a separator, a quote or a line break.
QString Field(QString text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n')) return text;
    return '"' + text.replace('"', "\"\"") + '"';
}

const char* KindName(archive::RunKind kind) {
    switch (kind) {
        case archive::RunKind::Calibration:
            return "calibration";
        case archive::RunKind::RelayCheck:
            return "relay-check";
        case archive::RunKind::Verification:
            break;
    }
    return "verification";
}

// What the queue file holds for the run `uid`, read without touching the
// file. The queue is where a run goes when the archive cannot take it; what
// is in neither is lost when orvelctl exits.
struct Queued {
    bool run = false;
    bool protocolPath = false;
};

Queued InQueue(const QString& uid) {
    Queued queued;
    QFile file(archive::DefaultQueueFile());
    archive::QueueContent content;
    QString why;
    if (!file.open(QIODevice::ReadOnly) || !archive::QueueFromText(file.readAll(), &content, &why))
        return queued;
    for (const archive::QueuedRun& entry : content.runs) {
        if (entry.run.uid != uid) continue;
        queued.run = true;
        queued.protocolPath = !entry.run.protocolPath.isEmpty();
    }
    for (const archive::QueuedProtocolPath& entry : content.protocolPaths)
        if (entry.runUid == uid) queued.protocolPath = true;
    return queued;
}

void PrintQueueMovedAside(const QString& movedTo) {
    std::fprintf(stderr,
                 "orvelctl: the archive queue could not be read; it is kept as %s and a new "
                 "queue begins\n",
                 qPrintable(movedTo));
}

// Why the archive failed, in the database driver's words (which are
// English); the archive's own refusals have none.
QString Reason(archive::ArchiveStore& store) {
    const QString driver = store.LastDriverError().trimmed();
    return driver.isEmpty() ? QStringLiteral("not an archive, or made by a newer program") : driver;
}

}  // namespace

bool ArchiveRun(const orvel::TDev& dev, const Options& options, bool stopped, std::string* runUid) {
    archive::ArchiveRecorder recorder(Location(options), archive::DefaultQueueFile());
    // The recorder's notices are the workstation operator's; orvelctl tells
    // the outcome in its own words below, and only what befell the queue
    // file as it came.
    recorder.queueMovedAside = PrintQueueMovedAside;
    recorder.Start();
    archive::SnapshotContext context;
    context.stopped = stopped;
    archive::RunRecord run = archive::SnapshotRun(dev, context);
    if (runUid != nullptr) *runUid = run.uid.toStdString();
    const QString uid = run.uid;
    const QString place = Location(options).Describe();
    if (recorder.RecordRun(std::move(run))) {
        std::fprintf(stderr, "run stored in the archive %s\n", qPrintable(place));
        return true;
    }
    if (InQueue(uid).run) {
        std::fprintf(stderr,
                     "orvelctl: the archive %s cannot take the run (%s); it is kept in the queue "
                     "%s and goes into the archive once the archive can be reached\n",
                     qPrintable(place), qPrintable(Reason(recorder.Store())),
                     qPrintable(archive::DefaultQueueFile()));
        return true;
    }
    std::fprintf(stderr,
                 "orvelctl: the run is not stored: neither the archive %s (%s) nor the queue %s "
                 "can be written\n",
                 qPrintable(place), qPrintable(Reason(recorder.Store())),
                 qPrintable(archive::DefaultQueueFile()));
    return false;
}

bool ArchiveProtocolPath(const Options& options, const std::string& runUid,
                         const std::string& path) {
    archive::ArchiveRecorder recorder(Location(options), archive::DefaultQueueFile());
    recorder.queueMovedAside = PrintQueueMovedAside;
    recorder.Start();
    // Written now, or kept in the queue with its run: either way it stays.
    const QString uid = QString::fromStdString(runUid);
    if (recorder.RecordProtocolPath(uid, QString::fromStdString(path))) return true;
    if (InQueue(uid).protocolPath) return true;
    std::fprintf(stderr,
                 "orvelctl: the protocol's path is not stored: neither the archive %s nor the "
                 "queue %s can be written\n",
                 qPrintable(Location(options).Describe()), qPrintable(archive::DefaultQueueFile()));
    return false;
}

int RunHistory(const Options& options) {
    archive::ArchiveStore store;
    if (!store.Open(Location(options))) {
        std::fprintf(stderr,
                     "orvelctl: the archive %s cannot be opened (not reachable, not an archive, "
                     "or made by a newer program): %s\n",
                     qPrintable(Location(options).Describe()), qPrintable(Reason(store)));
        return kExitNoArchive;
    }
    const std::vector<archive::RunRecord> history =
        store.SerialHistory(QString::fromStdString(options.historySerial));
    std::printf(
        "run,ended_utc,kind,stopped,protocol,channel,serial,name,passed,point,percent,"
        "reference_kPa,electrical,ideal_electrical,pressure,pressure_kPa,reduced_error_pct,"
        "uncertainty\n");
    for (const archive::RunRecord& run : history) {
        const archive::RunDevice& d = run.devices.front();
        const QString head =
            QStringList{QString::number(run.id), run.endedAt.toString(Qt::ISODate),
                        KindName(run.kind), run.stopped ? "yes" : "no",
                        Field(run.job.protocolNumber), QString::number(d.channel + 1),
                        Field(d.serial), Field(d.name),
                        // a stopped run has no verdict
                        run.stopped ? ""
                        : d.passed  ? "yes"
                                    : "no"}
                .join(',');
        if (run.points.empty()) std::printf("%s,,,,,,,,,\n", head.toUtf8().constData());
        for (const archive::RunPoint& p : run.points) {
            const QString line =
                head + "," +
                QStringList{QString::number(p.row + 1),   Number(p.percent, 2),
                            Number(p.referenceKpa, 4),    Number(p.electrical, 4),
                            Number(p.idealElectrical, 4), Number(p.pressure, 4),
                            Number(p.pressureKpa, 4),     Number(p.reducedError, 4),
                            Number(p.uncertainty, 5)}
                    .join(',');
            std::printf("%s\n", line.toUtf8().constData());
        }
    }
    if (!store.LastError().isEmpty()) {
        std::fprintf(stderr, "orvelctl: the history could not be read from the archive %s\n",
                     qPrintable(Location(options).Describe()));
        return kExitFailed;
    }
    return kExitOk;
}

#else

struct ArchiveRuntime::Application {};
ArchiveRuntime::ArchiveRuntime(int&, char**) {}

bool ArchiveRun(const orvel::TDev&, const Options&, bool, std::string* runUid) {
    std::fprintf(stderr, "orvelctl: built without the result archive; run not stored\n");
    if (runUid != nullptr) runUid->clear();
    return true;
}

bool ArchiveProtocolPath(const Options&, const std::string&, const std::string&) {
    return true;
}

int RunHistory(const Options&) {
    std::fprintf(stderr, "orvelctl: built without the result archive\n");
    return kExitUsage;
}

#endif

ArchiveRuntime::~ArchiveRuntime() = default;

}  // namespace orvelctl
