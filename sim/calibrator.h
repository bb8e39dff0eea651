// The calibrator's main unit (bus address 1) of either family: identity,
// stored settings, remote mode, the reference sensor(s) and the controller
// (`Brask`) or valves (`Orvel`) that drive the pressure system.
#ifndef SIM_CALIBRATOR_H
#define SIM_CALIBRATOR_H

#include <cstdint>
#include <optional>
#include <string>

#include "sim/calibrator_frames.h"
#include "sim/pressure_system.h"

namespace sim {

class TulmModule;

enum class Family { Brask, Orvel };

// What command 16 reports and command 17 writes.
struct CalibratorSettings {
    int source = 0;         // Orvel: 0 own sensors, 3 the external module
    int subrange = 0;       // Orvel: 0 automatic, 1 sensor 1, 2 sensor 2
    int pressure_type = 1;  // 0 absolute, 1 gauge, 2 gauge-vacuum
    int unit = 0;           // display unit 0..7: kPa, MPa, bar, kgf/cm2, kgf/m2, mm H2O, mm Hg, psi
    int decimals = 3;       // 0..5
    int averaging = 5;      // 1..29
    float corridor1 = 0.05f;  // readiness corridors, % of span
    float corridor2 = 0.1f;   // Brask
    int controller_mode = 0;  // Brask: 0 measure, 1 regulate, 2 vent
    int auto_range = 1;       // Brask
    float set_point = 0.0f;   // Brask, kPa of the pressure type
};

struct CalibratorConfig {
    Family family = Family::Brask;
    int type_code = 84;      // Brask 84/85, Orvel 105/106
    float lower_kpa = 0.0f;  // measuring range (command 9)
    float upper_kpa = 600.0f;
    std::string serial = "0417";
    std::string date = "12.04.2021";
    int firmware_major = 1, firmware_minor = 5;
    std::string model = "ORVEL-600";  // Orvel model text (command 11)
    int model_code = 6000;            // Brask model code (command 11)
    uint8_t class1 = 2, class2 = 3;   // Orvel accuracy class indexes
    double sensor2_upper_kpa = 0.0;   // a second, finer sensor up to this pressure (0: none)
    double zero_offset_kpa = 0.02;    // drift of the zero that command 4 removes
    double noise_pct = 0.0005;        // reading noise, % of span (1 sigma, before averaging)
    bool require_remote = true;       // refuse control commands outside remote mode
    int zero_duration_ms = 10000;     // how long the zero adjustment takes
    CalibratorSettings settings;
};

class Calibrator {
  public:
    static constexpr int kAddress = 1;

    Calibrator(const CalibratorConfig& config, PressureSystem* pressure, TulmModule* tulm,
               uint64_t seed);

    CalReply Handle(const CalRequest& request);
    // Grid step: finishes a zero adjustment when its time is up.
    void Step(int64_t time);

    // --- state for tests and the operator ---
    const CalibratorConfig& Config() const { return config_; }
    const CalibratorSettings& Settings() const { return settings_; }
    CalibratorSettings& MutableSettings() { return settings_; }
    void ApplySettings();  // pushes changed settings into the pressure system
    void SetSettings(const CalibratorSettings& settings) {
        settings_ = settings;
        ApplySettings();
    }
    void SetRemote(bool on) { remote_ = on; }
    bool Remote() const { return remote_; }
    bool Zeroing() const { return zero_done_at_ >= 0; }
    double ZeroOffset() const { return zero_offset_kpa_; }
    void SetZeroOffset(double kpa) { zero_offset_kpa_ = kpa; }
    // The reference reading in kPa of the current pressure type (what command 1 reports).
    double ReadingKpa() const;
    bool SensorOneActive() const;
    bool InputValve() const { return input_valve_; }
    bool VentValve() const { return vent_valve_; }
    // Operator: turn the valves by hand (Orvel) or the mode knob (Brask).
    void SetValves(bool input, bool vent);

  private:
    struct Command;
    static const Command kCommands[];

    CalReply Identify(const CalRequest&);
    CalReply Measure(const CalRequest&);
    CalReply SetPoint(const CalRequest&);
    CalReply Control(const CalRequest&);
    CalReply Zero(const CalRequest&);
    CalReply ExternalModule(const CalRequest&);
    CalReply RemoteMode(const CalRequest&);
    CalReply Range(const CalRequest&);
    CalReply Identity(const CalRequest&);
    CalReply ReadSettings(const CalRequest&);
    CalReply WriteSettings(const CalRequest&);

    double UnitFactor() const;
    std::string Format(double value) const;
    double Span() const { return static_cast<double>(config_.upper_kpa) - config_.lower_kpa; }
    bool Vented() const;

    CalibratorConfig config_;
    CalibratorSettings settings_;
    PressureSystem* pressure_;
    TulmModule* tulm_;
    uint64_t seed_;
    int64_t time_ = 0;
    bool remote_ = false;
    bool input_valve_ = false, vent_valve_ = false;
    double zero_offset_kpa_;
    int64_t zero_done_at_ = -1;
};

}  // namespace sim

#endif
