#include "calsim/pty_port.h"

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "orvel/ports_folder.h"

namespace calsim {

namespace {

uint32_t BaudOf(speed_t speed) {
    switch (speed) {
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        default:
            return 0;
    }
}

}  // namespace

std::string DefaultPortsDir() {
    char dir[4096];
    return SerialDefaultPortsDir(dir, sizeof dir) != 0 ? dir : std::string();
}

bool MakeDirectories(const std::string& path, std::string* error) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            partial = path.substr(0, i);
            if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                *error = "cannot create " + partial + ": " + std::strerror(errno);
                return false;
            }
        }
    }
    return true;
}

PtyPort::PtyPort(std::string ports_dir, int com_number, sim::SimPort* port)
    : ports_dir_(std::move(ports_dir)), com_number_(com_number), port_(port) {}

PtyPort::~PtyPort() {
    Close(true);
}

std::string PtyPort::LinkPath() const {
    return ports_dir_ + "/COM" + std::to_string(com_number_);
}

bool PtyPort::Open(std::string* error) {
    Close();
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        *error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // A raw 9600 8N2 line until the host says otherwise: no echo, no line
    // editing, no translation of CR.
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tio.c_cflag |= CSTOPB | CLOCAL | CREAD;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slave, TCSANOW, &tio);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);

    // Publish atomically: a host never sees a half-made link.
    const std::string link = LinkPath();
    const std::string temp = link + ".new" + std::to_string(getpid());
    unlink(temp.c_str());
    if (symlink(name, temp.c_str()) != 0 || rename(temp.c_str(), link.c_str()) != 0) {
        *error = "cannot link " + link + ": " + std::strerror(errno);
        unlink(temp.c_str());
        close(master);
        close(slave);
        return false;
    }
    master_ = master;
    slave_keep_ = slave;
    slave_path_ = name;
    line_ = sim::LineSettings{};
    port_->Plug();
    port_->SetLine(line_);
    return true;
}

void PtyPort::Close(bool remove_link) {
    if (remove_link && !slave_path_.empty()) {
        // Only our own link goes: another program may have re-pointed it.
        char target[256] = {};
        const ssize_t n = readlink(LinkPath().c_str(), target, sizeof target - 1);
        if (n > 0 && slave_path_ == std::string(target, static_cast<size_t>(n)))
            unlink(LinkPath().c_str());
        slave_path_.clear();
    }
    if (master_ < 0) return;
    close(slave_keep_);
    close(master_);
    master_ = slave_keep_ = -1;
    port_->Unplug();
}

void PtyPort::FollowLine() {
    // On Linux the master reports the terminal settings the host put on the
    // slave. The pty driver forces CS8 and clears PARENB on every change, but
    // PARODD survives: odd parity shows as PARODD alone. (So a host leaving
    // HART mode must clear PARODD too, as it must on a real port.)
    termios tio{};
    if (tcgetattr(master_, &tio) != 0) return;
    sim::LineSettings line;
    line.baud = BaudOf(cfgetospeed(&tio));
    if (tio.c_cflag & PARODD)
        line.parity = SERIAL_PARITY_ODD;
    else if (tio.c_cflag & PARENB)
        line.parity = SERIAL_PARITY_EVEN;
    else
        line.parity = SERIAL_PARITY_NONE;
    switch (tio.c_cflag & CSIZE) {
        case CS5:
            line.data_bits = 5;
            break;
        case CS6:
            line.data_bits = 6;
            break;
        case CS7:
            line.data_bits = 7;
            break;
        default:
            line.data_bits = 8;
            break;
    }
    line.stop_bits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    if (line.baud != line_.baud || line.parity != line_.parity ||
        line.data_bits != line_.data_bits || line.stop_bits != line_.stop_bits) {
        line_ = line;
        port_->SetLine(line);
    }
}

void PtyPort::Service(uint32_t now_ms) {
    if (master_ < 0) return;
    FollowLine();
    uint8_t buffer[512];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        port_->Write(buffer, static_cast<size_t>(n), now_ms);
    }
    const size_t ready = port_->Queued(now_ms);
    if (ready > 0) {
        std::string out(ready, '\0');
        const size_t got = port_->Read(reinterpret_cast<uint8_t*>(out.data()), out.size(), now_ms);
        size_t done = 0;
        while (done < got) {
            const ssize_t w = write(master_, out.data() + done, got - done);
            if (w <= 0) break;  // the host is not reading; the line drops the rest
            done += static_cast<size_t>(w);
        }
    }
}

}  // namespace calsim
