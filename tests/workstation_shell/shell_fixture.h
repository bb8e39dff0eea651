// What the shell tests share: the recording stand-in library, workstation
// options pointing into a temporary folder, and pseudo-terminals as ports.
#ifndef TESTS_WORKSTATION_SHELL_FIXTURE_H
#define TESTS_WORKSTATION_SHELL_FIXTURE_H

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "main_window.h"
#include "workstation_options.h"

namespace shelltest {

// The recording stand-in, opened a second time by the test so that it can
// read the task log and send notifications as the library would.
class FakeLibrary {
  public:
    FakeLibrary();
    ~FakeLibrary();
    void Reset() const;
    std::vector<uint32_t> Tasks() const;
    int CountOf(uint32_t code) const;
    void Notify(int kind, int detail = 0, intptr_t value = 0) const;

  private:
    void* handle_ = nullptr;
    void (*reset_)() = nullptr;
    int (*tasks_)(uint32_t*, int) = nullptr;
    void (*notify_)(int, int, intptr_t) = nullptr;
};

// Options for a run in `folder` with the given library; binding messages are
// collected in `messages`. No system UARTs are listed. The user's
// configuration and home folders are set to `folder`/config and
// `folder`/home.
arm::WorkstationOptions TestOptions(const QString& folder, const QString& portsDir,
                                    QStringList* messages, const char* library = FAKE_GOOD,
                                    int family = 0);

// A main window whose deferred start-up has run.
std::unique_ptr<arm::MainWindow> StartForm(const arm::WorkstationOptions& options);

// A pseudo-terminal: the test holds the master; the slave is the "port".
class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    QString SlavePath() const { return slave_; }
    // Opens the slave the way a program using the port would: exclusive
    // mode and a lock.
    void HoldExclusively();
    // Opens the slave plainly and keeps it, as a simulator does with its
    // own side so that the line does not hang up between hosts.
    void HoldSlave();

  private:
    int master_ = -1;
    int held_ = -1;
    QString slave_;
};

// Names of the port items of a submenu, in order; "-" prefix for disabled.
QStringList PortMenuNames(const QMenu* submenu);

}  // namespace shelltest

#endif
