// Building reply frames for tests: '!', the text, its CRC in decimal, CR.
#ifndef ORVEL_TESTS_REPLY_FRAMES_H
#define ORVEL_TESTS_REPLY_FRAMES_H

#include <string>

#include "link/calibrator/protocol_crc.h"

inline std::string Reply(const std::string& text) {
    return "!" + text + std::to_string(orvel::Crc16Modbus(text.data(), text.size())) + "\r";
}

inline std::string Request(const std::string& text) {
    return "\xFF:" + text + std::to_string(orvel::Crc16Modbus(text.data(), text.size())) + "\r";
}

#endif
