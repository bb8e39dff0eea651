/*
 * Puts finished runs into the result archive and answers the archive commands: a device's history,
 * the check of the hash chain and the list of due verifications. CopyRun turns the device state
 * into a record, which ArchiveRun and ArchiveProtocolPath hand to a recorder that falls back on a
 * queue file. The three commands each open the store themselves, print their result on standard
 * output and their troubles on standard error, and return an exit code. Without
 * ORVELCTL_WITH_ARCHIVE the same functions exist as stubs, so callers need no conditions of their
 * own.
 */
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
#if defined(ORVELCTL_WITH_PROTOCOL)
#include "tools/orvelctl/protocol_report.h"
#endif

namespace orvelctl {

#if defined(ORVELCTL_WITH_ARCHIVE)

// Holds the Qt application behind a pointer. QCoreApplication keeps the reference to argc and the
// argv pointer, so argc is passed on by reference and both must outlive the ArchiveRuntime.
struct ArchiveRuntime::Application {
    QCoreApplication app;
    Application(int& argc, char** argv) : app(argc, argv) {}
};

ArchiveRuntime::ArchiveRuntime(int& argc, char** argv)
    : app_(std::make_unique<Application>(argc, argv)) {}

namespace {

// Without an archive option the default SQLite file is meant; otherwise the option's text names
// the place.
archive::ArchiveLocation Location(const Options& options) {
    return options.archive.empty()
               ? archive::ArchiveLocation::SQLiteFile(archive::DefaultArchiveFile())
               : archive::LocationFromText(QString::fromStdString(options.archive));
}

// A NaN stands for a value that is not there and gives an empty field, not the word "nan".
// Otherwise the decimals are fixed: 1.23456 with 4 decimals prints as 1.2346.
QString Number(double v, int decimals) {
    return std::isnan(v) ? QString() : QString::number(v, 'f', decimals);
}

// A CSV field: quoted when it holds a separator, a quote or a line break.
QString Field(QString text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n')) return text;
    // Inner quotes are doubled: the text 5" pipe, old becomes "5"" pipe, old".
    return '"' + text.replace('"', "\"\"") + '"';
}

const char* KindName(archive::RunKind kind) {
    // There is no default label, so the compiler can warn when a new kind is not handled; such a
    // value would print as "verification".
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

// Answers from the queue file itself what the recorder's false leaves open: whether the run or its
// path was kept. A file that cannot be opened or parsed gives false for both, so the callers then
// report the data as not stored.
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
        // A path can wait in two places: inside the queued run, or as an entry of its own, which
        // the next loop looks for.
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

// Opens the archive the options name, or says why not (in the driver's words
// where it has any) and leaves the store closed.
bool OpenOrSay(archive::ArchiveStore& store, const Options& options) {
    if (store.Open(Location(options))) return true;
    std::fprintf(stderr,
                 "orvelctl: the archive %s cannot be opened (not reachable, not an archive, "
                 "or made by a newer program): %s\n",
                 qPrintable(Location(options).Describe()), qPrintable(Reason(store)));
    return false;
}

}  // namespace

// Copies what the archive needs out of the device into a record of its own; ArchiveRun and
// ArchiveProtocolPath then work from the record alone. The build without the archive returns null
// here.
std::shared_ptr<archive::RunRecord> CopyRun(const orvel::TDev& dev, const Options& options,
                                            bool stopped) {
    archive::SnapshotContext context;
    context.stopped = stopped;
#if defined(ORVELCTL_WITH_PROTOCOL)
    // Read from the project file only when the protocol code is built in; otherwise the context
    // keeps its default fields.
    context.documentFields = ProjectDocumentPairs(QString::fromStdString(options.projectFile));
#else
    (void)options;
#endif
    return std::make_shared<archive::RunRecord>(archive::SnapshotRun(dev, context));
}

// True means that the run is not lost: it is in the archive or waits in the queue. False means
// that neither took it. `run` must not be null, since it is dereferenced without a check.
bool ArchiveRun(const archive::RunRecord* run, const Options& options) {
    archive::ArchiveRecorder recorder(Location(options), archive::DefaultQueueFile());
    // The recorder's notices are the workstation operator's; orvelctl tells
    // the outcome in its own words below, and only what befell the queue
    // file as it came.
    recorder.queueMovedAside = PrintQueueMovedAside;
    // The callback is set before this call, so that a queue file moved aside during the start is
    // reported too.
    recorder.Start();
    const QString uid = run->uid;
    const QString place = Location(options).Describe();
    if (recorder.RecordRun(*run)) {
        std::fprintf(stderr, "run stored in the archive %s\n", qPrintable(place));
        return true;
    }
    // RecordRun's false does not tell a queued run from a lost one, so the queue file is read back
    // and searched for the run's uid.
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

// Ties the protocol's path to the run through the run's uid, with a recorder of its own. It prints
// only when the path is kept nowhere; a path that went into the queue counts as success without a
// message.
bool ArchiveProtocolPath(const Options& options, const archive::RunRecord* run,
                         const std::string& path) {
    archive::ArchiveRecorder recorder(Location(options), archive::DefaultQueueFile());
    recorder.queueMovedAside = PrintQueueMovedAside;
    recorder.Start();
    // Written now, or kept in the queue with its run: either way it stays.
    const QString uid = run->uid;
    if (recorder.RecordProtocolPath(uid, QString::fromStdString(path))) return true;
    if (InQueue(uid).protocolPath) return true;
    std::fprintf(stderr,
                 "orvelctl: the protocol's path is not stored: neither the archive %s nor the "
                 "queue %s can be written\n",
                 qPrintable(Location(options).Describe()), qPrintable(archive::DefaultQueueFile()));
    return false;
}

// Prints the runs of one serial number as CSV, one line for each measured point, with the run's
// and the device's data repeated on every line.
int RunHistory(const Options& options) {
    archive::ArchiveStore store;
    if (!OpenOrSay(store, options)) return kExitNoArchive;
    const std::vector<archive::RunRecord> history =
        store.SerialHistory(QString::fromStdString(options.historySerial));
    // The order must match the three parts joined below: 9 fields in head, 9 for the point and 13
    // in trace, 31 in all. A column added here needs its field in the same place there, and in the
    // line for a run without points as well.
    std::printf(
        "run,ended_utc,kind,stopped,protocol,channel,serial,name,passed,point,percent,"
        "reference_kPa,electrical,ideal_electrical,pressure,pressure_kPa,reduced_error_pct,"
        "uncertainty,operator,workstation,program,library,calibrator_model,calibrator_serial,"
        "calibrator_due,reference_module,ambient_temperature_C,ambient_humidity_pct,"
        "ambient_pressure_mmHg,method,template\n");
    for (const archive::RunRecord& run : history) {
        // The line describes the run's first device, so a run in the history must have at least
        // one; front() on an empty list is undefined.
        const archive::RunDevice& d = run.devices.front();
        // Channels count from 0 in the record and from 1 in the output, so channel 0 prints as 1;
        // the point rows below are treated the same way.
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
        // Who made the run, with what: on every line, so that any line read
        // alone is traceable.
        const archive::RunTrace& t = run.trace;
        const archive::RunJob& j = run.job;
        // An externalSerial of 0 means no reference module and leaves that field empty. A due date
        // that is not set also prints as empty, since Qt gives an empty string for an invalid
        // date.
        const QString trace =
            QStringList{
                Field(t.operatorName),
                Field(run.workstation),
                Field(t.programVersion),
                Field(t.libraryVersion),
                Field(j.calibratorModel),
                Field(j.calibratorSerial),
                t.calibratorDue.toString(Qt::ISODate),
                j.externalSerial != 0 ? QStringLiteral("Tulm %1").arg(j.externalSerial) : QString(),
                Field(j.ambientTemperature),
                Field(j.ambientHumidity),
                Field(j.ambientPressure),
                Field(d.methodDocument),
                Field(t.templatePath)}
                .join(',');
        // A run without points still gets one line, with the point fields left empty so that the
        // trace fields stay in their columns.
        if (run.points.empty())
            std::printf("%s,,,,,,,,,,%s\n", head.toUtf8().constData(), trace.toUtf8().constData());
        for (const archive::RunPoint& p : run.points) {
            // The numbers need no quoting: QString::number writes a decimal point whatever the
            // locale, so no field can gain a comma.
            const QString line =
                head + "," +
                QStringList{QString::number(p.row + 1),   Number(p.percent, 2),
                            Number(p.referenceKpa, 4),    Number(p.electrical, 4),
                            Number(p.idealElectrical, 4), Number(p.pressure, 4),
                            Number(p.pressureKpa, 4),     Number(p.reducedError, 4),
                            Number(p.uncertainty, 5)}
                    .join(',') +
                "," + trace;
            std::printf("%s\n", line.toUtf8().constData());
        }
    }
    // The header is already printed when this is checked, so a failed read can look like an empty
    // history on standard output. The exit code tells them apart: a serial without runs returns
    // kExitOk.
    if (!store.LastError().isEmpty()) {
        std::fprintf(stderr, "orvelctl: the history could not be read from the archive %s\n",
                     qPrintable(Location(options).Describe()));
        return kExitFailed;
    }
    return kExitOk;
}

namespace {

// Words for the fault that CheckChain found, put after the entry or row it concerns. None, and a
// value not listed, give an empty text.
const char* FaultText(archive::ChainCheck::Fault fault) {
    using Fault = archive::ChainCheck::Fault;
    switch (fault) {
        case Fault::Unreadable:
            return "the archive could not be read";
        case Fault::NoChain:
            return "the archive has no hash chain";
        case Fault::SecondStart:
            return "a second start of the chain";
        case Fault::Changed:
            return "its content does not match its hash (changed behind the program's back)";
        case Fault::Missing:
            return "its row is gone (deleted behind the program's back)";
        case Fault::Unchained:
            return "no chain entry covers it (added behind the program's back)";
        case Fault::ProtocolFile:
            return "the protocol file changed after it was written";
        case Fault::None:
            break;
    }
    return "";
}

}  // namespace

// Has the store verify its hash chain and names the first thing reported wrong. An archive that
// cannot be opened gives kExitLibrary, while RunHistory returns kExitNoArchive for the same case.
int RunArchiveCheck(const Options& options) {
    archive::ArchiveStore store;
    if (!OpenOrSay(store, options)) return kExitLibrary;
    const archive::ChainCheck check = store.CheckChain();
    // Only a notice: files that could not be checked do not change the exit code, which depends on
    // check.ok alone.
    if (!check.notes.isEmpty())
        std::fprintf(stderr,
                     "%d protocol file(s) not on this computer or without a hash: not "
                     "checked\n",
                     static_cast<int>(check.notes.size()));
    if (check.ok) {
        std::printf("archive %s: chain whole, %lld entries\n",
                    qPrintable(Location(options).Describe()),
                    static_cast<long long>(check.entries));
        return kExitOk;
    }
    // From the most exact to the least: a numbered chain entry, then a row known by its kind and
    // uid but without an entry number, then a fault that concerns the archive as a whole.
    if (check.badEntry > 0) {
        std::fprintf(stderr, "orvelctl: chain entry %lld (%s %s): %s\n",
                     static_cast<long long>(check.badEntry), qPrintable(check.badKind),
                     qPrintable(check.badUid), FaultText(check.fault));
    } else if (!check.badUid.isEmpty()) {
        std::fprintf(stderr, "orvelctl: %s %s: %s\n", qPrintable(check.badKind),
                     qPrintable(check.badUid), FaultText(check.fault));
    } else {
        std::fprintf(stderr, "orvelctl: %s\n", FaultText(check.fault));
    }
    return kExitFailed;
}

// Prints as CSV the devices whose next verification the store lists for today, the dueDays option
// and the default interval in months.
int RunDue(const Options& options) {
    archive::ArchiveStore store;
    if (!OpenOrSay(store, options)) return kExitLibrary;
    const std::vector<archive::DueEntry> due =
        store.DueList(QDate::currentDate(), options.dueDays, options.dueDefaultMonths);
    // Checked before the header is printed, so a failed read leaves standard output empty.
    if (!store.LastError().isEmpty()) {
        std::fprintf(stderr, "orvelctl: the due dates could not be read from the archive %s\n",
                     qPrintable(Location(options).Describe()));
        return kExitFailed;
    }
    std::printf("serial,name,model,last_verified,interval_months,due,days_left,state\n");
    for (const archive::DueEntry& e : due) {
        // The last verification is shown as a local date, so a run at 22:30 UTC appears under the
        // next day on a computer at UTC+3. A device due today has daysLeft 0 and is still "due";
        // "overdue" begins at -1.
        const QString line = QStringList{Field(e.serial),
                                         Field(e.name),
                                         Field(e.model),
                                         e.lastVerified.toLocalTime().date().toString(Qt::ISODate),
                                         QString::number(e.intervalMonths),
                                         e.due.toString(Qt::ISODate),
                                         QString::number(e.daysLeft),
                                         e.daysLeft < 0 ? "overdue" : "due"}
                                 .join(',');
        std::printf("%s\n", line.toUtf8().constData());
    }
    return kExitOk;
}

#else

// An empty type is enough for the pointer member and the destructor at the end to compile; no Qt
// application is created in this build.
struct ArchiveRuntime::Application {};
ArchiveRuntime::ArchiveRuntime(int&, char**) {}

// The null record is harmless in this build, because the two stubs below do not look at their
// record.
std::shared_ptr<archive::RunRecord> CopyRun(const orvel::TDev&, const Options&, bool) {
    return nullptr;
}

// Returns true so that a build without the archive does not make the run count as failed; the
// message still tells that nothing was stored.
bool ArchiveRun(const archive::RunRecord*, const Options&) {
    std::fprintf(stderr, "orvelctl: built without the result archive; run not stored\n");
    return true;
}

// Silent, because the message from ArchiveRun already says that this build stores nothing.
bool ArchiveProtocolPath(const Options&, const archive::RunRecord*, const std::string&) {
    return true;
}

// The commands that only read the archive cannot do anything here, so unlike the two storing stubs
// they fail, with the exit code for wrong usage.
int RunHistory(const Options&) {
    std::fprintf(stderr, "orvelctl: built without the result archive\n");
    return kExitUsage;
}

int RunArchiveCheck(const Options&) {
    std::fprintf(stderr, "orvelctl: built without the result archive\n");
    return kExitUsage;
}

int RunDue(const Options&) {
    std::fprintf(stderr, "orvelctl: built without the result archive\n");
    return kExitUsage;
}

#endif

// Defined here and for both builds, because destroying the pointer to Application needs the
// complete type, which exists only in this source file.
ArchiveRuntime::~ArchiveRuntime() = default;

}  // namespace orvelctl
