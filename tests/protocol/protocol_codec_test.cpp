// Checksum, value encodings and request frames against published and
// hand-checked values.
#include "link/calibrator/protocol_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "link/calibrator/protocol_crc.h"
#include "reply_frames.h"

using namespace orvel;

namespace {

// Pins the sending side of the calibrator link to exact bytes: the checksum, the request text, the
// frame around it and the hex encodings, plus the hex decoders used in the other direction. The
// tests call the codec directly with literals, so no port takes part. The text "1;0;" serves both
// the checksum and the frame tests, which ties the two layers together.
TEST(Crc16Modbus, MatchesPublishedCheckValues) {
    EXPECT_EQ(Crc16Modbus("123456789", 9), 0x4B37);
    // 50730 is 0xC62A; a frame carries the checksum as these decimal digits.
    EXPECT_EQ(Crc16Modbus("1;0;", 4), 50730);
    // With no bytes to fold in, the start value comes back unchanged.
    EXPECT_EQ(Crc16Modbus("", 0), 0xFFFF);
    // Byte-wise and in one go agree, from any split.
    uint16_t crc = kCrcStart;
    for (char c : std::string("123456789")) crc = Crc16ModbusStep(crc, static_cast<uint8_t>(c));
    EXPECT_EQ(crc, 0x4B37);
    EXPECT_EQ(Crc16Modbus("6789", 4, Crc16Modbus("12345", 5)), 0x4B37);
}

TEST(RequestFrame, IdentificationRequestIsByteExact) {
    uint8_t frame[32];
    const int32_t n = BuildRequestFrame("1;0;", 4, frame, sizeof frame);
    // 0xFF and ':' (2) + text (4) + checksum digits (5) + carriage return (1) = 12 bytes. The
    // checksum covers the text alone, not the two bytes before it.
    const std::string expected("\xFF:1;0;50730\r");
    ASSERT_EQ(n, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), static_cast<size_t>(n)), expected);
}

TEST(RequestFrame, RefusesWhatDoesNotFit) {
    uint8_t frame[11];  // "\xFF:1;0;50730\r" needs 12
    EXPECT_EQ(BuildRequestFrame("1;0;", 4, frame, sizeof frame), -1);
    char text[6];
    // "1;17;abc;" takes 9 characters and a terminator. On failure the text is left empty, not cut
    // short.
    EXPECT_EQ(BuildRequestText(1, 17, "abc", text, sizeof text), -1);
    EXPECT_STREQ(text, "");
}

// 257 becomes 1, 300 becomes 44 and -1 becomes 255. Null data adds no field, while an empty string
// adds an empty one with its own separator.
TEST(RequestText, AddressAndCommandTakeTheirLowByte) {
    const struct {
        int address;
        int command;
        const char* data;
        const char* text;
    } cases[] = {
        {1, 0, nullptr, "1;0;"},  {3, 43, "01AB", "3;43;01AB;"}, {257, 300, nullptr, "1;44;"},
        {-1, 8, "1", "255;8;1;"}, {0, 5, "", "0;5;;"},
    };
    for (const auto& c : cases) {
        char text[64];
        EXPECT_EQ(BuildRequestText(c.address, c.command, c.data, text, sizeof text),
                  static_cast<int32_t>(strlen(c.text)));
        EXPECT_STREQ(text, c.text);
    }
}

// 100.0f is 0x42C80000, stored low byte first as 00 00 C8 42, hence "0000C842".
TEST(HexEncoding, FloatsTravelInMemoryOrder) {
    const struct {
        float value;
        const char* hex;
    } cases[] = {
        {100.0f, "0000C842"}, {1.0f, "0000803F"},    {0.0f, "00000000"},
        {-2.5f, "000020C0"},  {6000.0f, "0080BB45"},
    };
    for (const auto& c : cases) {
        char hex[9];
        EncodeHexFloat(c.value, hex);
        EXPECT_STREQ(hex, c.hex) << c.value;
    }
    const uint8_t bytes[] = {0x00, 0x01, 0xAB, 0xFF};
    char hex[9];
    EncodeHexBytes(bytes, 4, hex);
    EXPECT_STREQ(hex, "0001ABFF");
}

// An invalid pair gives 0xFF, the same value as a valid "FF", so the result alone cannot reveal
// bad input.
TEST(HexDecoding, OnlyUpperCaseDigitsCount) {
    const struct {
        const char* pair;
        uint8_t value;
    } cases[] = {
        {"00", 0x00}, {"0A", 0x0A}, {"C8", 0xC8}, {"FF", 0xFF}, {"9F", 0x9F},
        {"c8", 0xFF}, {"G0", 0xFF}, {";0", 0xFF}, {"0;", 0xFF}, {" 1", 0xFF},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeHexPair(c.pair[0], c.pair[1]), c.value) << c.pair;
}

TEST(HexDecoding, StopsAtTheEndOfTheTextAndKeepsUncoveredBytes) {
    uint8_t out[4] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(DecodeHexText("0AB", 3, out, 4), 1u);  // the half pair is not decoded
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x22);
    EXPECT_EQ(out[3], 0x44);
    uint8_t two[2] = {0, 0};
    EXPECT_EQ(DecodeHexText("0102030405", 10, two, 2), 2u);  // and never writes past `count`
    EXPECT_EQ(two[1], 0x02);
}

}  // namespace
