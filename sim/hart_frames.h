// HART frames as a field device sees them: requests from a master in short
// (delimiter 0x02, one address byte) or long form (0x82, five address bytes),
// replies with delimiter 0x06 or 0x86. The checksum is the XOR of every byte
// from the delimiter through the last data byte.
#ifndef SIM_HART_FRAMES_H
#define SIM_HART_FRAMES_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct HartRequest {
    bool long_frame = false;
    std::array<uint8_t, 5> address{};  // short frame: only address[0]
    uint8_t command = 0;
    std::vector<uint8_t> data;
    bool checksum_ok = false;

    bool primary_master() const { return (address[0] & 0x80) != 0; }
    uint8_t polling_address() const { return address[0] & 0x3F; }
};

struct HartReply {
    uint8_t response_code = 0;
    uint8_t device_status = 0;
    std::vector<uint8_t> data;
};

// Frame bytes of a reply to `request`. The address echoes the request's, with
// the burst bit clear. `corrupt_checksum` flips checksum bits.
std::vector<uint8_t> FrameHartReply(const HartRequest& request, const HartReply& reply,
                                    int preambles, bool corrupt_checksum = false);

// Collects master-to-slave frames from a byte stream. At least two preamble
// bytes (0xFF) must precede the delimiter, as a modem needs them to lock.
class HartRequestReceiver {
  public:
    std::optional<HartRequest> Feed(uint8_t byte);
    void Reset();

  private:
    enum class State { Hunt, Address, Command, Count, Data, Checksum };
    State state_ = State::Hunt;
    int preambles_ = 0;
    uint8_t delimiter_ = 0;
    HartRequest frame_;
    size_t address_len_ = 0;
    size_t count_ = 0;
    uint8_t xor_ = 0;
};

// Big-endian helpers used by the command handlers.
void PutFloat(std::vector<uint8_t>& out, float value);
float GetFloat(const std::vector<uint8_t>& in, size_t at);
void PutU24(std::vector<uint8_t>& out, uint32_t value);

// HART packed ASCII: four 6-bit characters in three bytes. Characters outside
// 0x20..0x5F are sent as '?'; lower case is raised to upper case.
std::vector<uint8_t> PackAscii(std::string_view text, size_t chars);
std::string UnpackAscii(const uint8_t* bytes, size_t count);

}  // namespace sim

#endif
