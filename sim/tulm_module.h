// The external reference module (`Tulm`): a precise pressure sensor on the
// same pressure line. A `Brask` reaches it on a serial port of its own (same
// framing, the module's own baud rate); an `Orvel` carries it and reports it
// through its command 5.
#ifndef SIM_TULM_MODULE_H
#define SIM_TULM_MODULE_H

#include <cstdint>

#include "sim/calibrator_frames.h"

namespace sim {

enum class TulmLink { None, OwnPort, ThroughCalibrator };

struct TulmConfig {
    TulmLink link = TulmLink::None;
    uint32_t baud = 9600;  // 1200, 9600, 19200 or 57600
    int type_code = 81;    // 13, 43, 81 or 108
    int address = 7;       // bus address; it also answers address 0
    int unit_index =
        1;  // register 0x1E: 0 MPa, 1 kPa, 2 Pa, 3 mm H2O, 4 kgf/cm2, 5 mm Hg, 6 bar, 7 psi
    float lower = 0.0f;  // range in the module's unit (registers 0x4C, 0x34)
    float upper = 2500.0f;
    int32_t serial = 4321;  // register 0x8B
    int pressure_type = 1;  // 0 absolute, 1 gauge
    double noise_kpa = 0.0003;
    double error_kpa = 0.0;  // a known offset of the module
};

class PressureSystem;

class TulmModule {
  public:
    TulmModule(const TulmConfig& config, const PressureSystem* pressure, uint64_t seed);

    // The module answers its own bus address and the "anybody" address 0.
    bool Answers(int address) const { return address == 0 || address == config_.address; }
    CalReply Handle(const CalRequest& request);

    // Pressure the module measures now, kPa of its pressure type.
    double ReadingKpa(int64_t time) const;
    // kPa per one unit of the module's unit.
    double UnitKpa() const;
    const TulmConfig& Config() const { return config_; }
    TulmConfig& MutableConfig() { return config_; }
    void SetTime(int64_t time) { time_ = time; }

  private:
    CalReply Register(int reg);

    TulmConfig config_;
    const PressureSystem* pressure_;
    uint64_t seed_;
    int64_t time_ = 0;
};

}  // namespace sim

#endif
