#include <gtest/gtest.h>

#include <cmath>

#include "kellength.h"
#include "kelmodelcontents.h"

namespace {
const KelLengthUnits kMetric{false, 16};
const KelLengthUnits kSixteenths{true, 16};

TEST(Length, FormatsMetricWithTwoDecimals) {
    const struct {
        double mm;
        const char* text;
    } cases[] = {{1000, "1000.00"}, {0, "0.00"},     {-12.346, "-12.35"},
                 {0.004, "0.00"},   {22.0, "22.00"}, {1e7, "10000000.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatLength(c.mm, kMetric), c.text) << c.mm;
}

TEST(Length, FormatsImperialAsFeetInchesAndAReducedFraction) {
    const struct {
        double mm;
        double denominator;
        const char* text;
    } cases[] = {
        {1000, 16, "3'3 3/8\""},
        {304.8, 16, "1'"},
        {25.4, 16, "1\""},
        {12.7, 16, "1/2\""},
        {0, 16, "0\""},
        {317.5, 16, "1' 1/2\""},   // a fraction straight after the feet
        {330.2, 16, "1'1\""},      // 13 inches
        {0.8128, 16, "1/16\""},    // 0.032 in: 0.512 sixteenths round up
        {0.7112, 16, "0\""},       // 0.028 in: 0.448 sixteenths round down
        {25.146, 16, "1\""},       // 0.99 in rounds up into the next inch
        {304.7, 16, "1'"},         // 11.996 in rounds up into the next foot
        {1000, 8, "3'3 3/8\""},    // 3/8 is already in eighths
        {1000, 4, "3'3 1/4\""},    // 0.37 in is nearest 1/4
        {1000, 0, "3'3\""},        // no denominator: whole inches
        {6.35, 16, "1/4\""},       // 4/16 reduced by 4
        {-1000, 16, "-3'3 3/8\""}, // negative feet, the rest written positive
        {-30, 16, "-1 3/16\""},    // negative inches, the fraction positive
        {-12.7, 16, "-1/2\""},     // only a fraction: its numerator carries the sign
        {-25.4, 16, "-1\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLength(c.mm, {true, c.denominator}), c.text)
            << c.mm << " mm in 1/" << c.denominator;
}

TEST(Length, UnitsComeFromTheModel) {
    KelModelContents model;
    model.imperial = true;
    model.inchFraction = 32;
    const KelLengthUnits units = KelUnitsOf(model);
    EXPECT_TRUE(units.imperial);
    EXPECT_EQ(FormatLength(0.79375 * 3, units), "3/32\"");
}

TEST(Length, ParsesTheLeadingNumber) {
    const struct {
        const char* text;
        bool imperial;
        double mm;
    } cases[] = {
        {"12.5", false, 12.5},  {"  7mm", false, 7},      {"-3.5", false, -3.5},
        {"abc", false, 0},      {"+4", false, 4},         {".5", false, 0.5},
        {"1e3", false, 1000},   {"nan", false, 0},        {"-10'", true, -3048},
        {"6", true, 152.4},     {"3'3 3/8", true, 990.6}, {"1'6", true, 457.2},
        {"-1'6", true, -457.2}, {"2'", true, 609.6},      {"  -5", true, -127},
        {"x", true, 0},         {"1' 1.5", true, 342.9},  {"0.5", true, 12.7},
    };
    for (const auto& c : cases) {
        const auto mm = ParseLength(c.text, {c.imperial, 16});
        ASSERT_TRUE(mm.has_value()) << c.text;
        EXPECT_NEAR(*mm, c.mm, 1e-9) << c.text;
    }
}

TEST(Length, RefusesEmptyTextAndNumbersOutOfRange) {
    for (const bool imperial : {false, true}) {
        EXPECT_FALSE(ParseLength("", {imperial, 16}));
        EXPECT_FALSE(ParseLength("1e999", {imperial, 16}));
    }
    EXPECT_FALSE(ParseLength("99999999999999999999999'", kSixteenths));
    // What the metric text reads back is what was shown.
    EXPECT_NEAR(*ParseLength(FormatLength(-150, kMetric), kMetric), -150, 1e-12);
}

} // namespace
