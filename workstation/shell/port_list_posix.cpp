#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "orvel/ports_folder.h"
#include "port_list.h"

namespace arm {

namespace {

constexpr int kMaxPorts = 253;

// Unix 98 pseudo-terminal slaves (/dev/pts/N) have majors 136..143, N
// spread over them 256 to a major.
constexpr unsigned kFirstPtsMajor = 136;
constexpr unsigned kLastPtsMajor = 143;

// The pseudo-terminal index of a slave device, or -1 for any other device.
long PtsIndex(dev_t device) {
    const unsigned ma = major(device);
    if (ma < kFirstPtsMajor || ma > kLastPtsMajor) return -1;
    return static_cast<long>((ma - kFirstPtsMajor) * 256 + minor(device));
}

// The pseudo-terminal index a master descriptor of another process serves
// (its fdinfo names it), or -1 when `fd` is no master or the kernel does
// not say.
long MasterIndex(const std::string& procDir, const char* fd) {
    char target[64] = {};
    const std::string link = procDir + "/fd/" + fd;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return -1;
    const std::string name(target, static_cast<size_t>(n));
    if (name != "/dev/ptmx" && name != "/dev/pts/ptmx") return -1;
    std::ifstream info(procDir + "/fdinfo/" + fd);
    std::string key;
    long index = -1;
    while (info >> key) {
        if (key == "tty-index:") {
            info >> index;
            break;
        }
    }
    return index;
}

// Whether one process's descriptors in `procDir` (/proc/PID) include the
// device. A process that also holds the master side of that
// pseudo-terminal is the far end of the line — a simulator keeping its own
// side open so that the line does not hang up — and is not using the port.
bool ProcessHoldsDevice(const std::string& procDir, dev_t device) {
    const std::string fdDir = procDir + "/fd";
    DIR* fds = opendir(fdDir.c_str());
    if (!fds) return false;
    const long ptsIndex = PtsIndex(device);
    bool holdsSlave = false;
    bool holdsMaster = false;
    while (const dirent* fd = readdir(fds)) {
        if (fd->d_name[0] == '.') continue;
        struct stat st {};
        if (stat((fdDir + "/" + fd->d_name).c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
        if (st.st_rdev == device) holdsSlave = true;
        if (ptsIndex >= 0 && !holdsMaster)
            holdsMaster = MasterIndex(procDir, fd->d_name) == ptsIndex;
    }
    closedir(fds);
    return holdsSlave && !holdsMaster;
}

// Whether some process — this one included, as the library's own open port
// is in use too — has the device open.
bool DeviceHeldByAnyone(dev_t device) {
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool held = false;
    while (!held) {
        const dirent* entry = readdir(proc);
        if (!entry) break;
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        held = ProcessHoldsDevice(std::string("/proc/") + entry->d_name, device);
    }
    closedir(proc);
    return held;
}

}  // namespace

QString DefaultPortsDir() {
    char dir[4096];
    return SerialDefaultPortsDir(dir, sizeof dir) != 0 ? QString::fromLocal8Bit(dir) : QString();
}

bool PortIsFree(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    struct stat st {};
    if (stat(name.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    if (DeviceHeldByAnyone(st.st_rdev)) return false;

    const int fd = open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    bool free = true;
    termios line{};
    if (tcgetattr(fd, &line) != 0) free = false;
#ifdef TIOCGEXCL
    // Exclusive mode keeps other users out but not root; read it instead of
    // relying on the open to fail.
    int exclusive = 0;
    if (free && ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) free = false;
#endif
    if (free) {
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            free = false;
        else
            flock(fd, LOCK_UN);
    }
    close(fd);
    return free;
}

std::vector<ComPortInfo> ListComPorts(const LinkBinding& binding) {
    std::vector<ComPortInfo> list;
    if (!binding.listPorts || !binding.resolvePort) return list;
    int numbers[kMaxPorts];
    const int count = std::min(binding.listPorts(numbers, kMaxPorts), kMaxPorts);
    for (int i = 0; i < count; ++i) {
        char path[1024];
        // A port may go between the list and the look-up.
        if (binding.resolvePort(numbers[i], path, sizeof path) != 0) continue;
        ComPortInfo port{numbers[i], "COM" + QString::number(numbers[i]),
                         QString::fromLocal8Bit(path), false};
        port.free = port.path.startsWith(QLatin1String("attached:")) || PortIsFree(port.path);
        list.push_back(port);
    }
    std::sort(list.begin(), list.end(),
              [](const ComPortInfo& a, const ComPortInfo& b) { return a.number < b.number; });
    return list;
}

}  // namespace arm
