// What the status line says while the workstation is looking for a device:
// the port it is trying, and — once a full attempt has gone by without an
// answer — that nothing answers there. The library keeps searching for ever
// and only ever reports "no link", so without this the operator could not
// tell a wrong port from a search that has not finished.
#ifndef ARM_SHELL_CONNECTION_WATCH_H
#define ARM_SHELL_CONNECTION_WATCH_H

#include <QString>

namespace arm {

// The calibrator's link.
class ConnectionWatch {
  public:
    // A connection task was started on `port` (0 = every port).
    void Started(int port);
    // A library notification of `kind`; `present` is whether a calibrator
    // is connected now.
    void Notified(int kind, bool present);
    // What the system says about the chosen port once nothing answered
    // there: a busy or vanished port, or one the operator may not open, is
    // named as such.
    enum class PortState { Present, Busy, Absent, Denied };
    void SetPortState(PortState state) { portState_ = state; }
    int Port() const { return port_; }
    // The connection state text while there is no link.
    QString NoLinkText() const;
    // A full attempt (or the link) ended without an answer.
    bool NoAnswer() const { return refreshes_ >= kRefreshesPerFailedAttempt; }

  private:
    // The library announces every new attempt with a refresh; the second
    // one since the start means the first attempt found nothing.
    static constexpr int kRefreshesPerFailedAttempt = 2;
    int port_ = -1;  // -1: no connection started yet
    int refreshes_ = 0;
    PortState portState_ = PortState::Present;
};

// The external reference module on a port of its own. The library retries
// it at every measurement pass, trying its four line rates in turn, and
// shows no value meanwhile.
class ModuleWatch {
  public:
    void SwitchedOn(int port);
    void SwitchedOff();
    bool On() const { return port_ > 0; }
    // A measurement pass ended; `hasValue` is whether the module gave one.
    void Measured(bool hasValue);
    // Empty while the module answers (or is still being tried at its
    // first rates), else the message naming its port.
    QString Problem() const;

  private:
    // Every rate once, the identification and register reads, and one
    // measuring pass: beyond this a present module has answered.
    static constexpr int kPassesBeforeSilence = 6;
    int port_ = 0;
    int passesWithoutValue_ = 0;
};

}  // namespace arm

#endif
