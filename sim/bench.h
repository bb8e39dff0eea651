// A whole calibrator bench in one object: the pressure system, the
// calibrator, its measuring-channel module with the transmitters on its
// channels, and the external reference module, behind two serial ports.
//
// Typical use (the caller owns the clock; nothing here runs by itself):
//
//   sim::Bench bench(sim::BenchConfig::Brask());
//   SerialAttachDevice(5, bench.CalibratorPort());   // link library side
//   SerialAttachDevice(6, bench.TulmPort());
//   ... drive the library on its virtual clock ...
//   bench.AdvanceTo(PlatTickCount());
//   EXPECT_NEAR(bench.GaugePressure(), 300.0, 0.1);
//   SerialAttachDevice(5, nullptr);                 // detach before the bench goes
//
// Deterministic: the same calls with the same times give the same bytes.
// Single-threaded, like the library it serves: call it from one thread.
#ifndef SIM_BENCH_H
#define SIM_BENCH_H

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/calibrator.h"
#include "sim/pressure_system.h"
#include "sim/sim_clock.h"
#include "sim/sim_port.h"
#include "sim/transmitter.h"
#include "sim/tulm_module.h"
#include "sim/velt_module.h"

namespace sim {

struct BenchConfig {
    CalibratorConfig calibrator;
    PneumaticConfig pneumatics;
    bool velt = true;  // the measuring-channel module is fitted
    VeltConfig velt_config;
    std::array<std::vector<TransmitterConfig>, 4> channels;  // what is wired to each channel
    TulmConfig tulm;                                         // link None: no external module
    LineTiming timing = LineTiming::Instant;
    uint64_t seed = 1;
    // Faults in force from the start; port "calibrator" or "tulm".
    struct ScriptedFault {
        std::string port;
        Fault fault;
    };
    std::vector<ScriptedFault> faults;

    // A `Brask` (type 84, 0..600 kPa gauge) with one 4-20 mA HART
    // transmitter of 0..600 kPa on channel 1.
    static BenchConfig Brask();
    // An `Orvel` (type 105, 0..600 kPa, second sensor to 60 kPa) with the
    // same transmitter, and a source of 400 kPa behind its input valve.
    static BenchConfig Orvel();
};

class Bench {
  public:
    explicit Bench(const BenchConfig& config);
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // The seams to attach with SerialAttachDevice. They stay valid as long
    // as the bench lives.
    const SerialDevice* CalibratorPort() const { return main_port_->Device(); }
    const SerialDevice* TulmPort() const { return tulm_port_->Device(); }

    // Ports: faults, unplugging, line timing, line settings.
    SimPort& MainPort() { return *main_port_; }
    SimPort& ExternalPort() { return *tulm_port_; }
    void SetTiming(LineTiming timing);

    // Brings the whole bench to the host tick `now_ms` (also done by every
    // port call). Time never runs backwards.
    void AdvanceTo(uint32_t now_ms);
    int64_t Now() const { return clock_.Now(); }

    // The pressure in the volume, kPa above atmosphere; setting it is the
    // operator pumping or bleeding by hand.
    double GaugePressure() const { return pressure_.Gauge(); }
    void SetGaugePressure(double kpa) { pressure_.SetAbsolute(pressure_.Barometer() + kpa); }

    PressureSystem& Pressure() { return pressure_; }
    Calibrator& Unit() { return *calibrator_; }
    VeltModule* Velt() { return velt_.get(); }  // null when not fitted
    TulmModule& Tulm() { return *tulm_; }
    // Transmitter `index` on channel `channel` (0..3); null when absent.
    Transmitter* Device(int channel, int index = 0);
    // Wires another transmitter to a channel; returns it.
    Transmitter& Wire(int channel, const TransmitterConfig& config);
    void Unwire(int channel);

    // Runs `action` once the bench's time has gone `delay_ms` past now — for
    // scripts such as "unplug the cable 30 s into the run". Actions run in
    // the order of their times, at the first port call or AdvanceTo after it.
    void After(int64_t delay_ms, std::function<void(Bench&)> action);

    // Every request any port received, in order, from the moment a test
    // asks for it with KeepLog: a bench serving a workstation for a day
    // would otherwise grow by every request it ever answered.
    void KeepLog(bool keep = true);
    const std::vector<LoggedRequest>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }

  private:
    class MainResponder;
    class TulmResponder;
    void StepTo(int64_t time);
    void Step(int64_t time);

    BenchConfig config_;
    SimClock clock_;
    int64_t stepped_to_ = 0;
    PressureSystem pressure_;
    std::unique_ptr<TulmModule> tulm_;
    std::unique_ptr<Calibrator> calibrator_;
    std::unique_ptr<VeltModule> velt_;
    std::array<std::vector<std::unique_ptr<Transmitter>>, 4> channels_;
    std::vector<LoggedRequest> log_;
    struct Timed {
        int64_t due;
        std::function<void(Bench&)> action;
    };
    std::vector<Timed> timeline_;
    std::unique_ptr<MainResponder> main_responder_;
    std::unique_ptr<TulmResponder> tulm_responder_;
    std::unique_ptr<SimPort> main_port_;
    std::unique_ptr<SimPort> tulm_port_;
};

}  // namespace sim

#endif
