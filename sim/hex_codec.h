// Hex and checksum helpers of the calibrator's ASCII protocol, written from
// the device's side. Nothing here is shared with the link library: the
// simulator checks the library, so it must not borrow its code.
#ifndef SIM_HEX_CODEC_H
#define SIM_HEX_CODEC_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// CRC-16 with the reflected polynomial 0xA001, start 0xFFFF, no final
// inversion (the MODBUS checksum). "123456789" gives 0x4B37.
uint16_t Crc16(std::string_view bytes);

// Floats travel as the four bytes of the IEEE single in memory order (least
// significant first), each byte as two upper-case hex digits: 100.0 is
// "0000C842". The order is fixed here, not taken from the host CPU.
std::string HexFloat(float value);
std::string HexInt32(int32_t value);
std::string HexBytes(std::span<const uint8_t> bytes);

// Strict decoders: exactly the digits needed, upper or lower case.
std::optional<float> ParseHexFloat(std::string_view text);
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text);

// Decimal integer with optional sign, nothing else.
std::optional<long> ParseDecimal(std::string_view text);

}  // namespace sim

#endif
