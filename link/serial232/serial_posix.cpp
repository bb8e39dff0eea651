// System serial ports over termios.
//
// Where a COM number lives: an entry COMn in the ports directory wins (a
// symlink to any tty, a pseudo-terminal included); without one the number
// maps onto the kernel's own device names by a fixed rule, so a port keeps
// its number from boot to boot and across re-plugging:
//   COM1..COM32    /dev/ttyS0..ttyS31     (on-board UARTs)
//   COM33..COM96   /dev/ttyUSB0..ttyUSB63 (USB-serial adapters)
//   COM97..COM160  /dev/ttyACM0..ttyACM63 (USB CDC-ACM devices)
// Numbers above 160 exist only through the ports directory. With
// ORVEL_PORTS_AUTO=0 the fixed numbering is off and only the directory's
// entries exist (a port scan then writes to no other serial device).
#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/serial232/serial_link.h"
#include "orvel/ports_folder.h"

namespace orvel::serial {
namespace {

struct TtyRange {
    const char* prefix;
    int firstCom;
    int count;
};
// The first range is the on-board UARTs, whose nodes exist whether or not
// hardware sits behind them.
constexpr TtyRange kTtyRanges[] = {
    {"ttyS", 1, 32},
    {"ttyUSB", 33, 64},
    {"ttyACM", 97, 64},
};

// Set by the host (a --ports-dir option); empty follows the environment.
std::string chosenPortsDir;
// Where the kernel's device nodes are; only tests move it.
std::string systemDeviceDir = "/dev";

// The host's choice, else the one rule shared with the workstation and the
// simulator.
bool PortsDirectory(char* out, size_t size) {
    if (chosenPortsDir.empty()) return SerialDefaultPortsDir(out, size) != 0;
    const int n = snprintf(out, size, "%s", chosenPortsDir.c_str());
    return n > 0 && static_cast<size_t>(n) < size;
}

// Errors after which the port is gone rather than merely busy.
bool IsLossError(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF || error == EPIPE;
}

LinkStatus Failure(int error) {
    return IsLossError(error) ? LinkStatus::kLost : LinkStatus::kFailed;
}

speed_t SpeedFor(uint32_t baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B0;
    }
}

uint32_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

LinkStatus Check(PortLink& link) {
    pollfd p{link.fd, POLLIN, 0};
    if (poll(&p, 1, 0) < 0) return Failure(errno);
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return LinkStatus::kLost;
    return LinkStatus::kOk;
}

LinkStatus SetLine(PortLink& link, uint32_t baud, int parity) {
    const speed_t speed = SpeedFor(baud);
    if (speed == B0) return LinkStatus::kFailed;
    termios tio{};
    if (tcgetattr(link.fd, &tio) != 0) return Failure(errno);
    cfmakeraw(&tio);
    // 8 data bits, two stop bits, receiver on, modem lines ignored (no flow
    // control of any kind, and no hang-up when a modem line drops).
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CRTSCTS | HUPCL);
    tio.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | IGNPAR | PARMRK);
    if (parity == SERIAL_PARITY_ODD) tio.c_cflag |= PARENB | PARODD;
    if (parity == SERIAL_PARITY_EVEN) tio.c_cflag |= PARENB;
    if (parity != SERIAL_PARITY_NONE) tio.c_iflag |= INPCK;
    // Reads never wait: they take what is queued.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(link.fd, TCSANOW, &tio) != 0) return Failure(errno);
    link.baud = baud;
    link.parity = parity;
    return LinkStatus::kOk;
}

LinkStatus Purge(PortLink& link) {
    return tcflush(link.fd, TCIOFLUSH) == 0 ? LinkStatus::kOk : Failure(errno);
}

LinkStatus Write(PortLink& link, const uint8_t* bytes, size_t count) {
    // The longest the line may take for these bytes (12 bit times each), and
    // a second more; a peer that takes nothing for longer fails the write
    // instead of freezing the host.
    const uint32_t baud = link.baud != 0 ? link.baud : 9600;
    const uint32_t budget = static_cast<uint32_t>(count * 12 * 1000 / baud) + 1000;
    const uint32_t start = NowMs();
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(link.fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return Failure(errno);
        const uint32_t spent = NowMs() - start;
        if (spent >= budget) return LinkStatus::kFailed;
        pollfd p{link.fd, POLLOUT, 0};
        const int ready = poll(&p, 1, static_cast<int>(budget - spent));
        if (ready < 0 && errno != EINTR) return Failure(errno);
        if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return LinkStatus::kLost;
    }
    while (tcdrain(link.fd) != 0) {
        if (errno != EINTR) return Failure(errno);
    }
    return LinkStatus::kOk;
}

LinkStatus Queued(PortLink& link, size_t* count) {
    int n = 0;
    if (ioctl(link.fd, FIONREAD, &n) != 0) return Failure(errno);
    *count = n > 0 ? static_cast<size_t>(n) : 0;
    return LinkStatus::kOk;
}

LinkStatus Read(PortLink& link, uint8_t* out, size_t want, size_t* got) {
    *got = 0;
    while (*got < want) {
        const ssize_t n = read(link.fd, out + *got, want - *got);
        if (n > 0) {
            *got += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno != EAGAIN) {
            return Failure(errno);
        } else {
            break;  // nothing more queued after all
        }
    }
    return LinkStatus::kOk;
}

void Close(PortLink& link) {
    // The exclusive mark belongs to the terminal, not to this descriptor:
    // left set, it would keep the port closed to the next open while anyone
    // else still holds the terminal.
    if (link.fd >= 0) {
        (void)ioctl(link.fd, TIOCNXCL);
        close(link.fd);
    }
    link.fd = -1;
}

constexpr PortLinkOps kTermiosOps = {Check, SetLine, Purge, Write, Queued, Read, Close};

}  // namespace

bool ResolveComPortPath(int number, char* path, size_t size) {
    if (number < 1 || path == nullptr || size == 0) return false;
    char dir[512];
    if (PortsDirectory(dir, sizeof dir)) {
        const int n = snprintf(path, size, "%s/COM%d", dir, number);
        struct stat st {};
        // An entry, even a dangling link, is the user's word on this number.
        if (n > 0 && static_cast<size_t>(n) < size && lstat(path, &st) == 0) return true;
    }
    const char* automatic = getenv("ORVEL_PORTS_AUTO");
    if (automatic != nullptr && automatic[0] == '0') {
        path[0] = 0;
        return false;
    }
    for (const TtyRange& range : kTtyRanges) {
        if (number >= range.firstCom && number < range.firstCom + range.count) {
            const int n = snprintf(path, size, "%s/%s%d", systemDeviceDir.c_str(), range.prefix,
                                   number - range.firstCom);
            return n > 0 && static_cast<size_t>(n) < size;
        }
    }
    path[0] = 0;
    return false;
}

void SetPortsDirectory(const char* folder) {
    chosenPortsDir = folder != nullptr ? folder : "";
}

void SetSystemDeviceDir(const char* folder) {
    systemDeviceDir = folder != nullptr && folder[0] != 0 ? folder : "/dev";
}

bool SystemPortPresent(int number, const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // Only a node of the fixed numbering can be a bare UART slot; a
    // directory entry is taken at its word.
    const TtyRange& uarts = kTtyRanges[0];
    char uart[600];
    snprintf(uart, sizeof uart, "%s/%s%d", systemDeviceDir.c_str(), uarts.prefix,
             number - uarts.firstCom);
    if (number < uarts.firstCom || number >= uarts.firstCom + uarts.count ||
        uart != std::string(path))
        return true;
    const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY;  // held by someone: there is hardware
    serial_struct info{};
    const bool present = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    close(fd);
    return present;
}

bool OpenOsPortLink(int number, uint32_t baud, int parity, PortLink& link, int* error) {
    const auto fail = [error](int code) {
        *error = code;
        return false;
    };
    char path[600];
    if (!ResolveComPortPath(number, path, sizeof path)) return fail(ENOENT);
    struct stat st {};
    if (stat(path, &st) != 0) return fail(errno);
    if (!S_ISCHR(st.st_mode)) return fail(ENOTTY);
    const uint64_t identity = (uint64_t{1} << 63) | static_cast<uint64_t>(st.st_rdev);
    if (PortIdentityInUse(identity)) return fail(EBUSY);

    // EACCES here is the usual lot of an operator outside the group that
    // owns the serial devices; the host names it.
    const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    // Nobody else may open the port while we hold it, as with an unshared
    // Windows open. (The kernel lets root past TIOCEXCL; within this process
    // the identity check above covers that.)
    if (ioctl(fd, TIOCEXCL) != 0) {
        const int code = errno;
        close(fd);
        return fail(code);
    }
    link = PortLink{};
    link.ops = &kTermiosOps;
    link.fd = fd;
    link.identity = identity;
    if (SetLine(link, baud, parity) != LinkStatus::kOk || Purge(link) != LinkStatus::kOk) {
        close(fd);
        link.fd = -1;
        return fail(EIO);
    }
    // DTR and RTS stay low; a driver without modem lines (a pseudo-terminal)
    // refuses this, which does not matter.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(fd, TIOCMBIC, &lines);
    return true;
}

}  // namespace orvel::serial
