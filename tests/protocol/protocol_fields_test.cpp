// Field accessors on reply payloads: every kind of field, missing fields,
// short hex fields and destinations too small.
#include "link/calibrator/protocol_fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

using namespace orvel;

namespace {

// Checks how single fields are taken out of a reply payload by index, as text, decimal numbers or
// hex-encoded values. Most tests read this shared payload, whose fields run from 0 to 7 with field
// 6 empty; the others pass short payloads of their own. A result of 0 means success, and what a
// failed call leaves in the destination differs: text is cleared, while decimal numbers keep their
// old value.
const std::string kPayload = "84;0000C842;-12;1.5;abc;78563412;;+7;";

const char* text() {
    return kPayload.c_str();
}
size_t length() {
    return kPayload.size();
}

// An empty field succeeds with "", whereas index 8, past the last field, gives -2 and a negative
// index gives -1. A small destination is no error: size 5 keeps four characters of "0000C842" and
// size 1 only the terminator.
TEST(PayloadFields, Text) {
    const struct {
        int index;
        size_t size;
        int32_t result;
        const char* value;
    } cases[] = {
        {0, 16, 0, "84"}, {4, 16, 0, "abc"}, {6, 16, 0, ""}, {7, 16, 0, "+7"},
        {8, 16, -2, ""},  {1, 5, 0, "0000"}, {1, 1, 0, ""},  {-1, 16, -1, ""},
    };
    for (const auto& c : cases) {
        // The filler shows that the failing cases really clear the destination.
        char dest[16] = "junk";
        EXPECT_EQ(PayloadFieldText(text(), length(), c.index, dest, c.size), c.result) << c.index;
        EXPECT_STREQ(dest, c.value) << c.index;
    }
    char dest[4];
    // Without room for even a terminator the call fails with -1.
    EXPECT_EQ(PayloadFieldText(text(), length(), 0, nullptr, 4), -1);
    EXPECT_EQ(PayloadFieldText(text(), length(), 0, dest, 0), -1);
}

// One separator at the very start does not count as an empty field 0, so "x" is field 0 and "y" is
// field 1.
TEST(PayloadFields, TextSkipsALeadingSeparator) {
    char dest[8];
    EXPECT_EQ(PayloadFieldText(";x;y;", 5, 0, dest, sizeof dest), 0);
    EXPECT_STREQ(dest, "x");
    EXPECT_EQ(PayloadFieldText(";x;y;", 5, 1, dest, sizeof dest), 0);
    EXPECT_STREQ(dest, "y");
    EXPECT_EQ(PayloadFieldText("", 0, 0, dest, sizeof dest), -2);
}

// A missing field gives -1 here, not the -2 of the text accessor, so a caller cannot tell it from
// a field that is not a number.
TEST(PayloadFields, Int) {
    const struct {
        int index;
        int32_t result;
        int32_t value;
    } cases[] = {
        {0, 0, 84}, {2, 0, -12}, {3, 0, 1},  // "%d" reads the leading digits of "1.5"
        {7, 0, 7},  {4, -1, 99}, {6, -1, 99}, {8, -1, 99}, {-1, -1, 99},
    };
    for (const auto& c : cases) {
        // The preset 99 must survive each failing case.
        int32_t value = 99;
        EXPECT_EQ(PayloadFieldInt(text(), length(), c.index, &value), c.result) << c.index;
        EXPECT_EQ(value, c.value) << c.index;
    }
    int32_t value = 0;
    EXPECT_EQ(PayloadFieldInt("99999999999;", 12, 0, &value), -1);  // beyond int32
    // Only one sign may stand before the digits.
    EXPECT_EQ(PayloadFieldInt("+-3;", 4, 0, &value), -1);
    EXPECT_EQ(PayloadFieldInt(text(), length(), 0, nullptr), -1);
}

TEST(PayloadFields, IntFieldBeyondTwoFieldsFails) {
    int32_t value = 0;
    EXPECT_EQ(PayloadFieldInt("5;6;", 4, 2, &value), -1);
    EXPECT_EQ(PayloadFieldInt("5;6;", 4, 1, &value), 0);
    EXPECT_EQ(value, 6);
}

// Reading stops at the first character that cannot continue the number, so "101.325kPa" gives
// 101.325, but a field that starts with a letter fails.
TEST(PayloadFields, Float) {
    const struct {
        const char* payload;
        int index;
        int32_t result;
        float value;
    } cases[] = {
        {"1.5;", 0, 0, 1.5f},       {"-0.25;", 0, 0, -0.25f},
        {"+2.5E3;", 0, 0, 2500.0f}, {"101.325kPa;", 0, 0, 101.325f},
        {"84;", 0, 0, 84.0f},       {"x1;", 0, -1, 7.0f},
        {"1;", 1, -1, 7.0f},        {";", 0, -1, 7.0f},
    };
    for (const auto& c : cases) {
        float value = 7.0f;
        EXPECT_EQ(PayloadFieldFloat(c.payload, strlen(c.payload), c.index, &value), c.result)
            << c.payload;
        EXPECT_FLOAT_EQ(value, c.value) << c.payload;
    }
}

TEST(PayloadFields, HexFloatAndInt) {
    float f = 0;
    EXPECT_EQ(PayloadFieldHexFloat(text(), length(), 1, &f), 0);
    EXPECT_EQ(f, 100.0f);
    int32_t i = 0;
    EXPECT_EQ(PayloadFieldHexInt(text(), length(), 5, &i), 0);
    // The digits are bytes in memory order: 78 56 34 12 is 0x12345678 with the low byte first.
    EXPECT_EQ(i, 0x12345678);
    // A field that is not there reads as all bytes 0xFF: NaN and -1.
    EXPECT_EQ(PayloadFieldHexFloat(text(), length(), 20, &f), 0);
    // NaN never compares equal, so it has to be tested with isnan. The call returned 0, so success
    // does not prove that the field exists.
    EXPECT_TRUE(std::isnan(f));
    EXPECT_EQ(PayloadFieldHexInt(text(), length(), 20, &i), 0);
    EXPECT_EQ(i, -1);
    // Unlike an index past the end, a negative one is refused.
    EXPECT_EQ(PayloadFieldHexFloat(text(), length(), -1, &f), -1);
    EXPECT_EQ(PayloadFieldHexFloat(text(), length(), 0, nullptr), -1);
    EXPECT_EQ(PayloadFieldHexInt(text(), length(), 0, nullptr), -1);
}

TEST(PayloadFields, ShortHexFieldRunsOnButNeverPastThePayload) {
    // "84;" decodes as 0x84, then ";" with nothing after it: the pair is
    // incomplete, so the remaining bytes keep what they held.
    int32_t i = 0x11223344;
    EXPECT_EQ(PayloadFieldHexInt("84;", 3, 0, &i), 0);
    // The preset lies in memory as 44 33 22 11; only the first byte is replaced, by 84.
    EXPECT_EQ(static_cast<uint32_t>(i), 0x11223384u);
    // Across separators: "C8", ";0" and "0;" (0xFF each), then the end.
    i = 0;
    EXPECT_EQ(PayloadFieldHexInt("C8;00;", 6, 0, &i), 0);
    // Bytes C8 FF FF are decoded and the fourth keeps its preset 0.
    EXPECT_EQ(static_cast<uint32_t>(i), 0x00FFFFC8u);
}

}  // namespace
