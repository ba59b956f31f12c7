/*
 * Tests how presets are found. Factory presets come from embedded binary resources named after
 * their files, and user presets come from listing one folder. steppedPresetId moves a selection
 * through a single list of ids: the default at 1, factory presets from 100 and user presets from
 * 1000, wrapping at both ends.
 */
#include "PresetLibrary.h"
#include "BinaryData.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::StringArray fileNames(const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add(file.getFileName());
    return names;
}
} // namespace

TEST(FactoryPresets, NamesAreTheEmbeddedPresetFilesInOrderIgnoringCase)
{
    const juce::StringArray expected{
        "Frantic Pulse", "Get To Da Choppa", "Heated Bar Accents", "Heavy Quarters", "Just Distortion",
        "Mini Riser",    "Pan Pulse",        "Utter Annihilation", "Warm Tremolo",   "Wide Movement"};
    // The names carry no file extension and are in case-insensitive order.
    EXPECT_EQ(ui::factoryPresetNames(), expected);
}

TEST(FactoryPresets, DataIsTheResourceAtTheSameIndexAsTheFileName)
{
    for (const auto& name : ui::factoryPresetNames())
    {
        const auto data = ui::factoryPresetData(name);
        ASSERT_TRUE(data.has_value()) << name;
        // The resource name follows from the file name: blanks and full stops become underscores.
        const auto resourceName = (name + ".lumetto").replaceCharacters(" .", "__");
        int size = 0;
        const auto* expected = BinaryData::getNamedResource(resourceName.toRawUTF8(), size);
        ASSERT_NE(expected, nullptr) << resourceName;
        // Same address as the resource: the data is a view onto the embedded bytes, not a copy.
        // Each preset also starts with the four bytes VC2!.
        EXPECT_EQ(static_cast<const void*>(data->data()), static_cast<const void*>(expected)) << name;
        EXPECT_EQ(data->size(), static_cast<std::size_t>(size)) << name;
        EXPECT_EQ(std::memcmp(data->data(), "VC2!", 4), 0) << name;
    }
}

TEST(FactoryPresets, UnknownNamesHaveNoData)
{
    // Lookup is exact, so a different case, the file name with its extension, an empty name or a
    // name outside the list finds nothing.
    for (const auto* name : {"", "frantic pulse", "Frantic Pulse.lumetto", "Figtree-Regular", "Nope"})
        EXPECT_FALSE(ui::factoryPresetData(name).has_value()) << name;
}

TEST(UserPresetList, AMissingFolderListsNothingAndIsNotCreated)
{
    const TemporaryHome home;
    const auto folder = home.folder().getChildFile("Presets/User");
    // Listing only reads, so neither the folder nor its parent is created.
    EXPECT_TRUE(ui::listUserPresetFiles(folder).isEmpty());
    EXPECT_FALSE(folder.exists());
    EXPECT_FALSE(folder.getParentDirectory().exists());
}

TEST(UserPresetList, AnEmptyFolderListsNothing)
{
    const TemporaryHome home;
    const auto folder = home.folder().getChildFile("User");
    ASSERT_TRUE(folder.createDirectory());
    EXPECT_TRUE(ui::listUserPresetFiles(folder).isEmpty());
}

TEST(UserPresetList, PresetFilesInNaturalOrderIgnoringCase)
{
    const TemporaryHome home;
    const auto folder = home.folder().getChildFile("User");
    ASSERT_TRUE(folder.createDirectory());
    // Only files ending in .lumetto directly inside the folder, including links to such files, are
    // listed. Hidden names count, while directories, .bak and .txt files and files in subfolders
    // do not.
    for (const auto* name : {"Take 10.lumetto", "bass.lumetto", "Take 2.lumetto", "Bass 2.lumetto",
                             ".hidden.lumetto", "notes.txt", "almost.lumetto.bak"})
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("x")) << name;
    ASSERT_TRUE(folder.getChildFile("Folder.lumetto").createDirectory());
    ASSERT_TRUE(folder.getChildFile("sub").createDirectory());
    ASSERT_TRUE(folder.getChildFile("sub/Inner.lumetto").replaceWithText("x"));
    const auto elsewhere = home.folder().getChildFile("Elsewhere.lumetto");
    ASSERT_TRUE(elsewhere.replaceWithText("x"));
    ASSERT_TRUE(elsewhere.createSymbolicLink(folder.getChildFile("Linked.lumetto"), false));

    // Natural order ignoring case puts Take 2 before Take 10, and Bass 2 before bass because a
    // blank sorts before the full stop. The link is listed by its own path inside the folder.
    const juce::StringArray expected{".hidden.lumetto", "Bass 2.lumetto", "bass.lumetto",
                                     "Linked.lumetto",  "Take 2.lumetto", "Take 10.lumetto"};
    const auto listed = ui::listUserPresetFiles(folder);
    EXPECT_EQ(fileNames(listed), expected);
    for (const auto& file : listed)
        EXPECT_EQ(file.getParentDirectory(), folder) << file.getFullPathName();
}

TEST(PresetStepping, MovesThroughDefaultFactoryAndUserPresetsAndWraps)
{
    struct Case
    {
        int selected, direction, factory, user, expected;
    };
    // Worked case: with 10 factory and 3 user presets the ids are 1, 100 to 109 and 1000 to 1002.
    // 109 steps up to 1000, 1002 wraps to 1, and 1 steps down to 1002. With no lists at all, 1
    // stays 1.
    const Case cases[] = {
        {1, +1, 10, 0, 100},  {100, +1, 10, 0, 101},  {109, +1, 10, 0, 1},     {1, -1, 10, 0, 109},
        {100, -1, 10, 0, 1},  {109, +1, 10, 3, 1000}, {1000, +1, 10, 3, 1001}, {1002, +1, 10, 3, 1},
        {1, -1, 10, 3, 1002}, {1000, -1, 10, 3, 109}, {1, +1, 0, 2, 1000},     {1001, +1, 0, 2, 1},
        {1, +1, 0, 0, 1},     {1, -1, 0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::steppedPresetId(c.selected, c.direction, c.factory, c.user), c.expected)
            << c.selected << " by " << c.direction << " with " << c.factory << "+" << c.user;
}

TEST(PresetStepping, AnIdNotInTheListCountsAsDefault)
{
    // Nothing selected, the placeholder, the actions, and ids beyond the current lists.
    for (const int unknown : {0, -5, 10, 13, 110, 900, 1003, 99999})
    {
        EXPECT_EQ(ui::steppedPresetId(unknown, +1, 10, 3), 100) << unknown;
        EXPECT_EQ(ui::steppedPresetId(unknown, -1, 10, 3), 1002) << unknown;
    }
}
