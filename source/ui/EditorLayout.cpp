#include "EditorLayout.h"

#include <cmath>

namespace ui
{
int layout::pulseKnobX(int index)
{
    const float backplateX = static_cast<float>(index) * 172.3f + 371.0f;
    return static_cast<int>(std::nearbyint(backplateX * 1200.0f / 1586.0f)) - 4;
}

juce::Rectangle<int> initialEditorBounds(int storedWidth)
{
    const int width = juce::jlimit(layout::minEditorWidth, layout::maxEditorWidth, storedWidth);
    const double height = std::nearbyint(static_cast<double>(width) * 750.0 / 1200.0);
    return {0, 0, width, static_cast<int>(height)};
}
} // namespace ui
