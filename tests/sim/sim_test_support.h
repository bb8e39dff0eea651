// Test-side view of the wire: a checksum, frame builders and reply parsers
// written independently of the simulator's own, plus a small driver that
// plays the host on the SerialDevice callbacks with its own clock.
#ifndef SIM_TEST_SUPPORT_H
#define SIM_TEST_SUPPORT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvel/serial_device.h"

namespace simtest {

uint16_t ModbusCrc(const std::string& text);

// 0xFF ':' text checksum CR.
std::string RequestFrame(const std::string& text);

struct CalAnswer {
    int address = -1;
    int error = 0;
    std::vector<std::string> fields;
};
// The first complete, checksum-correct '!' frame in `bytes`.
std::optional<CalAnswer> ParseCalAnswer(const std::string& bytes);

float HexToFloat(const std::string& hex);  // memory order, least significant first
std::string FloatToHex(float value);

// HART master frames and the slave's answer.
std::vector<uint8_t> HartShortFrame(uint8_t polling_address, uint8_t command);
std::vector<uint8_t> HartLongFrame(const std::vector<uint8_t>& address5, uint8_t command,
                                   const std::vector<uint8_t>& data = {});
struct HartAnswer {
    uint8_t delimiter = 0;
    std::vector<uint8_t> address;
    uint8_t command = 0;
    uint8_t response_code = 0;
    uint8_t status = 0;
    std::vector<uint8_t> data;
};
std::optional<HartAnswer> ParseHartAnswer(const std::string& bytes);
std::vector<uint8_t> BeFloat(float value);
float BeFloatAt(const std::vector<uint8_t>& data, size_t at);

// Plays the host: opens the device, sets the line, writes requests and
// collects what has arrived, on its own millisecond clock.
class Host {
  public:
    explicit Host(const SerialDevice* device, uint32_t start_ms = 1000);
    void CalibratorMode();  // 9600 8N2
    void HartMode();        // 1200 8O2
    void Line(uint32_t baud, int parity);
    void Wait(uint32_t ms) { now_ += ms; }
    uint32_t Now() const { return now_; }

    // Writes bytes (the clock moves by the time they take), then waits
    // `settle_ms` and returns everything readable.
    std::string Send(const std::string& bytes, uint32_t settle_ms = 0);
    std::string Send(const std::vector<uint8_t>& bytes, uint32_t settle_ms = 0);
    std::string ReadAll();

    // Calibrator request text in, parsed answer out (nullopt: none).
    std::optional<CalAnswer> Ask(const std::string& text, uint32_t settle_ms = 0);
    std::optional<HartAnswer> AskHart(const std::vector<uint8_t>& frame, uint32_t settle_ms = 0);

    uint32_t last_write_ms = 0;

  private:
    const SerialDevice* device_;
    uint32_t now_;
};

}  // namespace simtest

#endif
