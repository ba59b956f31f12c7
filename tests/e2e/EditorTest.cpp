#include "EditorWindowChecks.h"
#include "HostedEditor.h"
#include "HostedLumetto.h"
#include "MessagePump.h"
#include "ScriptedPlayHead.h"
#include "Signals.h"
#include "TemporaryHome.h"

#include <array>

// The plug-in's editor opened through JUCE's VST3 hosting in a window on an X display (the
// test main starts one for suites named Editor...). Pictures land in the build tree's
// artefacts/e2e folder.
namespace e2e
{
namespace
{
constexpr int minWidth = 760;
constexpr int maxWidth = 1520;

// The two pictures side by side with every differing pixel of the second marked in red.
juce::Image differencePicture(const juce::Image& before, const juce::Image& after)
{
    juce::Image picture(juce::Image::RGB, before.getWidth() * 2, before.getHeight(), true);
    juce::Graphics g(picture);
    g.drawImageAt(before, 0, 0);
    g.drawImageAt(after, before.getWidth(), 0);
    const juce::Image::BitmapData first(before, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(after, juce::Image::BitmapData::readOnly);
    g.setColour(juce::Colours::red);
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (first.getPixelColour(x, y) != second.getPixelColour(x, y))
                g.fillRect(before.getWidth() + x, y, 1, 1);
    return picture;
}

// The host window is black under the plug-in's view: a column still black there is one the
// plug-in has not painted.
bool hasPaintedColumn(const juce::Image& picture, int x)
{
    for (int y = 0; y < picture.getHeight(); ++y)
        if (picture.getPixelAt(x, y) != juce::Colours::black)
            return true;
    return false;
}

class EditorWindow : public HostedLumetto
{
protected:
    void SetUp() override
    {
        HostedLumetto::SetUp();
        if (!HasFatalFailure())
            openEditor();
    }

    void openEditor()
    {
        auto [opened, error] = host::HostedEditor::open(plugin->instance());
        ASSERT_NE(opened, nullptr) << error;
        editor = std::move(opened);
    }

    void closeEditor() { editor.reset(); }

    juce::Image settledPicture()
    {
        auto picture = editor->captureWhenSettled();
        EXPECT_TRUE(picture.isValid()) << "the editor did not settle";
        return picture;
    }

    // Pumps messages until the window shows something other than `picture`, and returns the
    // picture once it has settled; an invalid image if nothing changed.
    juce::Image pictureChangedFrom(const juce::Image& picture)
    {
        const auto changed = display::pumpUntil(
            [&]
            {
                const auto latest = editor->capture();
                return latest.isValid() && !host::samePixels(latest, picture);
            },
            host::HostedEditor::defaultTimeoutMs);
        return changed ? editor->captureWhenSettled() : juce::Image();
    }

    // The editor may look into the user's folders (presets); it finds a fresh one.
    TemporaryHome home;
    std::unique_ptr<host::HostedEditor> editor;
};

TEST_F(EditorWindow, OpensWithThePluginsViewFillingTheWindow)
{
    const auto picture = settledPicture();
    ASSERT_TRUE(picture.isValid());
    saveArtefact(picture, "opened");

    EXPECT_EQ(editor->viewBounds(), editor->size());
    EXPECT_EQ(picture.getBounds(), editor->size());
    EXPECT_EQ(editor->allowedSize(editor->size().getWidth(), editor->size().getHeight()), editor->size());
    EXPECT_NE(plugin->instance().getActiveEditor(), nullptr);
}

TEST_F(EditorWindow, FollowsTheHostResizingAcrossTheWidthRange)
{
    for (const int width : {minWidth, 1137, maxWidth, 960})
    {
        SCOPED_TRACE(width);
        ASSERT_TRUE(editor->resizeToWidth(width));

        EXPECT_EQ(editor->size().getWidth(), width);
        EXPECT_EQ(editor->viewBounds(), editor->size());
        const auto picture = settledPicture();
        ASSERT_EQ(picture.getBounds(), editor->size());
        EXPECT_TRUE(hasPaintedColumn(picture, picture.getWidth() - 1));
        saveArtefact(picture, "width-" + juce::String(width));
    }
}

TEST_F(EditorWindow, LooksTheSameHoweverOftenItIsPicturedWhileNothingChanges)
{
    // Before each picture the plug-in repaints a few pixels of the window's top edge, in another
    // place each time (host::PaintMarker): repainting a part must leave it as it was.
    for (const int width : {minWidth, 1137, maxWidth})
    {
        SCOPED_TRACE(width);
        ASSERT_TRUE(editor->resizeToWidth(width));
        const auto first = settledPicture();
        for (int picture = 1; picture <= host::PaintMarker::markerPlaces; ++picture)
        {
            const auto next = settledPicture();
            ASSERT_TRUE(host::samePixels(next, first))
                << "picture " << picture << " differs in " << host::differingArea(next, first).toString();
        }
    }
}

TEST_F(EditorWindow, KeepsTheWindowBetween760And1520PixelsWide)
{
    const std::array<std::pair<int, int>, 3> requestedAndExpected{
        {{minWidth - 260, minWidth}, {maxWidth + 480, maxWidth}, {minWidth - 1, minWidth}}};
    for (const auto& [requested, expected] : requestedAndExpected)
    {
        SCOPED_TRACE(requested);
        ASSERT_TRUE(editor->resizeToWidth(requested));
        EXPECT_EQ(editor->size().getWidth(), expected);
        EXPECT_EQ(editor->viewBounds(), editor->size());
    }
}

TEST_F(EditorWindow, TheSavedStateRemembersTheWidthAndTheNextEditorOpensAtIt)
{
    for (const int width : {1137, minWidth, maxWidth, 1001})
    {
        SCOPED_TRACE(width);
        ASSERT_TRUE(editor->resizeToWidth(width));
        EXPECT_EQ(savedEditorWidth(*plugin), width);
    }

    closeEditor();
    openEditor();
    EXPECT_EQ(editor->size().getWidth(), 1001);

    const auto fresh = loadLumetto();
    ASSERT_NE(fresh, nullptr);
    fresh->setHostState(plugin->getHostState());
    const auto [reopened, error] = host::HostedEditor::open(fresh->instance());
    ASSERT_NE(reopened, nullptr) << error;
    EXPECT_EQ(reopened->size().getWidth(), 1001);
}

TEST_F(EditorWindow, ShowsAParameterTheHostMovesAndMovesBackWithIt)
{
    const auto before = settledPicture();
    ASSERT_TRUE(before.isValid());
    // Nothing changes by itself, so any change below is the parameter's.
    EXPECT_TRUE(host::samePixels(settledPicture(), before));

    auto& attack = parameter("attack_ms");
    const auto original = attack.getValue();
    ASSERT_TRUE(plugin->setNormalisedValue("attack_ms", 0.8f));
    const auto moved = pictureChangedFrom(before);
    ASSERT_TRUE(moved.isValid());
    saveArtefact(differencePicture(before, moved), "attack-moved");

    const auto changed = host::differingArea(before, moved);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_NE(changed, before.getBounds()) << "the whole window changed, not the parameter's controls";

    ASSERT_TRUE(plugin->setNormalisedValue("attack_ms", original));
    EXPECT_TRUE(display::pumpUntil([&] { return host::samePixels(editor->capture(), before); },
                                   host::HostedEditor::defaultTimeoutMs));
}

TEST_F(EditorWindow, OpensAndClosesManyTimesWhileTheProcessorRuns)
{
    const auto openedSize = editor->size();
    host::ScriptedPlayHead playHead(host::Transport{}, sampleRate);
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE(round);
        closeEditor();
        EXPECT_EQ(plugin->instance().getActiveEditor(), nullptr);

        // A second holds open steps of the default pulse whatever the play position.
        const auto output = plugin->render(host::signals::noise(2, static_cast<int>(sampleRate)), playHead);
        EXPECT_GT(output.getMagnitude(0, output.getNumSamples()), 0.0f);

        ASSERT_NO_FATAL_FAILURE(openEditor());
        EXPECT_NE(plugin->instance().getActiveEditor(), nullptr);
        EXPECT_EQ(editor->size(), openedSize);
        EXPECT_EQ(editor->viewBounds(), editor->size());
    }
}
} // namespace
} // namespace e2e
