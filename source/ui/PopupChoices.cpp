/*
 * Builds the entries of the timing, filter and character popups, each ticked from the current
 * EngineSettings. Ids 1 to 3 are the stored choice's index plus one. Run while stopped and
 * Harmonic use ids of their own.
 */
#include "PopupChoices.h"

namespace ui
{
std::vector<PopupChoice> timingChoices(const EngineSettings& s)
{
    // The fourth entry is a toggle that sits behind a separator and is ticked whatever the timing
    // is.
    return {{1, "Straight", s.timing == 0},
            {2, "Dotted", s.timing == 1},
            {3, "Triplet", s.timing == 2},
            {runWhileStoppedItemId, "Run while stopped", s.runWhileStopped, true}};
}

std::vector<PopupChoice> filterChoices(const EngineSettings& s)
{
    // Harmonic is the Peak filter with resonators; the plain filters are ticked only without it.
    return {{1, "Low Pass", s.filterType == 0 && !s.harmonicMode},
            {2, "High Pass", s.filterType == 1 && !s.harmonicMode},
            {3, "Peak", s.filterType == 2 && !s.harmonicMode},
            {harmonicItemId, "Harmonic", s.filterType == 2 && s.harmonicMode}};
}

std::vector<PopupChoice> characterChoices(const EngineSettings& s)
{
    return {{1, "Warm", s.driveCharacter == 0},
            {2, "Grit", s.driveCharacter == 1},
            {3, "Heavy", s.driveCharacter == 2}};
}
} // namespace ui
