// The 20-byte texts of the record: never written past their field.
#include "link/calibrator/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

struct FormatCase {
    float value;
    int decimals;
    const char* text;
};

TEST(ValueText, FormattedValues) {
    const FormatCase cases[] = {
        {250.0f, 3, "250.000"},     {-0.5f, 1, "-0.5"},
        {12.345f, 0, "12"},         {1.5f, -2, "2"},        // decimals below 0 taken as 0
        {-1e31f, 2, "\t"},                                  // the calibrator's blank
        {NAN, 2, "- - - -"},        {1e20f, 3, "- - - -"},  // 24 characters: too long to show
        {1e16f, 3, "- - - -"},  // a cut number would read as another value
        {1048576.0f, 0, "1048576"},
    };
    for (const FormatCase& c : cases) {
        char field[20];
        std::memset(field, 'x', sizeof field);
        orvel::FormatValueText(field, c.value, c.decimals);
        EXPECT_STREQ(field, c.text) << c.value << " with " << c.decimals;
    }
}

TEST(ValueText, TextsAreCutToNineteenCharacters) {
    char field[20];
    orvel::SetFieldText(field, "0123456789ABCDEFGHIJKLMNOP");
    EXPECT_EQ(std::string(field), "0123456789ABCDEFGHI");
    orvel::SetFieldText(field, nullptr);
    EXPECT_STREQ(field, "");
    // Nothing beyond the field is touched.
    char guarded[24];
    std::memset(guarded, '#', sizeof guarded);
    orvel::SetFieldText(guarded, 20, "a text much longer than twenty characters");
    EXPECT_EQ(guarded[19], '\0');
    EXPECT_EQ(guarded[20], '#');
}

}  // namespace
