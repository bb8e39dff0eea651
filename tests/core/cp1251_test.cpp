/*
 * Checks the CP1251 conversion against iconv, byte by byte, and then its edges. The first test
 * takes its expected text from iconv and feeds that same text back, so each direction is judged on
 * its own. The other tests cover a full buffer, input that has no CP1251 form, and the pointer
 * returned for fixed text.
 */
#include "link/core/cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

using namespace orvel;

namespace {

// glibc's converter is the independent reference for every byte.
std::string IconvToUtf8(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    char in[2] = {static_cast<char>(byte), 0};
    char out[8] = {};
    char* pin = in;
    char* pout = out;
    // One byte of the zero-filled buffer is held back, so the result is still terminated when read
    // as a C string.
    size_t inLeft = 1, outLeft = sizeof out - 1;
    const size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    return r == static_cast<size_t>(-1) ? std::string() : std::string(out);
}

TEST(Cp1251, EveryByteMatchesTheSystemConverterBothWays) {
    for (int b = 1; b < 256; ++b) {
        const std::string reference = IconvToUtf8(static_cast<unsigned char>(b));
        if (reference.empty()) continue;  // the one unassigned byte
        char utf8[8];
        const char cp[2] = {static_cast<char>(b), 0};
        Cp1251ToUtf8(cp, utf8, sizeof utf8);
        EXPECT_EQ(std::string(utf8), reference) << "byte " << b;
        char back[4];
        ASSERT_EQ(Utf8ToCp1251(reference.c_str(), back, sizeof back), 1u);
        EXPECT_EQ(static_cast<unsigned char>(back[0]), b) << "byte " << b;
    }
}

TEST(Cp1251, TruncatesAndReplacesWhatDoesNotFit) {
    char out[5];
    // Five bytes hold four characters and the terminator; the return value leaves the terminator
    // out.
    EXPECT_EQ(Utf8ToCp1251("Канал 1", out, sizeof out), 4u);
    EXPECT_EQ(std::string(out), std::string("\xCA\xE0\xED\xE0"));
    // The two bytes begin a three-byte sequence, and together they give a single '?', hence length
    // 2.
    EXPECT_EQ(Utf8ToCp1251("a\xE2\x82", out, sizeof out), 2u);  // broken sequence
    EXPECT_EQ(out[1], '?');
    EXPECT_EQ(Utf8ToCp1251("日", out, sizeof out), 1u);
    EXPECT_EQ(out[0], '?');
    EXPECT_EQ(Utf8ToCp1251("x", out, 0), 0u);
}

TEST(Cp1251, FixedTextIsConvertedOnceAndStaysPut) {
    static const char kText[] = "Ок";
    const char* first = Cp1251(kText);
    EXPECT_EQ(Cp1251(kText), first);
    EXPECT_EQ(std::strlen(first), 2u);
}

}  // namespace
