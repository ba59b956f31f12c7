#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

// Mouse events handed straight to a component, in its own coordinates, in the order in which
// JUCE delivers a person's presses to it.
namespace mouse
{
inline const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);

inline juce::MouseEvent event(juce::Component& component, juce::Point<float> position,
                              juce::Point<float> downAt, juce::ModifierKeys mods, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            mods,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            downAt,
            now,
            clicks,
            position != downAt};
}

// A press at `at`, moves through `path` (positions relative to `at`), and the release at the last
// of them. The press is the given click of a run of clicks: from the second on JUCE reports a
// double-click after the release.
inline void press(juce::Component& component, juce::Point<float> at,
                  const std::vector<juce::Point<float>>& path, juce::ModifierKeys mods = left, int clicks = 1)
{
    component.mouseDown(event(component, at, at, mods, clicks));
    auto releasedAt = at;
    for (const auto offset : path)
    {
        releasedAt = at + offset;
        component.mouseDrag(event(component, releasedAt, at, mods, clicks));
    }
    component.mouseUp(event(component, releasedAt, at, mods, clicks));
    if (clicks > 1)
        component.mouseDoubleClick(event(component, releasedAt, at, mods, clicks));
}

// Two presses in quick succession at the same spot.
inline void doubleClick(juce::Component& component, juce::Point<float> at)
{
    press(component, at, {}, left, 1);
    press(component, at, {}, left, 2);
}

// Straight down (or up, for a negative distance) from `at`, in steps of `step` pixels.
inline std::vector<juce::Point<float>> verticalPath(float distance, float step)
{
    std::vector<juce::Point<float>> path;
    const auto direction = distance < 0.0f ? -1.0f : 1.0f;
    for (float travelled = step; travelled < std::abs(distance); travelled += step)
        path.push_back({0.0f, direction * travelled});
    path.push_back({0.0f, distance});
    return path;
}
} // namespace mouse
