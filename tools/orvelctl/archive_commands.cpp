#include "tools/orvelctl/archive_commands.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/orvelctl/commands.h"

#if ORVELCTL_WITH_ARCHIVE
#include <QCoreApplication>

#include "archive/archive_recorder.h"
#include "archive/run_snapshot.h"
#endif

namespace orvelctl {

#if ORVELCTL_WITH_ARCHIVE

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

}  // namespace

bool ArchiveRun(const orvel::TDev& dev, const Options& options, bool stopped, std::string* runUid) {
    archive::ArchiveRecorder recorder(Location(options), archive::DefaultQueueFile());
    recorder.notify = [](const QString& message) {
        std::fprintf(stderr, "orvelctl: %s\n", message.toUtf8().constData());
    };
    recorder.Start();
    archive::SnapshotContext context;
    context.stopped = stopped;
    archive::RunRecord run = archive::SnapshotRun(dev, context);
    if (runUid != nullptr) *runUid = run.uid.toStdString();
    if (recorder.RecordRun(std::move(run))) {
        std::fprintf(stderr, "run stored in the archive %s\n",
                     Location(options).Describe().toUtf8().constData());
    }
    return true;
}

bool ArchiveProtocolPath(const Options& options, const std::string& runUid,
                         const std::string& path) {
    archive::ArchiveRecorder recorder(Location(options), archive::DefaultQueueFile());
    recorder.notify = [](const QString& message) {
        std::fprintf(stderr, "orvelctl: %s\n", message.toUtf8().constData());
    };
    recorder.Start();
    // Written now, or kept in the queue with its run: either way it stays.
    recorder.RecordProtocolPath(QString::fromStdString(runUid), QString::fromStdString(path));
    return true;
}

int RunHistory(const Options& options) {
    archive::ArchiveStore store;
    if (!store.Open(Location(options))) {
        std::fprintf(stderr, "orvelctl: %s\n", store.LastError().toUtf8().constData());
        return kExitLibrary;
    }
    const std::vector<archive::RunRecord> history =
        store.SerialHistory(QString::fromStdString(options.historySerial));
    std::printf(
        "run,ended_utc,kind,stopped,protocol,channel,serial,name,passed,point,percent,"
        "reference_kPa,electrical,ideal_electrical,pressure,pressure_kPa,reduced_error_pct,"
        "uncertainty\n");
    for (const archive::RunRecord& run : history) {
        const archive::RunDevice& d = run.devices.front();
        const QString head = QStringList{QString::number(run.id),
                                         run.endedAt.toString(Qt::ISODate),
                                         KindName(run.kind),
                                         run.stopped ? "yes" : "no",
                                         Field(run.job.protocolNumber),
                                         QString::number(d.channel + 1),
                                         Field(d.serial),
                                         Field(d.name),
                                         d.passed ? "yes" : "no"}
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
        std::fprintf(stderr, "orvelctl: %s\n", store.LastError().toUtf8().constData());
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
