#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "port_list.h"

namespace arm {

namespace {

constexpr int kLastComNumber = 253;

struct DeviceRange {
    const char* prefix;
    int firstCom;
    int count;
    bool uart;  // the node exists whether or not hardware sits behind it
};
constexpr DeviceRange kDeviceRanges[] = {
    {"ttyS", 1, 32, true},
    {"ttyUSB", 33, 64, false},
    {"ttyACM", 97, 64, false},
};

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
        const std::string fdDir = std::string("/proc/") + entry->d_name + "/fd";
        DIR* fds = opendir(fdDir.c_str());
        if (!fds) continue;
        while (const dirent* fd = readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            struct stat st {};
            if (stat((fdDir + "/" + fd->d_name).c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
                st.st_rdev == device) {
                held = true;
                break;
            }
        }
        closedir(fds);
    }
    closedir(proc);
    return held;
}

// A built-in UART node exists whether or not hardware sits behind it.
bool UartHasHardware(const QString& path) {
    const int fd = open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == EBUSY;  // in use: there is hardware
    serial_struct info{};
    const bool present = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    close(fd);
    return present;
}

}  // namespace

QString DefaultPortsDir() {
    const QByteArray explicitDir = qgetenv("ORVEL_PORTS_DIR");
    if (!explicitDir.isEmpty()) return QString::fromLocal8Bit(explicitDir);
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty()) config = QDir::homePath() + "/.config";
    return config + "/orvel/ports";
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

std::vector<ComPortInfo> ListComPorts(const QString& portsDir, const QString& devDir) {
    std::map<int, ComPortInfo> ports;
    QSet<int> namedInDir;
    static const QRegularExpression comName("^COM([0-9]{1,3})$",
                                            QRegularExpression::CaseInsensitiveOption);
    if (!portsDir.isEmpty()) {
        const QDir dir(portsDir);
        for (const QString& entry :
             dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            const auto match = comName.match(entry);
            if (!match.hasMatch()) continue;
            const int number = match.captured(1).toInt();
            if (number < 1 || number > kLastComNumber) continue;
            const QString path = dir.filePath(entry);
            namedInDir.insert(number);
            if (!QFileInfo::exists(path)) continue;  // a link to a device that is gone
            ports[number] = {number, "COM" + QString::number(number), path, false};
        }
    }
    const bool automatic = qgetenv("ORVEL_PORTS_AUTO") != "0";
    if (!devDir.isEmpty() && automatic) {
        for (const DeviceRange& range : kDeviceRanges) {
            const QRegularExpression name(QString("^%1([0-9]{1,2})$").arg(range.prefix));
            for (const QString& entry :
                 QDir(devDir).entryList({QString(range.prefix) + "*"}, QDir::System)) {
                const auto match = name.match(entry);
                if (!match.hasMatch()) continue;
                const int index = match.captured(1).toInt();
                if (index >= range.count) continue;
                const int number = range.firstCom + index;
                // The directory's word on a number stands, even for a link
                // whose device is gone.
                if (ports.count(number) || namedInDir.contains(number)) continue;
                const QString path = devDir + "/" + entry;
                if (range.uart && !UartHasHardware(path)) continue;
                ports[number] = {number, "COM" + QString::number(number), path, false};
            }
        }
    }
    std::vector<ComPortInfo> list;
    for (auto& [number, port] : ports) {
        port.free = PortIsFree(port.path);
        list.push_back(port);
    }
    return list;
}

}  // namespace arm
