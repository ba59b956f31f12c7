#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <span>

namespace ui
{
// Menu ids of the preset menu.
inline constexpr int defaultPresetId = 1;
inline constexpr int savePresetItemId = 10;
inline constexpr int importPresetItemId = 11;
inline constexpr int openUserFolderItemId = 12;
inline constexpr int deleteUserPresetItemId = 13;
inline constexpr int factoryPresetIdBase = 100;
inline constexpr int emptyUserListId = 900;
inline constexpr int userPresetIdBase = 1000;

// The names of the factory presets embedded in the module, sorted ignoring case.
juce::StringArray factoryPresetNames();

// The embedded bytes of the factory preset with this name, or nothing.
std::optional<std::span<const std::byte>> factoryPresetData(const juce::String& name);

// The preset files directly in `folder` (hidden ones too, no subfolders), in natural order of
// their file names ignoring case. An absent folder gives an empty list and is not created.
juce::Array<juce::File> listUserPresetFiles(const juce::File& folder);

// The menu id that Previous (-1) or Next (+1) moves to from `selectedId`, through Default, the
// factory presets and the user presets in menu order, wrapping at both ends. An id that is not
// in that list counts as Default.
int steppedPresetId(int selectedId, int direction, int numFactoryPresets, int numUserPresets);
} // namespace ui
