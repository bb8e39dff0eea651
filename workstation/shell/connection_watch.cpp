#include "connection_watch.h"

#include "orvel/orvel_api.h"

namespace arm {

namespace {
QString PortName(int port) {
    return "COM" + QString::number(port);
}
}  // namespace

void ConnectionWatch::Started(int port) {
    port_ = port;
    refreshes_ = 0;
    portState_ = PortState::Present;
}

void ConnectionWatch::Notified(int kind, bool present) {
    if (present) {
        refreshes_ = 0;
        return;
    }
    if (kind == ORVEL_MSG_CHANGE && port_ >= 0 && refreshes_ < kRefreshesPerFailedAttempt)
        ++refreshes_;
}

QString ConnectionWatch::NoLinkText() const {
    const QString none = QStringLiteral("Нет связи");
    if (port_ < 0) return none;
    if (port_ == 0) {
        return none +
               (NoAnswer()
                    ? QStringLiteral(": калибратор не найден ни на одном порту, поиск продолжается")
                    : QStringLiteral(": поиск калибратора на всех портах..."));
    }
    const QString name = PortName(port_);
    if (!NoAnswer()) return none + ": подключение к " + name + "...";
    switch (portState_) {
        case PortState::Busy:
            return none + ": " + name + " занят другой программой";
        case PortState::Absent:
            return none + ": порта " + name + " нет в системе";
        case PortState::Denied:
            // On Linux the serial devices belong to that group; the
            // administrator adds the operator to it.
            return none + ": нет прав на " + name + " (группа dialout)";
        default:
            return none + ": калибратор на " + name + " не отвечает, попытки продолжаются";
    }
}

void ModuleWatch::SwitchedOn(int port) {
    port_ = port;
    passesWithoutValue_ = 0;
}

void ModuleWatch::SwitchedOff() {
    port_ = 0;
    passesWithoutValue_ = 0;
}

void ModuleWatch::Measured(bool hasValue) {
    if (!On()) return;
    if (hasValue)
        passesWithoutValue_ = 0;
    else if (passesWithoutValue_ < kPassesBeforeSilence)
        ++passesWithoutValue_;
}

QString ModuleWatch::Problem() const {
    if (!On() || passesWithoutValue_ < kPassesBeforeSilence) return QString();
    return "Внешний Tulm на " + PortName(port_) + " не отвечает";
}

}  // namespace arm
