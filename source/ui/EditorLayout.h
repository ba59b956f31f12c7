#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace ui
{
// The window's controls on the 1200 x 750 design canvas. The window only scales the canvas.
namespace layout
{
constexpr int minEditorWidth = 760;
constexpr int maxEditorWidth = 1520;
constexpr double aspectRatio = 1.6;

// x of the four pulse-shape knobs (Attack, Release, Length, Depth): evenly spaced on the
// backplate's own 1586-pixel grid, scaled to the canvas.
int pulseKnobX(int index);

inline const juce::Rectangle<int> envelope{36, 88, 1129, 234};
inline const juce::Rectangle<int> rateKnob{45, 339, 204, 234};
inline const std::array<juce::Rectangle<int>, 4> pulseKnobs{{
    {pulseKnobX(0), 389, 124, 185},
    {pulseKnobX(1), 389, 124, 185},
    {pulseKnobX(2), 389, 124, 185},
    {pulseKnobX(3), 389, 124, 185},
}};
inline const juce::Rectangle<int> buildKnob{826, 336, 117, 169};
inline const juce::Rectangle<int> driveKnob{1035, 336, 117, 169};
inline const juce::Rectangle<int> outputKnob{1020, 620, 111, 129};
inline const juce::Rectangle<int> syncButton{73, 576, 70, 24};
inline const juce::Rectangle<int> hzButton{146, 576, 70, 24};
inline const juce::Rectangle<int> timingButton{48, 660, 144, 37};
inline const juce::Rectangle<int> snapButton{224, 665, 50, 24};
inline const juce::Rectangle<int> pulseButton{340, 660, 85, 37};
inline const juce::Rectangle<int> panButton{425, 660, 85, 37};
inline const juce::Rectangle<int> stereoPhaseSlider{544, 666, 287, 22};
inline const juce::Rectangle<int> filterSelector{820, 537, 157, 37};
inline const juce::Rectangle<int> characterSelector{1015, 537, 145, 37};
inline const juce::Rectangle<int> linkButton{965, 404, 48, 30};
inline const juce::Rectangle<int> buildPowerButton{967, 438, 44, 24};
inline const juce::Rectangle<int> presetMenu{419, 28, 245, 43};
inline const juce::Rectangle<int> previousPresetButton{664, 28, 34, 43};
inline const juce::Rectangle<int> nextPresetButton{698, 28, 34, 43};
inline const juce::Rectangle<int> randomizeButton{748, 33, 39, 34};
inline const juce::Rectangle<int> bypassButton{1060, 36, 101, 30};
inline const juce::Rectangle<int> manualLinkButton{908, 32, 128, 33};
inline const juce::Rectangle<int> versionLabel{28, 721, 100, 17};
inline const juce::Rectangle<int> statusLabel{275, 718, 620, 24};

// The preset well spans the menu, Previous and Next.
inline const juce::Rectangle<float> presetWell{419.0f, 28.0f, 313.0f, 43.0f};
inline const juce::Rectangle<float> logo{48.0f, 38.0f, 313.0f, 33.0f};
} // namespace layout

// The window's size for a stored width: clamped to the allowed widths, height at the fixed
// aspect ratio (rounded to nearest, ties to even).
juce::Rectangle<int> initialEditorBounds(int storedWidth);

// Where the design canvas lies in the window: drawn `width` pixels wide (its height follows at
// the aspect ratio), its top-left corner at `offset`.
struct CanvasPlacement
{
    int width;
    juce::Point<int> offset;

    float scale() const;
    juce::AffineTransform transform() const;
    // The canvas's area in the window, as drawn.
    juce::Rectangle<int> area() const;
    // The width to remember for the next window: the drawn width, within the allowed widths.
    int storedWidth() const;
};

// The canvas in a window of any size. A window at the aspect ratio (its height rounded as
// initialEditorBounds rounds it), which is every size a host that asks first gives, is filled
// exactly. Any other size, which some hosts force on the window, shows the whole canvas as large
// as fits, never larger than the widest window shows it, centred.
CanvasPlacement placeCanvas(int windowWidth, int windowHeight);
} // namespace ui
