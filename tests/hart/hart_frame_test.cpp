/*
 * Pins the exact bytes of HART requests and the codes returned when one can't be built. The
 * builders write into the caller's buffer and return the frame length or a refusal code. The
 * payload helpers pack command data into a HartData, which goes into a long frame either with an
 * explicit address or through a device block that must first pass its validity check. The last
 * tests cover the number encoding and the block reset that those steps rest on.
 */
#include "link/hart/hart_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hart_reply_builder.h"

using namespace orvel;

namespace {

// A refusal code that isn't positive becomes an empty vector, so it shows up as a plain mismatch
// instead of being used as a length.
Bytes Frame(const uint8_t* bytes, int length) {
    return length > 0 ? Bytes(bytes, bytes + length) : Bytes{};
}

// The address byte is 0x80 | 5 = 0x85. The checksum is the XOR from the delimiter on, 0x02 ^ 0x85
// = 0x87, without the preambles, and one more 0xFF follows it.
TEST(ShortFrame, PollingAddressFive) {
    uint8_t out[16];
    const int length = Hart_BuildShortCmd0(out, sizeof out, 5);
    EXPECT_EQ(Frame(out, length),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x85, 0x00, 0x00, 0x87, 0xFF}));
}

TEST(ShortFrame, RefusesAddressesOutsidePollingRangeAndMissingBuffers) {
    uint8_t out[16];
    // The highest polling address gives 0x80 | 63 = 0xBF. The frame takes 11 bytes, so the 10-byte
    // buffer below is one too small.
    EXPECT_EQ(Hart_BuildShortCmd0(out, sizeof out, 63), 11);
    EXPECT_EQ(out[6], 0xBF);
    EXPECT_EQ(Hart_BuildShortCmd0(out, sizeof out, 64), kHartBadPollingAddress);
    EXPECT_EQ(Hart_BuildShortCmd0(out, sizeof out, -1), kHartBadPollingAddress);
    EXPECT_EQ(Hart_BuildShortCmd0(nullptr, 16, 0), kHartNoBuffer);
    EXPECT_EQ(Hart_BuildShortCmd0(out, 10, 0), kHartNoBuffer);
}

TEST(LongFrame, RangeWriteCarriesByteAndTwoFloatsMostSignificantFirst) {
    uint8_t out[kHartMaxRequestLength];
    const uint8_t address[5] = {0xA6, 0x0D, 0x00, 0x15, 0x11};
    const HartData data = HartByteTwoFloats(12, 100.0f, 0.0f);
    const int length = Hart_BuildLongFrame(out, sizeof out, address, 35, data.bytes, data.count);
    Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xA6, 0x0D, 0x00, 0x15, 0x11,
                      35,   9,    12,   0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The checksum starts after the five preambles. It comes from the library's own function, so
    // this test fixes the layout; the short frame above fixes a checksum value.
    expected.push_back(Hart_Checksum(expected.data() + 5, expected.size() - 5));
    expected.push_back(0xFF);
    EXPECT_EQ(Frame(out, length), expected);
    EXPECT_EQ(length, 24);
}

TEST(LongFrame, DataFormsHaveTheirByteCounts) {
    struct Case {
        HartData data;
        Bytes bytes;
    };
    const Case cases[] = {
        {HartNoData(), {}},
        {HartByte(12), {12}},
        {HartTwoBytes(5, 0), {5, 0}},
        {HartFloat(4.0f), {0x40, 0x80, 0x00, 0x00}},
        {HartTwoFloats(1.0f, -2.0f), {0x3F, 0x80, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00}},
        {HartThreeBytesFloat(0, 1, 12, 100.0f), {0, 1, 12, 0x42, 0xC8, 0x00, 0x00}},
    };
    // Building the vector from the count as well as the bytes makes a wrong count fail, even if
    // the leading bytes are right.
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(c.data.bytes, c.data.bytes + c.data.count), c.bytes);
    }
}

TEST(LongFrame, BuilderRefusals) {
    uint8_t out[kHartMaxRequestLength];
    const uint8_t address[5] = {};
    const uint8_t data[2] = {};
    EXPECT_EQ(Hart_BuildLongFrame(nullptr, sizeof out, address, 1, nullptr, 0), kHartNoBuffer);
    EXPECT_EQ(Hart_BuildLongFrame(out, sizeof out, address, 256, nullptr, 0), kHartBadCommand);
    EXPECT_EQ(Hart_BuildLongFrame(out, sizeof out, address, -1, nullptr, 0), kHartBadCommand);
    EXPECT_EQ(Hart_BuildLongFrame(out, sizeof out, address, 1, data, -1), kHartBadData);
    EXPECT_EQ(Hart_BuildLongFrame(out, sizeof out, address, 1, nullptr, 2), kHartBadData);
    // A frame that does not fit is refused, not cut.
    EXPECT_EQ(Hart_BuildLongFrame(out, 16, address, 1, data, 2), kHartNoBuffer);
    // Five preambles, delimiter, five address bytes, command, count, two data bytes, checksum and
    // the closing 0xFF make 17, so an exact fit is accepted and 16 is not.
    EXPECT_EQ(Hart_BuildLongFrame(out, 17, address, 1, data, 2), 17);
}

TEST(Request, InvalidBlockIsRefused) {
    THartDev block;
    ResetHartBlock(block);
    uint8_t out[kHartMaxRequestLength];
    EXPECT_EQ(Hart_BuildRequest(out, sizeof out, &block, 1, HartNoData()), 15);
    block.magic = 0;
    EXPECT_EQ(Hart_BuildRequest(out, sizeof out, &block, 1, HartNoData()), kHartInvalidBlock);
    // Restores the magic number, so that the wrong size is the one reason for the next refusal.
    ResetHartBlock(block);
    block.size = 0;
    EXPECT_EQ(Hart_BuildRequest(out, sizeof out, &block, 1, HartNoData()), kHartInvalidBlock);
    EXPECT_EQ(Hart_BuildRequest(out, sizeof out, nullptr, 1, HartNoData()), kHartInvalidBlock);
}

TEST(Encoding, FloatsAndIntegersRoundTripMostSignificantFirst) {
    uint8_t raw[4];
    HartPutFloat(raw, 12.08f);
    EXPECT_EQ(HartGetFloat(raw), 12.08f);
    HartPutFloat(raw, NAN);
    EXPECT_TRUE(std::isnan(HartGetFloat(raw)));
    const uint8_t id[3] = {0x12, 0x34, 0x56};
    EXPECT_EQ(HartGetU24(id), 0x123456u);
    EXPECT_EQ(HartGetU16(id), 0x1234u);
}

TEST(BlockReset, LeavesOnlyTheMarksAndTheOutputAssumption) {
    THartDev block;
    // Fills the block with a non-zero pattern first; otherwise a field that the reset forgot could
    // pass as zero by chance.
    memset(static_cast<void*>(&block), 0x5A, sizeof block);
    ResetHartBlock(block);
    EXPECT_EQ(block.size, sizeof(THartDev));
    EXPECT_EQ(block.magic, kHartDevMagic);
    EXPECT_EQ(block.outputType, 1);
    EXPECT_EQ(block.present, 0);
    EXPECT_EQ(block.deviceId, 0u);
    EXPECT_EQ(block.responseText, nullptr);
    EXPECT_TRUE(HartBlockValid(&block));
}

}  // namespace
