// The record's texts through the host's conversion: every byte comes back
// as it went in, a field is never read past its end, and a text is cut to
// its field with the rest of the field cleared.
#include "host/record_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(RecordText, EveryByteSurvivesTheWayToTextAndBack) {
    for (int b = 1; b < 256; ++b) {
        const char field[2] = {static_cast<char>(b), 0};
        const std::string text = host::RecordTextToUtf8(field, sizeof field);
        char back[2] = {'x', 'x'};
        ASSERT_EQ(host::Utf8ToRecordText(text.c_str(), back, sizeof back), 1u) << "byte " << b;
        EXPECT_EQ(static_cast<unsigned char>(back[0]), b) << "byte " << b;
    }
}

TEST(RecordText, AFullFieldIsReadToItsEndAndNoFurther) {
    // "Метран" filling six bytes, followed by bytes that are not the field's.
    const char memory[] = "\xCC\xE5\xF2\xF0\xE0\xED-150";
    EXPECT_EQ(host::RecordTextToUtf8(memory, 6), "Метран");
    EXPECT_EQ(host::RecordTextToUtf8(memory, sizeof memory), "Метран-150");
    EXPECT_EQ(host::RecordTextToUtf8(nullptr, 8), "");
    EXPECT_EQ(host::LibraryTextToUtf8("\xEA\xCF\xE0"), "кПа");
    EXPECT_EQ(host::LibraryTextToUtf8(nullptr), "");
}

TEST(RecordText, WritingCutsToTheFieldAndClearsTheRest) {
    char field[8];
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(host::Utf8ToRecordText("Поверка №1", field, sizeof field), 7u);
    EXPECT_EQ(host::RecordTextToUtf8(field, sizeof field), "Поверка");
    EXPECT_EQ(host::Utf8ToRecordText("日 и", field, sizeof field), 3u);
    EXPECT_EQ(std::string(field), "? \xE8");
    for (size_t i = 3; i < sizeof field; ++i) EXPECT_EQ(field[i], 0) << i;
    EXPECT_EQ(host::Utf8ToRecordText("x", field, 0), 0u);
}

}  // namespace
