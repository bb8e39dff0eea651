/*
 * Checks how received bytes become fields of a device block. Hart_ParseReply finds the frame
 * behind its preambles, checks its length and checksum, and then stores address, status and the
 * data that belong to the command. It returns 0 for a good reply, the device's own response code
 * when that is not zero, or one of the kHartReply constants. The block keeps its contents between
 * calls, which several tests use to show what a reply leaves alone. The closing tests cover the
 * text unpacking and the test for a complete frame.
 */
#include "link/hart/hart_reply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hart_reply_builder.h"
#include "hart_test_text.h"
#include "link/hart/hart_frame.h"
#include "link/hart/hart_tables.h"

using namespace orvel;

namespace {

// Gives each test a freshly reset block. Tests that parse several replies in a row see the earlier
// results unless they reset the block themselves.
class ReplyParse : public testing::Test {
  protected:
    void SetUp() override { ResetHartBlock(block); }
    int Parse(const Bytes& bytes) {
        return Hart_ParseReply(bytes.data(), static_cast<int>(bytes.size()), &block);
    }
    THartDev block;
};

// Takes the head by value, so the caller's frame can be used again in the next case.
Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

struct FramingCase {
    const char* name;
    Bytes bytes;
    int expected;
};

// The checksum is the last byte of a built reply, since the builder adds nothing after it.
// Changing one bit there leaves the length and the contents right.
Bytes CorruptChecksum(Bytes frame) {
    frame.back() ^= 0x01;
    return frame;
}

// Works for long-address frames with five preambles: the count sits at index 12, after five
// preambles, the delimiter, five address bytes and the command. The checksum is not recomputed.
Bytes WithByteCount(Bytes frame, uint8_t count) {
    frame[5 + 7] = count;  // preambles, delimiter, address
    return frame;
}

// The garbage case holds a 0x86 ahead of the preambles, which must not be taken for the delimiter.
// A long reply needs ten bytes before its data: delimiter, five address bytes, command, count and
// two status bytes. The count includes those two status bytes, so a count of 1 wraps to 255 data
// bytes and 0 to 254, far more than were received.
TEST_F(ReplyParse, FramingCases) {
    const Bytes good = LongReply(1, {12, 0x42, 0xC8, 0x00, 0x00});
    const FramingCase cases[] = {
        {"plain", good, 0},
        {"garbage and many preambles first",
         Concat({0x00, 0x13, 0x86, 0xFF, 0xFF, 0xFF, 0xFF}, good), 0},
        {"trailing bytes ignored", Concat(good, {0x55, 0xAA}), 0},
        {"no preamble at all", Bytes(good.begin() + 5, good.end()), kHartReplyMalformed},
        {"only preambles", Bytes(8, 0xFF), kHartReplyMalformed},
        {"long address cut below ten bytes", Bytes(good.begin(), good.begin() + 5 + 9),
         kHartReplyMalformed},
        {"data cut short", Bytes(good.begin(), good.end() - 2), kHartReplyShort},
        {"checksum wrong", CorruptChecksum(good), kHartReplyMalformed},
        {"byte count 1 wraps", WithByteCount(good, 1), kHartReplyShort},
        {"byte count 0 wraps", WithByteCount(good, 0), kHartReplyShort},
    };
    for (const FramingCase& c : cases) {
        // Without this reset a case could see fields left by the one before it.
        ResetHartBlock(block);
        EXPECT_EQ(Parse(c.bytes), c.expected) << c.name;
    }
    EXPECT_EQ(Hart_ParseReply(good.data(), 0, &block), kHartReplyMalformed);
    EXPECT_EQ(Hart_ParseReply(nullptr, 5, &block), kHartReplyMalformed);
    EXPECT_EQ(Hart_ParseReply(good.data(), static_cast<int>(good.size()), nullptr),
              kHartReplyMalformed);
}

TEST_F(ReplyParse, ByteCountBelowTwoLeavesAWrappedDataCount) {
    Parse(WithByteCount(LongReply(1, {}), 1));
    // The data count is the byte count minus 2 in eight bits, so 1 gives 255. It is stored even
    // though the reply is then refused as short.
    EXPECT_EQ(block.replyDataCount, 255);
}

TEST_F(ReplyParse, ShortAddressKeepsItsLowFourBits) {
    // The upper four bits of 0xF7 are dropped, leaving 7. The value check below shows that the
    // data are found at the right place behind a one-byte address too.
    ASSERT_EQ(Parse(Reply(0x06, {0xF7}, 1, 0, 0, {12, 0x42, 0xC8, 0x00, 0x00})), 0);
    EXPECT_EQ(block.lastDelimiter, 0x06);
    EXPECT_EQ(block.lastShortAddress, 0x07);
    EXPECT_EQ(block.lastCommand, 1);
    EXPECT_EQ(block.variables[0].value, 100.0f);
}

TEST_F(ReplyParse, LongReplyStoresItsAddressAndStatus) {
    ASSERT_EQ(Parse(Reply(0x86, kTestLongAddress, 40, 0, 0x40, {0x40, 0x80, 0x00, 0x00})), 0);
    EXPECT_EQ(Bytes(block.lastLongAddress, block.lastLongAddress + 5), kTestLongAddress);
    EXPECT_EQ(block.deviceStatus, 0x40);
    EXPECT_EQ(block.replyDataCount, 4);
    EXPECT_EQ(block.loopCurrent, 4.0f);
}

TEST_F(ReplyParse, MoreDataThanTheBlockKeepsIsRefused) {
    // The frame is complete and its checksum is right, so the refusal comes from the 81 data bytes
    // alone, and nothing reaches the message field.
    const Bytes frame = LongReply(12, Bytes(81, 0x20));
    EXPECT_EQ(Parse(frame), kHartReplyShort);
    EXPECT_EQ(block.message[0], 0);
}

TEST_F(ReplyParse, Hart5IdentityFillsIdentityAndAddressOnly) {
    block.responsePreambles = 0;
    ASSERT_EQ(Parse(Reply(0x06, {0x80}, 0, 0, 0, IdentityHart5(0x11, 0x04, 0x0A0B0C))), 0);
    // The type code joins manufacturer and type: 0x11 * 256 + 4 = 4356. The long address starts
    // with the manufacturer code plus the master bit, 0x11 | 0x80 = 0x91, followed by the type and
    // the three id bytes.
    EXPECT_EQ(block.deviceTypeCode, 4356);
    EXPECT_EQ(block.requestPreambles, 5);
    EXPECT_EQ(block.universalRevision, 5);
    EXPECT_EQ(block.deviceRevision, 3);
    EXPECT_EQ(block.softwareRevision, 9);
    EXPECT_EQ(block.hardwareRevision, 3);  // 0x1A >> 3
    EXPECT_EQ(block.signalingCode, 2);     // 0x1A & 7
    EXPECT_EQ(block.flags, 1);
    EXPECT_EQ(block.deviceId, 0x0A0B0Cu);
    EXPECT_EQ(Bytes(block.longAddress, block.longAddress + 5),
              (Bytes{0x91, 0x04, 0x0A, 0x0B, 0x0C}));
    EXPECT_STREQ(block.modelName, "FMU861");
    EXPECT_STREQ(block.makerName, "Endress & Hauser");
    // Twelve data bytes end with the device id, so the fields that a longer identity would fill
    // keep their earlier values.
    EXPECT_EQ(block.responsePreambles, 0);
    EXPECT_EQ(block.configChangeCounter, 0);
    EXPECT_EQ(block.manufacturerCode16, 0);
    EXPECT_EQ(block.variableCount, 0);
}

TEST_F(ReplyParse, Hart7IdentityAddsTheExtendedFields) {
    Bytes data = IdentityHart5(0x26, 0x0D, 0x000102);
    // Index 4 is the universal revision. The ten bytes added next follow the id directly, with
    // two-byte numbers sent most significant byte first: 0x01, 0x02 is the counter 0x0102.
    data[4] = 7;
    const Bytes tail = {8, 4, 0x01, 0x02, 0x03, 0x00, 0x26, 0x00, 0x26, 1};
    data.insert(data.end(), tail.begin(), tail.end());
    ASSERT_EQ(Parse(LongReply(0, data)), 0);
    EXPECT_EQ(block.responsePreambles, 8);
    EXPECT_EQ(block.maxDeviceVariables, 4);
    EXPECT_EQ(block.variableCount, 4);
    EXPECT_EQ(block.configChangeCounter, 0x0102);
    EXPECT_EQ(block.extendedStatus, 3);
    EXPECT_EQ(block.manufacturerCode16, 0x0026);
    EXPECT_EQ(block.distributorCode16, 0x0026);
    EXPECT_EQ(block.deviceProfile, 1);
    // The manufacturer code (below 64) goes into the address with the master
    // bit.
    EXPECT_EQ(block.longAddress[0], 0xA6);
    EXPECT_STREQ(block.modelName, "3044C");
}

// A manufacturer code of 64 or above keeps only its low six bits in the
// address: bit 6 of a master's first address byte is the burst-mode bit.
TEST_F(ReplyParse, HighManufacturerCodesAreMaskedInTheLongAddress) {
    // 0x6A & 0x3F is 0x2A, and the master bit makes it 0xAA. The type code keeps the full 0x6A, so
    // the model lookup isn't affected by the mask.
    ASSERT_EQ(Parse(Reply(0x06, {0x80}, 0, 0, 0, IdentityHart5(0x6A, 0xD7, 0x0A1B2C))), 0);
    EXPECT_EQ(block.deviceTypeCode, 0x6AD7);
    EXPECT_EQ(Bytes(block.longAddress, block.longAddress + 5),
              (Bytes{0xAA, 0xD7, 0x0A, 0x1B, 0x2C}));
    uint8_t frame[64];
    // Builds a request from the block just filled, which ties parser and builder together: the
    // stored address must go out unchanged. The checksum 0xC5 is the XOR of the bytes from 0x82 to
    // the zero count; the closing 0xFF is not compared.
    const int length = Hart_BuildRequest(frame, sizeof frame, &block, 7, HartNoData());
    ASSERT_GE(length, 14);
    EXPECT_EQ(Bytes(frame, frame + 14), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xAA, 0xD7, 0x0A,
                                               0x1B, 0x2C, 0x07, 0x00, 0xC5}));
}

TEST_F(ReplyParse, IdentityWithoutItsMarkStoresNothing) {
    Bytes data = IdentityHart5(0x11, 0x04, 0x0A0B0C);
    // An identity must begin with 254. Any other first byte has to leave the old address in place,
    // since later requests are addressed with it.
    data[0] = 253;
    const Bytes before(block.longAddress, block.longAddress + 5);
    EXPECT_EQ(Parse(LongReply(0, data)), kHartReplyNotIdentity);
    EXPECT_EQ(block.deviceTypeCode, 0);
    EXPECT_EQ(Bytes(block.longAddress, block.longAddress + 5), before);
}

TEST_F(ReplyParse, ResponseCodeGivesItsTextAndNothingElse) {
    block.damping = 2.0f;
    EXPECT_EQ(Parse(LongReply(82, {}, 64)), 64);
    EXPECT_EQ(block.responseCode, 64);
    ASSERT_NE(block.responseText, nullptr);
    EXPECT_EQ(std::string(block.responseText), RecordText("команда 82 не\tподдерживается"));
    // This reply carries 4.0 as data, but a response code other than zero means the data are not
    // stored, so the damping set above stays at 2.0.
    EXPECT_EQ(Parse(LongReply(34, {0x40, 0x80, 0x00, 0x00}, 3)), 3);
    EXPECT_EQ(block.damping, 2.0f);
    // A good reply clears the text again.
    EXPECT_EQ(Parse(LongReply(34, {0x40, 0x80, 0x00, 0x00})), 0);
    EXPECT_EQ(block.responseText, nullptr);
    EXPECT_EQ(block.damping, 4.0f);
}

TEST_F(ReplyParse, DynamicVariablesCountFollowsTheDataLength) {
    Bytes data;
    AppendFloat(data, 12.0f);
    for (uint8_t unit : {uint8_t{12}, uint8_t{32}}) {
        data.push_back(unit);
        AppendFloat(data, unit == 12 ? 50.0f : 21.5f);
    }
    // Marks a variable as if an earlier reply had reported it. The reply below holds 14 bytes, a
    // current of 4 and two groups of 5 (unit and value), so two variables are present and this
    // mark must be cleared.
    block.variables[3].present = 1;
    ASSERT_EQ(Parse(LongReply(3, data)), 0);
    EXPECT_EQ(block.variableCount, 2);
    EXPECT_EQ(block.loopCurrent, 12.0f);
    EXPECT_EQ(block.variables[0].present, 1);
    EXPECT_EQ(block.variables[0].value, 50.0f);
    EXPECT_EQ(std::string(block.variables[0].unitText), RecordText("кПа"));
    EXPECT_EQ(block.variables[1].value, 21.5f);
    EXPECT_EQ(block.variables[2].present, 0);
    EXPECT_EQ(block.variables[3].present, 0);
}

TEST_F(ReplyParse, TagDescriptorAndDate) {
    // Packed text uses six bits per character, so 6 bytes give the 8 characters of the tag and 12
    // bytes the 16 of the descriptor. Three bytes of day, month and year since 1900 follow: 125
    // gives 2025.
    Bytes data = {0x04, 0x20, 0xC4, 0x04, 0x20, 0xC4};  // "ABCDABCD"
    for (int i = 0; i < 4; ++i) data.insert(data.end(), {0x82, 0x08, 0x20});
    data.insert(data.end(), {16, 12, 125});
    ASSERT_EQ(Parse(LongReply(13, data)), 0);
    EXPECT_EQ(std::string(block.tag, 8), "ABCDABCD");
    EXPECT_EQ(std::string(block.descriptor, 16), std::string(16, ' '));
    EXPECT_EQ(block.day, 16);
    EXPECT_EQ(block.month, 12);
    EXPECT_EQ(block.year, 2025);
}

TEST_F(ReplyParse, OutputInformationSetsRangeAndUnitText) {
    // The upper range value comes before the lower one in the reply. The unit code 12 also sets
    // the unit text of the first variable, as checked at the end.
    Bytes data = {0, 1, 12};
    AppendFloat(data, 600.0f);
    AppendFloat(data, 0.0f);
    AppendFloat(data, 0.5f);
    data.insert(data.end(), {251, 0x26});
    ASSERT_EQ(Parse(LongReply(15, data)), 0);
    EXPECT_EQ(block.transferFunction, 1);
    EXPECT_EQ(block.rangeUnits, 12);
    EXPECT_EQ(block.upperRangeValue, 600.0f);
    EXPECT_EQ(block.lowerRangeValue, 0.0f);
    EXPECT_EQ(block.damping, 0.5f);
    EXPECT_EQ(block.writeProtect, 251);
    EXPECT_EQ(block.distributorCode, 0x26);
    EXPECT_EQ(std::string(block.variables[0].unitText), RecordText("кПа"));
}

// The first data byte selects the variable, counted from 0. Index 4 has no record here: the reply
// still counts as good, but no record may change. The same data with index 1 then fill the second
// record.
TEST_F(ReplyParse, TrimRepliesForAVariableWithoutRecordAreIgnored) {
    Bytes data = {4, 12};
    AppendFloat(data, 1.0f);
    AppendFloat(data, 2.0f);
    EXPECT_EQ(Parse(LongReply(80, data)), 0);
    for (const THartVariable& variable : block.variables) EXPECT_EQ(variable.trimUnit, 0);
    data[0] = 1;
    EXPECT_EQ(Parse(LongReply(80, data)), 0);
    EXPECT_EQ(block.variables[1].trimUnit, 12);
    EXPECT_EQ(block.variables[1].upperTrimPoint, 2.0f);
}

TEST_F(ReplyParse, TrimSupportCodes) {
    Bytes data = {0, 3, 12};
    for (int i = 0; i < 5; ++i) AppendFloat(data, static_cast<float>(i));
    ASSERT_EQ(Parse(LongReply(81, data)), 0);
    EXPECT_EQ(block.variables[0].lowerTrimSupported, 1);
    EXPECT_EQ(block.variables[0].upperTrimSupported, 1);
    EXPECT_EQ(block.variables[0].trimGuidelines[4], 4.0f);
    // Code 3 set both flags and code 2 means the upper point alone, so the second reply must also
    // clear the lower flag and not just set the upper one.
    data[1] = 2;
    ASSERT_EQ(Parse(LongReply(81, data)), 0);
    EXPECT_EQ(block.variables[0].lowerTrimSupported, 0);
    EXPECT_EQ(block.variables[0].upperTrimSupported, 1);
}

// An incomplete group at the end gives no characters: two bytes yield nothing, four yield the same
// text as three. The returned count is the length of the text.
TEST(PackedAscii, GroupsOfThreeBytesGiveFourCharacters) {
    struct Case {
        Bytes in;
        std::string out;
    };
    const Case cases[] = {
        {{0x04, 0x20, 0xC4}, "ABCD"},
        {{0x82, 0x08, 0x20}, "    "},
        {{0x04, 0x20}, ""},
        {{0x04, 0x20, 0xC4, 0x04}, "ABCD"},
    };
    for (const Case& c : cases) {
        char out[16] = {};
        const size_t n = Hart_UnpackAscii(c.in.data(), c.in.size(), out, sizeof out);
        EXPECT_EQ(std::string(out, n), c.out);
    }
    // The output stops at the size of the buffer, even inside a group. All three places hold
    // characters, so no terminator follows and callers must use the returned length.
    char tight[3] = {'x', 'x', 'x'};
    EXPECT_EQ(Hart_UnpackAscii(Bytes{0x04, 0x20, 0xC4}.data(), 3, tight, 3), 3u);
    EXPECT_EQ(std::string(tight, 3), "ABC");
}

TEST(ReplyComplete, OnlyWhenTheWholeFrameIsIn) {
    const Bytes frame = Concat({0x00}, LongReply(1, {12, 0x42, 0xC8, 0x00, 0x00}));
    // Tries each possible cut, from nothing received to one byte short, with a stray byte in
    // front. A true result too early would let a reader take a reply that is still arriving.
    for (size_t n = 0; n < frame.size(); ++n) {
        EXPECT_FALSE(Hart_ReplyComplete(frame.data(), n)) << n;
    }
    EXPECT_TRUE(Hart_ReplyComplete(frame.data(), frame.size()));
    EXPECT_FALSE(Hart_ReplyComplete(nullptr, 0));
}

}  // namespace
