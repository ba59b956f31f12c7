/*
 * Checks the text conversions behind the knobs: formatting values for display, reading typed text
 * into a number limited to a range, mapping sync-rate names to indices, and scaling the drive knob
 * by the build setting while drive link is on. Each test runs a table of cases through the ui
 * functions and prints the input on failure, so a failing row is easy to find.
 */
#include "KnobText.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{
// Shortens the empty entries in the optional columns of the tables below.
constexpr std::nullopt_t nullopt = std::nullopt;

// Changes only the build percentage and drive link from the defaults; the link defaults to on.
EngineSettings linkedAt(double buildPct, bool linked = true)
{
    EngineSettings settings;
    settings.buildPct = buildPct;
    settings.driveLink = linked;
    return settings;
}
} // namespace

TEST(KnobText, ValuesShowOneDecimalWithoutTrailingZerosExceptNonZeroDecibels)
{
    struct Case
    {
        double value;
        bool isDecibel;
        const char* expected;
    };
    // Decibel values keep one decimal unless they round to zero, so 6.0 shows "6.0" but 0.00005
    // shows "0". Other values drop a trailing ".0" after rounding, so 40.04 gives "40" and 249.96
    // gives "250".
    const Case cases[] = {
        {0.0, true, "0"},     {-3.5, true, "-3.5"},   {6.0, true, "6.0"},    {-24.0, true, "-24.0"},
        {0.00005, true, "0"}, {5.0, false, "5"},      {100.0, false, "100"}, {12.5, false, "12.5"},
        {0.0, false, "0"},    {0.5, false, "0.5"},    {40.04, false, "40"},  {249.96, false, "250"},
        {10.0, false, "10"},  {65.26, false, "65.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::valueToText(c.value, c.isDecibel), c.expected) << c.value;
}

TEST(KnobText, DriveLinkFactorIsBuildSquaredWhileLinked)
{
    // While linked the factor is (build / 100) squared, so 75 gives 0.75 × 0.75 = 0.5625.
    // Unlinked, it is 1 at any build.
    EXPECT_DOUBLE_EQ(ui::driveLinkFactor(linkedAt(75.0)), 0.5625);
    EXPECT_DOUBLE_EQ(ui::driveLinkFactor(linkedAt(50.0)), 0.25);
    EXPECT_DOUBLE_EQ(ui::driveLinkFactor(linkedAt(0.0)), 0.0);
    EXPECT_DOUBLE_EQ(ui::driveLinkFactor(linkedAt(100.0)), 1.0);
    EXPECT_DOUBLE_EQ(ui::driveLinkFactor(linkedAt(75.0, false)), 1.0);
}

TEST(KnobText, DriveShowsAndTakesTheDriveThatActsAtTheBuildSetting)
{
    struct Case
    {
        double buildPct;
        bool linked;
        double knobValue;
        const char* shown;
    };
    // The shown drive is the knob value times the factor: 35 × 0.5625 = 19.6875 shows "19.7", and
    // 80 × 0.25 shows "20".
    const Case shown[] = {
        {75.0, true, 35.0, "19.7"},
        {75.0, false, 35.0, "35"},
        {0.0, true, 35.0, "0"},
        {50.0, true, 80.0, "20"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(ui::driveValueToText(c.knobValue, linkedAt(c.buildPct, c.linked)), c.shown) << c.buildPct;

    struct Typed
    {
        double buildPct;
        bool linked;
        const char* text;
        std::optional<double> expected;
    };
    // Typed text is divided by the factor and then limited to 0 .. 100, so at build 50 "20" gives
    // 80 and "50" gives 200, limited to 100. At build 0 the factor is 0, so the text is taken as
    // it stands. NaN, empty and unreadable text give nothing, while infinities land on an end of
    // the range.
    const Typed typed[] = {
        {50.0, true, "20", 80.0},       {50.0, true, "50", 100.0},     {0.0, true, "20", 20.0},
        {75.0, false, "35", 35.0},      {75.0, false, "250", 100.0},   {75.0, false, "-5", 0.0},
        {50.0, true, "hello", nullopt}, {100.0, true, "12.5 %", 12.5}, {50.0, true, "nan", nullopt},
        {50.0, true, "-nan", nullopt},  {50.0, true, "inf", 100.0},    {50.0, true, "-inf", 0.0},
        {50.0, true, "1e999", 100.0},   {50.0, true, "", nullopt},     {0.0, true, "nan", nullopt},
        {0.0, true, "inf", 100.0},      {75.0, false, "-1e999", 0.0},  {50.0, true, " 5 %", 20.0},
    };
    for (const auto& c : typed)
        EXPECT_EQ(ui::driveTextToValue(c.text, linkedAt(c.buildPct, c.linked)), c.expected)
            << '"' << c.text << "\" at Build " << c.buildPct;
}

TEST(KnobText, TypedTextGivesAFiniteValueInTheRangeOrNone)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Text must start with a number, after optional spaces or a "+". A trailing unit is ignored,
    // but a leading unit, a lone sign or point, or any NaN spelling gives nothing. typedNumber
    // keeps infinities, and typedValue limits them. "1e-999" underflows to 0, which the attack and
    // rate ranges raise to their minimum.
    struct Case
    {
        const char* text;
        std::optional<double> number; // as read
        std::optional<double> attack; // limited to 0.5 .. 250
        std::optional<double> output; // limited to -24 .. 6
        std::optional<double> rateHz; // limited to 0.01 .. 40
    };
    const Case cases[] = {
        {"nan", nullopt, nullopt, nullopt, nullopt},
        {"NaN", nullopt, nullopt, nullopt, nullopt},
        {"-nan", nullopt, nullopt, nullopt, nullopt},
        {"nan %", nullopt, nullopt, nullopt, nullopt},
        {"abc", nullopt, nullopt, nullopt, nullopt},
        {"", nullopt, nullopt, nullopt, nullopt},
        {"   ", nullopt, nullopt, nullopt, nullopt},
        {"-", nullopt, nullopt, nullopt, nullopt},
        {".", nullopt, nullopt, nullopt, nullopt},
        {"ms 12", nullopt, nullopt, nullopt, nullopt},
        {"inf", inf, 250.0, 6.0, 40.0},
        {"-inf", -inf, 0.5, -24.0, 0.01},
        {"Infinity", inf, 250.0, 6.0, 40.0},
        {"1e999", inf, 250.0, 6.0, 40.0},
        {"-1e999", -inf, 0.5, -24.0, 0.01},
        {"1e-999", 0.0, 0.5, 0.0, 0.01},
        {"50 %", 50.0, 50.0, 6.0, 40.0},
        {"12 ms", 12.0, 12.0, 6.0, 12.0},
        {" 3.5", 3.5, 3.5, 3.5, 3.5},
        {"+2", 2.0, 2.0, 2.0, 2.0},
        {"-3.5 dB", -3.5, 0.5, -3.5, 0.01},
        {"0", 0.0, 0.5, 0.0, 0.01},
        {".25", 0.25, 0.5, 0.25, 0.25},
        {"120", 120.0, 120.0, 6.0, 40.0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ui::typedNumber(c.text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(ui::typedValue(c.text, {0.5, 250.0}), c.attack) << '"' << c.text << '"';
        EXPECT_EQ(ui::typedValue(c.text, {-24.0, 6.0}), c.output) << '"' << c.text << '"';
        EXPECT_EQ(ui::typedValue(c.text, {0.01, 40.0}), c.rateHz) << '"' << c.text << '"';
    }
}

TEST(KnobText, SyncRatesByNameAndIndex)
{
    // Text that names no rate gives nothing, so the rate stays as it was.
    const std::pair<const char*, std::optional<double>> names[] = {
        {"4 bars", 0.0},  {"1/16", 6.0},    {"  2 BARS  ", 1.0}, {"1 Bar", 2.0},      {"1/32", 7.0},
        {"1/2 ", 3.0},    {"1/8", 5.0},     {"3/8", nullopt},    {"", nullopt},       {"4bars", nullopt},
        {"abc", nullopt}, {"nan", nullopt}, {"1/7", nullopt},    {"1/16th", nullopt},
    };
    // Names are trimmed and matched without regard to case, but must otherwise be exact, so
    // "4bars", "1/16th" and unlisted fractions give nothing.
    for (const auto& [text, index] : names)
        EXPECT_EQ(ui::rateIndexForName(text), index) << '"' << text << '"';

    // An index is rounded and held to 0 .. 7 before naming: 4.6 becomes 5, "1/8", while 7.6 and 99
    // both give "1/32". Names come back in lower case, as "1 bar".
    const std::pair<double, const char*> indices[] = {
        {7.6, "1/32"}, {-0.4, "4 bars"}, {5.0, "1/8"}, {4.6, "1/8"}, {2.2, "1 bar"}, {99.0, "1/32"},
    };
    for (const auto& [value, name] : indices)
        EXPECT_EQ(ui::rateNameForIndex(value), name) << value;
}

TEST(KnobText, HzShowsTwoDecimals)
{
    // Two decimals are kept even when they are zero.
    EXPECT_EQ(ui::hzValueToText(2.0), "2.00");
    EXPECT_EQ(ui::hzValueToText(0.01), "0.01");
    EXPECT_EQ(ui::hzValueToText(13.456), "13.46");
}
