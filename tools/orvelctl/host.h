// The headless host: a host window that receives the library's messages,
// and a loop that drives the library's timer until something has happened.
#ifndef ORVELCTL_HOST_H
#define ORVELCTL_HOST_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/link_loader.h"
#include "orvel/tdev.h"
#include "tools/orvelctl/options.h"
#include "tools/orvelctl/simulator.h"

namespace orvelctl {

class Host {
  public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Binds the library; with `simulate` ("brask"/"orvel") also attaches the
    // built-in simulator. Returns an exit code (0 when bound).
    int Bind(int family, const std::string& simulate, bool virtualClock, std::string* error);

    orvel::TDev& Dev() { return *library_.dev; }
    void Task(OrvelTask code) { library_.setTask(code, nullptr); }
    // A task whose argument points at an int32 (the HART channel index);
    // `arg` must stay valid until the task has ended.
    void Task(OrvelTask code, int32_t* arg) {
        library_.setTask(code, reinterpret_cast<uint32_t*>(arg));
    }
    SimulatedBench* Simulator() { return simulator_.get(); }
    // Events for the built-in simulator, carried out as the library's clock
    // passes their times (counted from the first pump).
    void ScheduleSimulator(std::vector<SimulatorEvent> events);

    // Drives the library's timer until `done` holds, `ms` of library time
    // have passed or the operator interrupts. True when `done` held.
    bool PumpUntil(const std::function<bool()>& done, uint32_t ms);

    // Called for every message (kind, detail, value), before it is counted.
    std::function<void(int kind, int detail, intptr_t value)> onMessage;

    uint64_t Messages(int kind) const { return counts_[kind & 0xFF]; }
    uint64_t Notices(int code) const;

    // Set by SIGINT / SIGTERM.
    static bool Interrupted();

  private:
    void RunDueSimulatorEvents();
    static intptr_t WindowProc(PlatWindow* window, uint32_t message, uintptr_t wparam,
                               intptr_t lparam);

    PlatWindow window_{};
    host::LinkBinding library_;
    std::unique_ptr<SimulatedBench> simulator_;
    std::vector<SimulatorEvent> simulatorEvents_;  // by time
    size_t nextSimulatorEvent_ = 0;
    uint64_t pumpedMs_ = 0;  // library time driven so far
    uint64_t counts_[256] = {};
    uint64_t notices_[256] = {};
};

}  // namespace orvelctl

#endif
