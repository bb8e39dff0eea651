// orvelctl and the result archive: a verification's run is kept there as
// the workstation keeps it, and `history` prints a transmitter's runs.
#ifndef ORVELCTL_ARCHIVE_COMMANDS_H
#define ORVELCTL_ARCHIVE_COMMANDS_H

#include <memory>
#include <string>

#include "orvel/tdev.h"
#include "tools/orvelctl/options.h"

namespace archive {
struct RunRecord;
}

namespace orvelctl {

// Qt's application object, which the archive's database drivers need; main()
// keeps one for the whole run (nothing when built without the archive).
class ArchiveRuntime {
  public:
    ArchiveRuntime(int& argc, char** argv);
    ~ArchiveRuntime();

  private:
    struct Application;
    std::unique_ptr<Application> app_;
};

// The run now in the record (a stopped one marked so), copied once: the
// archive stores this copy and the protocol is written from it. Null when
// built without the archive.
std::shared_ptr<archive::RunRecord> CopyRun(const orvel::TDev& dev, const Options& options,
                                            bool stopped);

// Stores the run. False, with a message on stderr, when it is neither
// stored nor queued; a run that waits in the queue counts as kept.
bool ArchiveRun(const archive::RunRecord* run, const Options& options);

// The protocol of the run was written to `path`: kept with the run (or
// with it in the queue). False, with a message on stderr, when not.
bool ArchiveProtocolPath(const Options& options, const archive::RunRecord* run,
                         const std::string& path);

// history --serial S: one CSV line per point of every run of the serial.
int RunHistory(const Options& options);

// archive check: walks the hash chain; kExitOk when whole, kExitFailed
// naming the first entry that does not match.
int RunArchiveCheck(const Options& options);

// due --days N: the transmitters due within N days and those overdue, CSV.
int RunDue(const Options& options);

}  // namespace orvelctl

#endif
