/*
 * Sets up the surroundings of a shell test and ends the run through qFatal when the library or a
 * pseudo-terminal is unavailable. TestOptions changes environment variables of the whole process,
 * so it has to run before StartForm builds the window from its result. FakeLibrary and the window
 * reach the same loaded library when both name FAKE_GOOD, because dlopen returns a copy that is
 * already loaded; the task log a test reads is then the one the window filled.
 */
#include "shell_fixture.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QTest>

#include "com_port_menu.h"

namespace shelltest {

FakeLibrary::FakeLibrary() : handle_(dlopen(FAKE_GOOD, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) qFatal("cannot load the stand-in library: %s", dlerror());
    reset_ = reinterpret_cast<void (*)()>(dlsym(handle_, "FakeReset"));
    tasks_ = reinterpret_cast<int (*)(uint32_t*, int)>(dlsym(handle_, "FakeTasks"));
    notify_ = reinterpret_cast<void (*)(int, int, intptr_t)>(dlsym(handle_, "FakeNotify"));
    // Starts with an empty log even if an earlier test left the library loaded.
    Reset();
}

FakeLibrary::~FakeLibrary() {
    if (handle_) dlclose(handle_);
}

void FakeLibrary::Reset() const {
    reset_();
}

std::vector<uint32_t> FakeLibrary::Tasks() const {
    std::vector<uint32_t> codes(256);
    // The count returned by the library becomes the length, so unused places of the 256 are cut
    // off.
    codes.resize(static_cast<size_t>(tasks_(codes.data(), static_cast<int>(codes.size()))));
    return codes;
}

int FakeLibrary::CountOf(uint32_t code) const {
    int n = 0;
    // The comparison adds 1 or 0: a log of 5, 7, 5 gives 2 for code 5.
    for (uint32_t c : Tasks()) n += c == code;
    return n;
}

void FakeLibrary::Notify(int kind, int detail, intptr_t value) const {
    notify_(kind, detail, value);
}

arm::WorkstationOptions TestOptions(const QString& folder, const QString& portsDir,
                                    QStringList* messages, const char* library, int family) {
    // The operator's own folders (settings, projects) lie in the test's
    // folder too, never in the home folder of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + "/config"));
    qputenv("HOME", QFile::encodeName(folder + "/home"));
    // The result archive too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + "/data"));
    arm::WorkstationOptions options;
    options.programFolder = folder;
    options.library = {library, ""};
    options.family = family;
    options.portsDir = portsDir;
    options.devDir = QString();
    // The pointer is captured, not the list, so the list must outlive every copy of these options;
    // with null the messages are dropped.
    options.bindingMessages = [messages](const std::string& text) {
        if (messages) messages->append(QString::fromStdString(text));
    };
    return options;
}

std::unique_ptr<arm::MainWindow> StartForm(const arm::WorkstationOptions& options) {
    auto form = std::make_unique<arm::MainWindow>(options);
    // A window whose binding failed is returned unshown, so that a test can examine the failure.
    if (!form->BindingFailed()) {
        form->show();
        // qWaitFor runs the event loop that the deferred start-up needs. After 5 s there is only a
        // warning, and the window is returned all the same.
        if (!QTest::qWaitFor([&] { return form->StartUpDone(); }, 5000))
            qWarning("deferred start-up did not run");
    }
    return form;
}

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave cannot be opened until grantpt and unlockpt have succeeded on the master.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        qFatal("no pseudo-terminal");
    // Programs the tests start must not inherit the far end of the line.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    slave_ = QString::fromLocal8Bit(ptsname(master_));
}

PseudoTerminal::~PseudoTerminal() {
    if (held_ >= 0) close(held_);
    if (master_ >= 0) close(master_);
}

void PseudoTerminal::HoldExclusively() {
    // held_ keeps a single descriptor, so use one Hold method, once per object. O_NOCTTY keeps the
    // line from becoming the test's controlling terminal.
    held_ = open(slave_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (held_ < 0) qFatal("cannot open the pseudo-terminal");
    // TIOCEXCL makes later opens fail with EBUSY, except for privileged processes; the flock also
    // shows the port as taken to programs that test the lock.
    ioctl(held_, TIOCEXCL);
    flock(held_, LOCK_EX | LOCK_NB);
}

void PseudoTerminal::HoldSlave() {
    held_ = open(slave_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (held_ < 0) qFatal("cannot open the pseudo-terminal");
}

QStringList PortMenuNames(const QMenu* submenu) {
    QStringList names;
    // The brackets are needed because + binds tighter than ?:.
    for (QAction* item : arm::PortItems(submenu))
        names << (item->isEnabled() ? "" : "-") + item->objectName();
    return names;
}

}  // namespace shelltest
