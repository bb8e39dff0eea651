#include <gtest/gtest.h>

#include <cstddef>

#include "link/core/hart_block.h"

using namespace orvel;

// The workstation reads the blocks in place: the byte offsets are part of
// the interface up to the first text pointer, and the marks frame the block.
static_assert(offsetof(THartDev, present) == 4);
static_assert(offsetof(THartDev, longAddress) == 8);
static_assert(offsetof(THartDev, modelName) == 16);
static_assert(offsetof(THartDev, makerName) == 116);
static_assert(offsetof(THartDev, lastDelimiter) == 228);
static_assert(offsetof(THartDev, lastLongAddress) == 230);
static_assert(offsetof(THartDev, lastCommand) == 238);
static_assert(offsetof(THartDev, replyData) == 241);
static_assert(offsetof(THartDev, replyDataCount) == 321);
static_assert(offsetof(THartDev, responseText) == 323);
static_assert(offsetof(THartDev, magic) == sizeof(THartDev) - 4);
static_assert(offsetof(THartVariable, unitText) == 9);

TEST(HartBlockLayout, FieldsAfterTheTextPointersKeepTheirDistances) {
    const size_t pointerGrowth = sizeof(void*) - 4;
    EXPECT_EQ(offsetof(THartDev, deviceTypeCode), 327 + pointerGrowth);
    EXPECT_EQ(offsetof(THartDev, variables), 354 + pointerGrowth);
    EXPECT_EQ(sizeof(THartVariable), 50 + pointerGrowth);
    EXPECT_EQ(offsetof(THartDev, loopCurrent), 554 + 5 * pointerGrowth);
    EXPECT_EQ(offsetof(THartDev, outputType), 648 + 5 * pointerGrowth);
    EXPECT_EQ(sizeof(THartDev), 711 + 5 * pointerGrowth);
}
