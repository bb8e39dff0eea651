// A pressure transmitter wired to one channel of the measuring module: its
// sensor (with a known, configurable error and the trims that correct it),
// its analog output (4-20 mA and the other current forms, or a voltage) and,
// when it has one, its HART interface.
#ifndef SIM_TRANSMITTER_H
#define SIM_TRANSMITTER_H

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/hart_frames.h"

namespace sim {

enum class OutputSignal { Current, Voltage };

struct TransmitterConfig {
    bool hart = true;
    int hart_revision = 7;  // 5 or 7: the form of the command-0 reply
    uint8_t polling_address = 0;
    // Manufacturer and device type as command 0 reports them. The default is
    // a pressure transmitter that host software knows by name (Endress+Hauser
    // Deltabar PMD7xB); another pair shows a device the host does not know.
    uint8_t manufacturer = 0x11;
    uint8_t device_type = 0x31;
    uint32_t device_id = 100001;  // 24 bits
    // Off: the device compares only the identifier bits of a request's first
    // address byte, as many field devices do. On: it checks the whole byte as
    // the data-link layer defines it and stays silent when a master's frame
    // carries the burst-mode bit (bit 6), e.g. a manufacturer code of 64 or
    // above put there unmasked.
    bool strict_address = false;
    uint8_t device_revision = 1;
    uint8_t software_revision = 3;
    uint8_t hardware_revision = 2;
    uint8_t request_preambles = 5;
    uint8_t response_preambles = 5;
    std::string tag = "PT-101";
    std::string descriptor = "PRESSURE XMTR";
    std::string message = "SIMULATED TRANSMITTER";
    int day = 15, month = 3, year = 2024;
    uint32_t sensor_serial = 5001;

    uint8_t units = 12;        // HART units code of the range (12 = kPa)
    double lower_range = 0.0;  // in `units`
    double upper_range = 600.0;
    double lower_sensor_limit_kpa = NAN;  // NaN: derived from the range
    double upper_sensor_limit_kpa = NAN;
    double min_span_kpa = NAN;
    int transfer_function = 0;  // 0 linear, 1 square root
    int output_type = 1;        // 0: 0-5 mA, 1: 4-20, 2: 5-0, 3: 20-4
    OutputSignal signal = OutputSignal::Current;
    double voltage_low = 0.0, voltage_high = 10.0;
    double damping_s = 0.2;
    int alarm_selection = 0;
    bool write_protect = false;
    bool absolute = false;  // measures absolute instead of gauge pressure

    bool supports_current_trim = true;    // commands 45 and 46
    bool supports_maker_commands = true;  // 122, 123, 128, 136

    // The known error of the device: constant (zero) and proportional (span)
    // parts, in % of the span. A verification reads them back as reduced error.
    double zero_error_pct = 0.0;
    double span_error_pct = 0.0;
    // Errors of the current output stage, which the current trims correct.
    double dac_zero_error_ma = 0.0;
    double dac_gain_error_pct = 0.0;
    // A reset keeps the device busy (response code 32) this long.
    int reset_busy_ms = 0;
};

class Transmitter {
  public:
    explicit Transmitter(const TransmitterConfig& config);

    // One 10 ms grid step with the pressures the sensor sees.
    void Step(int64_t time, double gauge_kpa, double absolute_kpa);

    // The analog signal on the loop: mA, or V for a voltage output.
    double Signal() const;
    bool IsVoltage() const { return config_.signal == OutputSignal::Voltage; }

    // HART: whether the request is addressed to this device, and the answer.
    bool Addressed(const HartRequest& request) const;
    HartReply Handle(const HartRequest& request);

    // --- state for tests and the operator ---
    const TransmitterConfig& Config() const { return config_; }
    double PvKpa() const { return damped_pv_kpa_; }        // after damping
    double SensorPvKpa() const { return sensor_pv_kpa_; }  // before damping
    double LowerRangeKpa() const { return lrv_kpa_; }
    double UpperRangeKpa() const { return urv_kpa_; }
    uint8_t RangeUnits() const { return range_units_; }
    uint8_t PollingAddress() const { return polling_address_; }
    bool LoopCurrentEnabled() const { return loop_current_mode_ != 0; }
    bool FixedCurrent() const { return !std::isnan(fixed_ma_); }
    double Damping() const { return damping_s_; }
    int TransferFunction() const { return transfer_function_; }
    float K1() const { return k1_; }
    float K2() const { return k2_; }
    void SetErrors(double zero_pct, double span_pct);
    void SetWriteProtect(bool on) { write_protect_ = on; }

  private:
    struct Command;
    static const Command kCommands[];
    static const Command* Find(uint8_t number);

    double IdealOutput(bool* saturated) const;
    double NominalLow() const;
    double NominalHigh() const;
    double Dac(double commanded_ma) const;
    double CommandedCurrent() const;  // what the device believes it drives
    double ToUnits(double kpa, uint8_t units) const;
    double FromUnits(double value, uint8_t units) const;
    uint8_t StatusByte() const;
    void RestoreFactory();

    // Command handlers; `data` is the request data, the reply is filled in.
    HartReply Cmd0(const HartRequest&);
    HartReply Cmd1(const HartRequest&);
    HartReply Cmd2(const HartRequest&);
    HartReply Cmd3(const HartRequest&);
    HartReply Cmd6(const HartRequest&);
    HartReply Cmd7(const HartRequest&);
    HartReply Cmd12(const HartRequest&);
    HartReply Cmd13(const HartRequest&);
    HartReply Cmd14(const HartRequest&);
    HartReply Cmd15(const HartRequest&);
    HartReply Cmd34(const HartRequest&);
    HartReply Cmd35(const HartRequest&);
    HartReply Cmd40(const HartRequest&);
    HartReply Cmd42(const HartRequest&);
    HartReply Cmd43(const HartRequest&);
    HartReply Cmd44(const HartRequest&);
    HartReply Cmd45(const HartRequest&);
    HartReply Cmd46(const HartRequest&);
    HartReply Cmd47(const HartRequest&);
    HartReply Cmd82(const HartRequest&);
    HartReply Cmd122(const HartRequest&);
    HartReply Cmd123(const HartRequest&);
    HartReply Cmd128(const HartRequest&);
    HartReply Cmd136(const HartRequest&);

    TransmitterConfig config_;
    int64_t time_ = 0;
    int64_t busy_until_ = -1;
    double gauge_kpa_ = 0, absolute_kpa_ = 0;
    double raw_kpa_ = 0, sensor_pv_kpa_ = 0, damped_pv_kpa_ = 0;
    bool restore_armed_ = false;
    bool damping_started_ = false;

    // Configuration the master can change.
    uint8_t polling_address_;
    uint8_t loop_current_mode_;
    uint8_t units_, range_units_;
    double lrv_kpa_, urv_kpa_;
    double lsl_kpa_, usl_kpa_, min_span_kpa_;
    int transfer_function_;
    double damping_s_;
    bool write_protect_;
    // Sensor trim: pv = gain * raw + offset.
    double trim_gain_ = 1.0, trim_offset_ = 0.0;
    double lower_trim_raw_ = NAN, lower_trim_value_ = NAN;
    // Current output: trims of commands 45/46 and coefficients of 122/123.
    double dac_zero_ = 0.0, dac_gain_ = 1.0;
    float k1_ = 1.0f, k2_ = 0.0f;
    double fixed_ma_ = NAN;
    bool config_changed_ = false;
    bool cold_start_ = true;
    uint16_t config_counter_ = 0;
};

}  // namespace sim

#endif
