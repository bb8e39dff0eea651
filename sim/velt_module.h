// The measuring-channel module (`Velt`), bus address 3: four analog inputs,
// two relay inputs per channel, the HART modem switch and a small memory the
// host reads and writes through commands 40 to 44.
#ifndef SIM_VELT_MODULE_H
#define SIM_VELT_MODULE_H

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/calibrator_frames.h"

namespace sim {

// A pressure switch wired to a relay input.
struct PressureSwitchConfig {
    bool fitted = false;
    double set_kpa = 0.0;         // gauge pressure at which the contact becomes active
    double hysteresis_kpa = 1.0;  // how far back the pressure must go to release it
    bool falling = false;         // active on falling pressure instead of rising
};

struct VeltConfig {
    uint8_t type_code = 30;    // answer to command 0
    uint8_t sensor_type = 8;   // first byte of the sensor-type record at start
    double noise_ma = 0.0005;  // input noise, 1 sigma, in signal units
    // [channel][relay]
    std::array<std::array<PressureSwitchConfig, 2>, 4> switches{};
};

// What is wired to one channel at a grid step.
struct ChannelInput {
    bool connected = false;
    bool voltage = false;
    double signal = 0.0;  // mA or V
};

class VeltModule {
  public:
    static constexpr int kAddress = 3;
    // Memory map: the four channel signals (floats, least significant byte
    // first), the sensor-type record and the channel status word.
    static constexpr int kSignalsAddress = 16, kSignalsSize = 16;
    static constexpr int kSensorAddress = 35, kSensorSize = 23;
    static constexpr int kStatusAddress = 56, kStatusSize = 2;

    VeltModule(const VeltConfig& config, uint64_t seed);

    void Step(int64_t time, const std::array<ChannelInput, 4>& inputs, double gauge_kpa);
    CalReply Handle(const CalRequest& request);

    // --- state ---
    int RoutedChannel() const { return routed_channel_; }
    uint8_t SensorType() const { return record_[0]; }
    float ReportedSignal(int channel) const;  // as the module reports it
    uint16_t StatusWord() const;
    uint8_t RelayWord() const;
    bool RelayActive(int channel, int relay) const {
        return active_[static_cast<size_t>(channel)][static_cast<size_t>(relay)];
    }
    void SetSwitch(int channel, int relay, const PressureSwitchConfig& sw);
    // Forces a channel's two status bits (a broken wire, an overload); -1 clears.
    void ForceStatus(int channel, int status) {
        forced_status_[static_cast<size_t>(channel)] = status;
    }

  private:
    struct Command;
    static const Command kCommands[];
    CalReply Presence(const CalRequest&);
    CalReply Relays(const CalRequest&);
    CalReply RouteHart(const CalRequest&);
    CalReply OpenMemory(const CalRequest&);
    CalReply SetAddress(const CalRequest&);
    CalReply ReadMemory(const CalRequest&);
    CalReply WriteMemory(const CalRequest&);
    CalReply Finish(const CalRequest&);
    std::vector<uint8_t> Region(int address, bool* writable, int* start) const;

    VeltConfig config_;
    uint64_t seed_;
    int64_t time_ = 0;
    std::array<ChannelInput, 4> inputs_{};
    std::array<std::array<bool, 2>, 4> active_{};
    std::array<int, 4> forced_status_{-1, -1, -1, -1};
    std::array<uint8_t, kSensorSize> record_{};
    std::optional<std::array<uint8_t, kSensorSize>> pending_record_;
    int routed_channel_ = -1;
    int address_ = 0;
    bool open_ = false;
};

}  // namespace sim

#endif
