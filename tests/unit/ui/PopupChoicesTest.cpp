/*
 * Tests the popup menu entries built from EngineSettings: which entry is ticked for given
 * settings, where separators fall, and that entry ids stay fixed. describe flattens a choice list
 * into one comparable string. with starts from default settings and applies one change, so each
 * case states only the fields it sets.
 */
#include "PopupChoices.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// "Text" for an unticked entry, "[Text]" for the ticked one, "--" for a separator.
std::string describe(const std::vector<ui::PopupChoice>& choices)
{
    std::string text;
    for (const auto& choice : choices)
    {
        if (choice.separatorBefore)
            text += "-- ";
        text += choice.ticked ? "[" + std::string(choice.text) + "] " : std::string(choice.text) + " ";
    }
    return text;
}

EngineSettings with(auto change)
{
    EngineSettings settings;
    change(settings);
    return settings;
}
} // namespace

TEST(PopupChoices, TickWhatTheSettingsSay)
{
    struct Case
    {
        std::vector<ui::PopupChoice> choices;
        std::string expected;
    };
    // Per these cases, Harmonic is ticked with filterType 2 and harmonicMode set. filterType 0
    // with harmonicMode ticks nothing, and filterType 1 ticks High Pass. The timing list puts its
    // separator before Run while stopped.
    const Case cases[] = {
        {ui::timingChoices(with(
             [](auto& s)
             {
                 s.timing = 1;
                 s.runWhileStopped = false;
             })),
         "Straight [Dotted] Triplet -- Run while stopped "},
        {ui::timingChoices(with(
             [](auto& s)
             {
                 s.timing = 0;
                 s.runWhileStopped = true;
             })),
         "[Straight] Dotted Triplet -- [Run while stopped] "},
        {ui::filterChoices(with(
             [](auto& s)
             {
                 s.filterType = 2;
                 s.harmonicMode = true;
             })),
         "Low Pass High Pass Peak [Harmonic] "},
        {ui::filterChoices(with(
             [](auto& s)
             {
                 s.filterType = 2;
                 s.harmonicMode = false;
             })),
         "Low Pass High Pass [Peak] Harmonic "},
        {ui::filterChoices(with(
             [](auto& s)
             {
                 s.filterType = 0;
                 s.harmonicMode = true;
             })),
         "Low Pass High Pass Peak Harmonic "},
        {ui::filterChoices(with(
             [](auto& s)
             {
                 s.filterType = 1;
                 s.harmonicMode = false;
             })),
         "Low Pass [High Pass] Peak Harmonic "},
        {ui::characterChoices(with([](auto& s) { s.driveCharacter = 2; })), "Warm Grit [Heavy] "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.choices), c.expected);
}

TEST(PopupChoices, IdsAreStable)
{
    // Default settings are enough, since ids must not depend on what is ticked. The first three
    // entries of each list are numbered 1 to 3, and the extra entries end the timing and filter
    // lists.
    const auto timing = ui::timingChoices({});
    EXPECT_EQ(timing.back().id, ui::runWhileStoppedItemId);
    EXPECT_EQ(ui::filterChoices({}).back().id, ui::harmonicItemId);
    for (const auto& choices : {timing, ui::filterChoices({}), ui::characterChoices({})})
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(choices[i].id, static_cast<int>(i) + 1);
}
