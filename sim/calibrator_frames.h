// The calibrator's framed ASCII protocol as the device sees it:
//   request  0xFF ':' "addr;cmd;[data;]" checksum-decimal CR
//   reply    '!' "addr;[$err;]payload" checksum-decimal CR
// The checksum covers the text from the address up to the last ';'.
#ifndef SIM_CALIBRATOR_FRAMES_H
#define SIM_CALIBRATOR_FRAMES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One request as the unit understood it.
struct CalRequest {
    int address = -1;               // -1: the address did not parse
    int command = -1;               // -1: the command did not parse
    std::vector<std::string> data;  // the data fields (between ';')
    std::string text;               // the checksummed text
    bool checksum_ok = false;

    // The data fields joined back with ';' (how the host wrote them).
    std::string DataText() const;
};

// A unit's answer before framing. error != 0 becomes the "$n;" field.
struct CalReply {
    int address = 0;
    int error = 0;
    std::string payload;  // fields, each already ending in ';'
};

// Convenience: a reply of integer/text fields.
CalReply Fields(std::initializer_list<std::string> fields);
CalReply DeviceError(int code);

// Frame bytes of a reply. `corrupt_checksum` sends a checksum one off.
std::string FrameCalReply(const CalReply& reply, bool corrupt_checksum = false);

// Collects request frames from a byte stream. A frame starts with the byte
// pair 0xFF ':' and ends with CR; anything between frames is line noise.
class CalRequestReceiver {
  public:
    // Returns a request when `byte` completed one.
    std::optional<CalRequest> Feed(uint8_t byte);
    void Reset();

  private:
    enum class State { Idle, SawSync, InFrame };
    State state_ = State::Idle;
    std::string body_;
};

// Parses the body between ':' and CR.
CalRequest ParseCalRequestBody(std::string_view body);

}  // namespace sim

#endif
