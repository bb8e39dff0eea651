// The reply parser, fed captured-style frames: good, with an error field,
// with a bad checksum, behind garbage, two in one read, malformed.
#include "link/calibrator/protocol_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/calibrator/protocol_errors.h"
#include "reply_frames.h"

using namespace orvel;

namespace {

// Feeds whole byte strings to the reply parser and checks what it makes of them, then checks the
// byte classes and device error texts on their own. Each table entry becomes one test, which
// resets the parser, feeds it the bytes in a single call and compares the outcome. A nonzero
// return means that a frame was completed; only then do address and payload count. Single tests
// after the table cover the buffer limit, the returned position and the error text pointer.
struct ParseCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::string bytes;
    bool complete;
    // Compared in every case: the code from a "$" field, kReplyFramingError for a rejected frame,
    // otherwise 0.
    uint8_t errorCode;
    uint8_t address;      // checked when complete
    std::string payload;  // checked when complete
};

// The last byte is the carriage return, so the digit sits at size() - 2. A 9 wraps to 0, because
// '9' + 1 would be ':'. Length and form stay as they were and only the checksum's value is wrong.
std::string Corrupt(std::string frame) {
    // Changes the last checksum digit.
    char& digit = frame[frame.size() - 2];
    digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
    return frame;
}

class ReplyParserTest : public ::testing::TestWithParam<ParseCase> {
  protected:
    // The parser works in storage it is given, so the buffer is a member and lasts as long as the
    // parser.
    ReplyParserTest() { ReplyParserInit(parser, buffer, sizeof buffer); }
    TReplyParser parser{};
    char buffer[1024];
};

TEST_P(ReplyParserTest, Parses) {
    const ParseCase& c = GetParam();
    ReplyParserReset(parser);
    // Zero covers two situations that only errorCode separates: a rejected frame, and one that is
    // still waiting for bytes.
    const size_t taken =
        ReplyParserFeed(parser, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(taken != 0, c.complete);
    EXPECT_EQ(parser.errorCode, c.errorCode);
    if (c.complete) {
        EXPECT_EQ(parser.address, c.address);
        // Read up to its terminator, the payload must end after its last separator, with none of
        // the checksum digits left on it.
        EXPECT_EQ(std::string(parser.payloadStart), c.payload);
        EXPECT_EQ(parser.payloadLength, static_cast<int32_t>(c.payload.size()));
        EXPECT_EQ(parser.state, kReplyIdle);
    }
}

// The cases below corrupt this frame, cut it short or put other bytes around it.
const std::string kGood = Reply("1;84;");

// Bytes before '!' are skipped, even a carriage return, and a '!' inside a frame starts a new one.
// The parser stops at the first complete frame, and a good frame clears the error of a failed one
// before it. "$" is accepted only right after the address: "3;$12;5;" gives error 12 and payload
// "5;", while "1;84;$2;" is rejected. The malformed cases built with Reply carry a matching
// checksum, so it is their form that fails them.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReplyParserTest,
    ::testing::Values(
        ParseCase{"OneField", kGood, true, 0, 1, "84;"},
        ParseCase{"SeveralFields", Reply("1;0000C842;abc;-1.5E+3;"), true, 0, 1,
                  "0000C842;abc;-1.5E+3;"},
        ParseCase{"LongAddress", Reply("112;7;"), true, 0, 112, "7;"},
        ParseCase{"ErrorField", Reply("1;$3;"), true, 3, 1, ""},
        ParseCase{"ErrorFieldAndPayload", Reply("3;$12;5;"), true, 12, 3, "5;"},
        ParseCase{"NonPrintableHigh", Reply("1;\xC0\xFF;"), true, 0, 1, "\xC0\xFF;"},
        ParseCase{"BadChecksum", Corrupt(kGood), false, kReplyFramingError, 0, ""},
        ParseCase{"GarbageBefore", "\x01\x7Fxyz;12\r" + kGood, true, 0, 1, "84;"},
        ParseCase{"TwoFramesFirstWins", kGood + Reply("1;99;"), true, 0, 1, "84;"},
        ParseCase{"BrokenFrameThenGoodOne", "!1;8" + kGood, true, 0, 1, "84;"},
        ParseCase{"FailedFrameThenGoodOne", Corrupt(kGood) + kGood, true, 0, 1, "84;"},
        ParseCase{"NoCarriageReturnYet", kGood.substr(0, kGood.size() - 1), false, 0, 0, ""},
        ParseCase{"AcknowledgementWithoutFields", Reply("1;"), true, 0, 1, ""},
        ParseCase{"AddressOnlyWithWrongChecksum", "!1;1234\r", false, kReplyFramingError, 0, ""},
        ParseCase{"SpaceInPayload", Reply("1;8 4;"), false, kReplyFramingError, 0, ""},
        ParseCase{"DollarInPayload", Reply("1;84;$2;"), false, kReplyFramingError, 0, ""},
        ParseCase{"LetterInAddress", Reply("1A;84;"), false, kReplyFramingError, 0, ""},
        ParseCase{"EmptyAddress", Reply(";84;"), false, kReplyFramingError, 0, ""},
        ParseCase{"LetterInErrorCode", Reply("1;$X;"), false, kReplyFramingError, 0, ""},
        ParseCase{"NoStart", "1;84;" + std::to_string(Crc16Modbus("1;84;", 5)) + "\r", false, 0, 0,
                  ""}),
    [](const ::testing::TestParamInfo<ParseCase>& p) { return std::string(p.param.name); });

TEST(ReplyParser, ErrorFieldSetsTheCp1251Text) {
    TReplyParser parser{};
    char buffer[64];
    ReplyParserInit(parser, buffer, sizeof buffer);
    // Before any frame arrives, the text is already the one for code 0.
    EXPECT_STREQ(parser.errorText, DeviceErrorText(0));
    const std::string frame = Reply("1;$3;");
    ASSERT_NE(ReplyParserFeed(parser, reinterpret_cast<const uint8_t*>(frame.data()), frame.size()),
              0u);
    // This compares addresses, not characters: errorText points at the very string DeviceErrorText
    // returns, so that string must stay in place.
    EXPECT_EQ(parser.errorText, DeviceErrorText(3));
}

TEST(ReplyParser, NeverWritesPastItsBuffer) {
    // A payload longer than the buffer is a framing failure, not an overrun.
    struct {
        char buffer[16];
        char guard[16];
    } memory;
    memset(memory.guard, 0x5A, sizeof memory.guard);
    TReplyParser parser{};
    ReplyParserInit(parser, memory.buffer, sizeof memory.buffer);
    // 40 digits and a separator make 41 payload characters for a 16-byte buffer.
    const std::string frame = Reply("1;" + std::string(40, '7') + ";");
    EXPECT_EQ(ReplyParserFeed(parser, reinterpret_cast<const uint8_t*>(frame.data()), frame.size()),
              0u);
    EXPECT_EQ(parser.errorCode, kReplyFramingError);
    for (char g : memory.guard) EXPECT_EQ(g, 0x5A);
    // A reply that fits, checksum digits included, still completes.
    const std::string fits = Reply("1;12345;");
    // "12345;" and at most five checksum digits make 11 characters, which fit into 16. The parser
    // is not reset in between, so a framing failure must not keep it from taking the next frame.
    EXPECT_NE(ReplyParserFeed(parser, reinterpret_cast<const uint8_t*>(fits.data()), fits.size()),
              0u);
}

TEST(ReplyParser, ReportsWhereTheFrameEnded) {
    TReplyParser parser{};
    char buffer[64];
    ReplyParserInit(parser, buffer, sizeof buffer);
    const std::string bytes = "zz" + kGood + "tail";
    // The count runs from the start of the input, so it includes the two skipped bytes but not
    // "tail". A caller can go on reading from that offset.
    EXPECT_EQ(ReplyParserFeed(parser, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              2 + kGood.size());
}

// 'E' and 'e' count as number characters because of exponents such as "-1.5E+3", although 'E' is a
// hex digit too. Space falls among the control bytes, which is why a payload containing one is
// rejected, while 0x7F and above are printable.
TEST(ReplyParser, ByteClasses) {
    const struct {
        uint8_t byte;
        ReplyByteClass cls;
    } cases[] = {
        {'!', kByteStart},      {'0', kByteNumber},    {'9', kByteNumber},
        {'+', kByteNumber},     {'-', kByteNumber},    {'.', kByteNumber},
        {'E', kByteNumber},     {'e', kByteNumber},    {'A', kByteHexLetter},
        {'D', kByteHexLetter},  {'F', kByteHexLetter}, {'f', kByteHexLetter},
        {';', kByteSeparator},  {'$', kByteErrorMark}, {'\r', kByteEnd},
        {'"', kBytePrintable},  {'G', kBytePrintable}, {0x7F, kBytePrintable},
        {0xFF, kBytePrintable}, {' ', kByteControl},   {'\n', kByteControl},
        {0, kByteControl},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyReplyByte(c.byte), c.cls) << static_cast<int>(c.byte);
}

// Codes without a text of their own, negative ones included, share one fallback. 49 and 51 get it
// although 50 between them has its own text. The tabs belong to the strings and must be kept.
TEST(DeviceErrorTexts, CodesAndTheirTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "Успешное завершение."},
        {1, "Команда\tне найдена."},
        {3, "Параметр\tне найден."},
        {9, "Недопустимый идентификатор "},
        {10, "Отсутствует\tместо\tна физическом носителе."},
        {13, "Слишком\tмного открытых файлов"},
        {50, "Ошибка приёма пакета"},
        {14, "Неизвестный\tкод\tошибки!"},
        {49, "Неизвестный\tкод\tошибки!"},
        {51, "Неизвестный\tкод\tошибки!"},
        {-1, "Неизвестный\tкод\tошибки!"},
    };
    for (const auto& c : cases) EXPECT_STREQ(DeviceErrorTextUtf8(c.code), c.text) << c.code;
    // The exposed form is Windows-1251: one byte a letter, 'ё' as 0xB8.
    const char* cp = DeviceErrorText(50);
    // 18 letters and 2 spaces make 20 bytes; in UTF-8 each of these letters would take two.
    EXPECT_EQ(strlen(cp), 20u);
    // The cast is needed because char may be signed, and 0xCE would then compare as a negative
    // number.
    EXPECT_EQ(static_cast<uint8_t>(cp[0]), 0xCE);   // О
    EXPECT_EQ(static_cast<uint8_t>(cp[10]), 0xB8);  // ё
}

}  // namespace
