#include "device_watcher.h"

#include <QFileInfo>

namespace arm {

namespace {
constexpr int kSettleMs = 250;
}

DeviceWatcher::DeviceWatcher(const QStringList& directories, QObject* parent)
    : QObject(parent), directories_(directories) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        Rewatch();
        emit devicesChanged();
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
    Rewatch();
}

void DeviceWatcher::Rewatch() {
    // A ports directory made after start-up (or made anew) is picked up at
    // the next change of the device directory.
    for (const QString& dir : directories_)
        if (QFileInfo(dir).isDir() && !watcher_.directories().contains(dir)) watcher_.addPath(dir);
}

}  // namespace arm
