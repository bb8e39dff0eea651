// Tells when serial ports may have come or gone: the counterpart of the
// system's device-change broadcast. It watches the ports directory and the
// device directory; a burst of changes (a USB adapter creates several nodes)
// gives one notice.
#ifndef ARM_SHELL_DEVICE_WATCHER_H
#define ARM_SHELL_DEVICE_WATCHER_H

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace arm {

class DeviceWatcher : public QObject {
    Q_OBJECT
  public:
    DeviceWatcher(const QStringList& directories, QObject* parent);

  signals:
    void devicesChanged();

  private:
    void Rewatch();

    QStringList directories_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

}  // namespace arm

#endif
