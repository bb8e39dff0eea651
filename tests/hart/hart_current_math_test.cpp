#include "link/hart/hart_current_math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;

namespace {

TEST(CurrentDeviation, PercentOfTheOutputSpan) {
    EXPECT_NEAR(CurrentDeviation(12.08f, 12.0f, 4.0f, 20.0f), 0.5f, 1e-4f);
    // A falling output has the same span.
    EXPECT_NEAR(CurrentDeviation(3.92f, 4.0f, 20.0f, 4.0f), -0.5f, 1e-4f);
    EXPECT_TRUE(std::isnan(CurrentDeviation(NAN, 12.0f, 4.0f, 20.0f)));
    // No span, no deviation (rather than an infinity in the record).
    EXPECT_TRUE(std::isnan(CurrentDeviation(12.0f, 12.0f, 0.0f, 0.0f)));
}

TEST(CheckPoints, FourTwelveTwenty) {
    EXPECT_EQ(CheckPointCurrent(0), 4.0f);
    EXPECT_EQ(CheckPointCurrent(1), 12.0f);
    EXPECT_EQ(CheckPointCurrent(2), 20.0f);
    EXPECT_TRUE(std::isnan(CheckPointCurrent(3)));
}

TEST(OutputCoefficients, CorrectionFromMeasuredCurrents) {
    const OutputCoefficients k = CorrectOutputCoefficients(1.0f, 0.0f, 1, 4.1f, 20.2f);
    EXPECT_NEAR(k.k1, 0.99379f, 1e-5f);
    EXPECT_NEAR(k.k2, -0.07453f, 1e-4f);
}

TEST(OutputCoefficients, NominalPairFollowsTheOutputType) {
    // 0-5 mA: nominal 0 and 5; 20-4 mA: nominal 20 and 4 (a falling output).
    const OutputCoefficients rising = CorrectOutputCoefficients(2.0f, 0.5f, 0, 0.1f, 5.2f);
    EXPECT_NEAR(rising.k1, 1.96078f, 1e-5f);
    EXPECT_NEAR(rising.k2, 0.30392f, 1e-4f);
    const OutputCoefficients falling = CorrectOutputCoefficients(2.0f, 0.5f, 3, 20.1f, 4.2f);
    EXPECT_NEAR(falling.k1, -2.01258f, 1e-5f);
    EXPECT_NEAR(falling.k2, 16.95283f, 1e-3f);
    // An unknown type is taken as 4-20 mA.
    const OutputCoefficients unknown = CorrectOutputCoefficients(1.0f, 0.0f, 9, 4.1f, 20.2f);
    EXPECT_NEAR(unknown.k1, 0.99379f, 1e-5f);
}

TEST(OutputCoefficients, KeptWhenTheMeasurementGivesNoSlope) {
    EXPECT_EQ(CorrectOutputCoefficients(1.5f, 0.0f, 1, 10.0f, 10.0f).k1, 1.5f);
    EXPECT_EQ(CorrectOutputCoefficients(0.0f, 0.0f, 1, 4.0f, 20.0f).k1, 0.0f);
}

}  // namespace
