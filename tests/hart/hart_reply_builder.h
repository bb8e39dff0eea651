// Builds HART reply frames the way a field device sends them, for tests.
#ifndef ORVEL_TESTS_HART_REPLY_BUILDER_H
#define ORVEL_TESTS_HART_REPLY_BUILDER_H

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "link/hart/hart_frame.h"

using Bytes = std::vector<uint8_t>;

inline void AppendFloat(Bytes& bytes, float value) {
    uint8_t raw[4];
    orvel::HartPutFloat(raw, value);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// A slave-to-master frame: preambles, delimiter, address, command, byte
// count (data + 2 status bytes), status, data, checksum.
inline Bytes Reply(uint8_t delimiter, const Bytes& address, uint8_t command, uint8_t code,
                   uint8_t status, const Bytes& data, int preambles = 5) {
    Bytes frame(static_cast<size_t>(preambles), 0xFF);
    const size_t start = frame.size();
    frame.push_back(delimiter);
    frame.insert(frame.end(), address.begin(), address.end());
    frame.push_back(command);
    frame.push_back(static_cast<uint8_t>(data.size() + 2));
    frame.push_back(code);
    frame.push_back(status);
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(orvel::Hart_Checksum(frame.data() + start, frame.size() - start));
    return frame;
}

inline const Bytes kTestLongAddress = {0xA6, 0x0D, 0x00, 0x15, 0x11};

inline Bytes LongReply(uint8_t command, const Bytes& data, uint8_t code = 0) {
    return Reply(0x86, kTestLongAddress, command, code, 0, data);
}

// Command-0 data of a HART 5 device: 12 bytes.
inline Bytes IdentityHart5(uint8_t manufacturer, uint8_t type, uint32_t id) {
    return Bytes{254,
                 manufacturer,
                 type,
                 5,
                 5,
                 3,
                 9,
                 0x1A,
                 0x01,
                 static_cast<uint8_t>(id >> 16),
                 static_cast<uint8_t>(id >> 8),
                 static_cast<uint8_t>(id)};
}

#endif
