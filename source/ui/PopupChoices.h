#pragma once

#include "EngineSettings.h"

#include <vector>

namespace ui
{
// One entry of the timing, filter or character popup, ticked by the settings at the click.
struct PopupChoice
{
    int id;
    const char* text;
    bool ticked;
    bool separatorBefore = false;
};

inline constexpr int runWhileStoppedItemId = 10;
inline constexpr int harmonicItemId = 4;

std::vector<PopupChoice> timingChoices(const EngineSettings& settings);
std::vector<PopupChoice> filterChoices(const EngineSettings& settings);
std::vector<PopupChoice> characterChoices(const EngineSettings& settings);
} // namespace ui
