/*
 * Runs an office as a child process and holds a UNO connection to it over a named pipe. Ensure is
 * the way in: it keeps a connection that still answers, otherwise it clears the remains with Stop
 * and calls Start, which makes a profile folder, spawns the process and retries the connection
 * until it succeeds or gives up. pid_, profileDir_, remote_ and desktop_ together describe one
 * office, and Stop resets them in a fixed order, so it can be called at any stage, also twice.
 * desktop() is of use only after Ensure has returned true.
 */
#include "office_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cstdlib>
#include <filesystem>
#include <osl/file.hxx>
#include <random>
#include <rtl/bootstrap.hxx>
#include <thread>
#include <vector>

using namespace css;
using rtl::OUString;

namespace calc {

namespace {

OUString FromUtf8(const std::string& text) {
    return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

std::string ToUtf8(const OUString& text) {
    return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr();
}

// The local UNO environment needs the office's own bootstrap file; without
// it the remote desktop cannot be created.
void BootstrapLocalUno() {
    // Must run before Start creates the local context, which reads this setting. The program
    // folder is taken at the first call, so a later change of ARM_CALC_OFFICE_PROGRAM moves
    // soffice.bin but not this path.
    static bool done = false;
    if (done) return;
    const std::string rc = "vnd.sun.star.pathname:" + OfficeProgramFolder() + "/fundamentalrc";
    rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"), FromUtf8(rc));
    done = true;
}

std::string UniqueName() {
    std::random_device device;
    return "arm_calc_" + std::to_string(getpid()) + "_" + std::to_string(device());
}

// soffice.bin's exit code when it wants to be started again.
constexpr int kExitRestart = 81;

}  // namespace

// True means only that the fork worked: a failed execv ends the child with 127, which Start sees
// later through waitpid. args comes by value because execv wants writable char pointers, while
// Start keeps its own list for a restart.
bool OfficeProcess::Spawn(std::vector<std::string> args) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The office goes with this helper, and never writes into the
        // helper's answers on standard output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Not exit(): the child is still a copy of the helper and must not run its exit handlers
        // or flush its buffers a second time.
        _exit(127);
    }
    pid_ = pid;
    return true;
}

std::string OfficeProgramFolder() {
    // A variable that is set but empty counts as not set.
    if (const char* folder = std::getenv("ARM_CALC_OFFICE_PROGRAM"); folder && *folder)
        return folder;
    return "/usr/lib/libreoffice/program";
}

OfficeProcess::~OfficeProcess() {
    Stop();
}

bool OfficeProcess::Alive() {
    if (!desktop_.is()) return false;
    try {
        // desktop_ stays set after the office has died, so only a call across the bridge can tell.
        desktop_->getComponents();
        return true;
    } catch (const uno::Exception&) {
        return false;
    }
}

bool OfficeProcess::Ensure(std::string& error) {
    if (Alive()) return true;
    Stop();
    return Start(error);
}

bool OfficeProcess::Start(std::string& error) {
    BootstrapLocalUno();
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    pipeName_ = UniqueName();
    profileDir_ = (base / (pipeName_ + "_profile")).string();
    std::error_code ec;
    std::filesystem::create_directories(profileDir_, ec);
    if (ec) {
        error = "cannot create the office profile folder " + profileDir_;
        return false;
    }
    OUString profileUrl;
    osl::FileBase::getFileURLFromSystemPath(FromUtf8(profileDir_), profileUrl);

    const std::string program = OfficeProgramFolder() + "/soffice.bin";
    std::vector<std::string> args = {program,
                                     "--headless",
                                     "--invisible",
                                     "--nologo",
                                     "--norestore",
                                     "--nodefault",
                                     "--nolockcheck",
                                     "--nofirststartwizard",
                                     "-env:UserInstallation=" + ToUtf8(profileUrl),
                                     "--accept=pipe,name=" + pipeName_ + ";urp;"};
    // The profile folder made above stays for now; the Stop in the next Ensure or in the
    // destructor removes it.
    if (!Spawn(args)) {
        error = "cannot start the office";
        return false;
    }
    int restarts = 0;

    try {
        const uno::Reference<uno::XComponentContext> local =
            cppu::defaultBootstrap_InitialComponentContext();
        const uno::Reference<bridge::XUnoUrlResolver> resolver =
            bridge::UnoUrlResolver::create(local);
        const OUString url =
            FromUtf8("uno:pipe,name=" + pipeName_ + ";urp;StarOffice.ComponentContext");
        // One deadline covers all attempts, restarts included.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!remote_.is()) {
            try {
                // Until the office listens on its pipe, resolve throws. That is the normal course
                // here, so the catch only checks whether the process still lives and whether time
                // is left.
                remote_.set(resolver->resolve(url), uno::UNO_QUERY_THROW);
            } catch (const uno::Exception&) {
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;
                    // A fresh profile makes the office ask for a restart
                    // (its launcher would do this).
                    const bool restart = WIFEXITED(status) && WEXITSTATUS(status) == kExitRestart;
                    // Two restarts are allowed: the third exit with 81 raises restarts to 3 and
                    // ends the start. The tests stand in this order so that Spawn does not run
                    // after any other exit.
                    if (!restart || ++restarts > 2 || !Spawn(args)) {
                        error = "the office ended at start";
                        Stop();
                        return false;
                    }
                }
                if (std::chrono::steady_clock::now() > deadline) {
                    error = "the office did not answer within 60 s";
                    Stop();
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        desktop_ = frame::Desktop::create(remote_);
    } catch (const uno::Exception& e) {
        error = "no connection to the office: " + ToUtf8(e.Message);
        Stop();
        return false;
    }
    return true;
}

void OfficeProcess::Stop() {
    if (desktop_.is()) {
        try {
            desktop_->terminate();
        } catch (const uno::Exception&) {
            // The bridge goes down with the office; that is the expected end.
        }
    }
    desktop_.clear();
    remote_.clear();
    if (pid_ > 0) {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // waitpid gives 0 while the child runs; its pid, or -1 when there is nothing to wait for,
        // ends the loop. An office still there after 10 s is killed and then reaped, so that no
        // zombie stays.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
    }
    // Comes after the wait, because a living office would still write into its profile.
    if (!profileDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(profileDir_, ec);
        profileDir_.clear();
    }
}

}  // namespace calc
