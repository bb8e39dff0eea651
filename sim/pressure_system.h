// The pneumatic side of the bench: one closed volume (calibrator manifold,
// hoses and the transmitters on them) whose pressure the calibrator's
// controller or valves change, with the atmosphere outside.
//
// Time advances in fixed 10 ms steps on an absolute grid, so the state at a
// given time does not depend on how often the host looked at it.
#ifndef SIM_PRESSURE_SYSTEM_H
#define SIM_PRESSURE_SYSTEM_H

#include <cstdint>

namespace sim {

enum class ControllerMode { Off = 0, Regulate = 1, Vent = 2 };

struct PneumaticConfig {
    double barometer_kpa = 100.2;
    double barometer_drift_kpa = 0.0;  // amplitude of a slow sine drift
    double barometer_drift_period_s = 3600.0;
    double rate_kpa_s = 0.0;        // the controller's top rate; 0: 5 % of the span per second
    double settle_time_s = 0.77;    // controller gain: error / this = wanted rate
    double controller_lag_s = 0.3;  // with the gain, about 1.5 % overshoot
    double stability_kpa = -1.0;    // regulation ripple (1 sigma); negative: 3 ppm of the span
    double vent_time_s = 1.0;       // time constant of the vent to atmosphere
    double input_time_s = 2.0;      // time constant of the input valve (Orvel)
    double leak_kpa_per_min = 0.0;  // leak towards atmosphere of the closed volume
    double max_abs_kpa = 100000.0;  // the relief valve
    double source_kpa = 400.0;      // gauge pressure behind the Orvel's input valve
    uint64_t seed = 1;
};

class PressureSystem {
  public:
    static constexpr int64_t kStepMs = 10;

    explicit PressureSystem(const PneumaticConfig& config);

    // Advances the volume by one grid step ending at `time`.
    void Step(int64_t time);

    // --- actuators (the calibrator drives them) ---
    void SetController(ControllerMode mode) { mode_ = mode; }
    // The target as the controller regulates it: gauge targets follow the barometer.
    void SetTarget(double kpa, bool gauge) {
        target_kpa_ = kpa;
        target_gauge_ = gauge;
    }
    void SetValves(bool input_open, bool vent_open) {
        input_open_ = input_open;
        vent_open_ = vent_open;
    }
    void SetSourceGauge(double kpa) { source_gauge_kpa_ = kpa; }
    // The operator pumps or bleeds by hand: the volume jumps to this pressure.
    void SetAbsolute(double kpa);

    // --- the volume ---
    double Barometer() const { return barometer_; }
    double Absolute() const;  // ripple included
    double Gauge() const { return Absolute() - barometer_; }
    double RateKpaPerS() const { return rate_; }
    ControllerMode Mode() const { return mode_; }
    bool InputOpen() const { return input_open_; }
    bool VentOpen() const { return vent_open_; }
    double SourceGauge() const { return source_gauge_kpa_; }
    double TargetAbsolute() const;
    const PneumaticConfig& Config() const { return config_; }
    PneumaticConfig& MutableConfig() { return config_; }

  private:
    PneumaticConfig config_;
    int64_t time_ = 0;
    double pressure_;      // absolute, kPa, without ripple
    double velocity_ = 0;  // kPa/s of the controller's piston
    double rate_ = 0;      // smoothed rate shown to the operator
    double barometer_;
    double ripple_ = 0;
    ControllerMode mode_ = ControllerMode::Off;
    double target_kpa_ = 0;
    bool target_gauge_ = true;
    bool input_open_ = false;
    bool vent_open_ = false;
    double source_gauge_kpa_ = 0;
};

}  // namespace sim

#endif
