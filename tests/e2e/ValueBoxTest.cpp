// The knobs' value boxes, typed into and looked at as a person does, through the built bundle.
#include "EditorFlows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace e2e
{
namespace
{
// Every parameter's value as the state document in this component state holds it: the text of
// each PARAM entry ("nan" for a value that is not a number), by identifier.
std::map<juce::String, juce::String> valueTexts(const juce::MemoryBlock& componentState)
{
    std::map<juce::String, juce::String> texts;
    const auto document = host::stripJuceTrailer(componentState);
    if (!document)
        return texts;
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(document->getData(), static_cast<int>(document->getSize()));
    if (xml == nullptr)
        return texts;
    for (const auto* entry : xml->getChildIterator())
        texts[entry->getStringAttribute("id")] = entry->getStringAttribute("value");
    return texts;
}

// A parameter's value as the plug-in itself would save it now.
juce::String savedValueText(host::HostedPlugin& plugin, const juce::String& identifier)
{
    return valueTexts(plugin.getComponentState())[identifier];
}

std::optional<double> savedValue(host::HostedPlugin& plugin, const juce::String& identifier)
{
    const auto text = savedValueText(plugin, identifier);
    char* end = nullptr;
    const auto value = std::strtod(text.toRawUTF8(), &end);
    if (text.isEmpty() || *end != 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

class EditorValueBoxes : public EditorFlows
{
protected:
    // The box and a few pixels beside and below it, as the screen shows it now. Not above: the
    // dial's focus ring comes close there.
    juce::Image pictureOf(const valueBoxes::Area& valueBox) const
    {
        const auto picture = editor->capture();
        const auto scale = static_cast<float>(picture.getWidth()) / host::InputDriver::designWidth;
        const auto around = valueBox.expanded(3.0f, 0.0f).withTrimmedTop(2.0f).withTrimmedBottom(-3.0f);
        return picture.getClippedImage((around * scale).toNearestInt());
    }

    // Clicks the box, which opens it for typing with its text selected, types over it and
    // presses Return, as a person does.
    void typeInto(const valueBoxes::Area& valueBox, const juce::String& text)
    {
        ASSERT_NO_FATAL_FAILURE(openValueBox(valueBox));
        ASSERT_TRUE(input->type(text)) << text;
        ASSERT_TRUE(input->press(Key::returnKey));
    }
};

struct Knob
{
    const char* name;
    const char* id;
    valueBoxes::Area valueBox;
    double lowest;
    double highest;
    const char* goodText;
    double goodValue;
};

// Drive is linked to Build at its default 75 %, so its box takes the drive that acts there:
// typing 9 sets the knob to 9 / 0.5625 = 16.
const Knob knobs[] = {
    {"Attack", "attack_ms", valueBoxes::attack, 0.5, 250.0, "12.5", 12.5},
    {"Release", "release_ms", valueBoxes::release, 0.5, 500.0, "80 ms", 80.0},
    {"Length", "length_pct", valueBoxes::length, 5.0, 100.0, "40", 40.0},
    {"Depth", "depth_pct", valueBoxes::depth, 0.0, 100.0, "50 %", 50.0},
    {"Output", "output_db", valueBoxes::output, -24.0, 6.0, "-7.5", -7.5},
    {"Drive", "drive_pct", valueBoxes::drive, 0.0, 100.0, "9", 16.0},
    {"Rate", "rate_hz", valueBoxes::rate, 0.01, 40.0, "3.25", 3.25},
};

TEST_F(EditorValueBoxes, TextThatIsNoFiniteNumberLeavesTheValueAndTheSavedStateLoadsWhole)
{
    ASSERT_NO_FATAL_FAILURE(setFromHost("rate_mode", "Hz"));

    // Each text goes into every box in turn, so every box is typed into right after another one.
    const auto typeIntoEach = [this](const juce::String& text, const std::function<void(const Knob&)>& check)
    {
        for (const auto& knob : knobs)
        {
            SCOPED_TRACE(juce::String(knob.name) + " \"" + text + "\"");
            ASSERT_NO_FATAL_FAILURE(typeInto(knob.valueBox, text));
            check(knob);
        }
    };
    const auto settlesAt = [this](const Knob& knob, double expected)
    {
        const auto settled = waitFor(
            [&]
            {
                const auto value = savedValue(*plugin, knob.id);
                return value && std::abs(*value - expected) < 1e-3 * std::max(1.0, std::abs(expected));
            });
        EXPECT_TRUE(settled) << "the value is " << savedValueText(*plugin, knob.id) << ", not " << expected;
    };
    const auto goodTextsTaken = [&]
    {
        for (const auto& knob : knobs)
        {
            SCOPED_TRACE(knob.name);
            ASSERT_NO_FATAL_FAILURE(typeInto(knob.valueBox, knob.goodText));
            settlesAt(knob, knob.goodValue);
        }
    };

    ASSERT_NO_FATAL_FAILURE(goodTextsTaken());
    for (const auto* text : {"nan", "abc", "-nan"})
        for (const auto& knob : knobs)
        {
            SCOPED_TRACE(juce::String(knob.name) + " \"" + text + "\"");
            const auto before = savedValueText(*plugin, knob.id);
            const auto shownBefore = pictureOf(knob.valueBox);
            ASSERT_NO_FATAL_FAILURE(typeInto(knob.valueBox, text));
            // The keys are taken in before the driver returns, and the box sets its value as it
            // closes.
            EXPECT_EQ(savedValueText(*plugin, knob.id), before);
            // It shows the value again, and nothing of the typing is left around it.
            EXPECT_TRUE(waitFor([&] { return host::samePixels(pictureOf(knob.valueBox), shownBefore); }))
                << "the box does not look as before";
        }

    // Each one moves the value to the other end of its range.
    ASSERT_NO_FATAL_FAILURE(typeIntoEach("1e999", [&](const Knob& knob) { settlesAt(knob, knob.highest); }));
    ASSERT_NO_FATAL_FAILURE(typeIntoEach("-inf", [&](const Knob& knob) { settlesAt(knob, knob.lowest); }));
    ASSERT_NO_FATAL_FAILURE(typeIntoEach("inf", [&](const Knob& knob) { settlesAt(knob, knob.highest); }));

    // As the work was lost before: the last text typed is not a number, then the host saves, and
    // the project is opened again in a new instance.
    ASSERT_NO_FATAL_FAILURE(goodTextsTaken());
    ASSERT_NO_FATAL_FAILURE(typeInto(valueBoxes::attack, "nan"));
    saveArtefact("value-box-after-nan");
    const auto saved = valueTexts(plugin->getComponentState());
    ASSERT_EQ(saved.size(), static_cast<size_t>(plugin->instance().getParameters().size()));
    const auto fresh = loadLumetto();
    ASSERT_NE(fresh, nullptr);
    fresh->setHostState(plugin->getHostState());
    EXPECT_EQ(valueTexts(fresh->getComponentState()), saved);
    for (const auto& knob : knobs)
        EXPECT_NEAR(savedValue(*fresh, knob.id).value_or(-1000.0), knob.goodValue, 1e-5) << knob.name;
}

TEST_F(EditorValueBoxes, TextThatNamesNoRateLeavesTheSyncRateAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(setFromHost("rate_dial", "1/16"));
    ASSERT_TRUE(editor->captureWhenSettled().isValid());
    const auto shownBefore = pictureOf(valueBoxes::rate);
    for (const auto* text : {"abc", "nan", "1/7"})
    {
        SCOPED_TRACE(text);
        ASSERT_NO_FATAL_FAILURE(typeInto(valueBoxes::rate, text));
        EXPECT_EQ(choiceOf("rate_dial"), 6);
        EXPECT_EQ(savedValueText(*plugin, "rate_dial"), "6.0");
        EXPECT_TRUE(waitFor([&] { return host::samePixels(pictureOf(valueBoxes::rate), shownBefore); }))
            << "the box does not show 1/16 as before";
    }
    saveArtefact("rate-value-box-after-abc");

    // A rate's name still selects it.
    ASSERT_NO_FATAL_FAILURE(typeInto(valueBoxes::rate, "1/32"));
    EXPECT_TRUE(waitFor([this] { return choiceOf("rate_dial") == 7; })) << describe(*plugin);
}

TEST_F(EditorValueBoxes, AutomationThatIsNoNumberLeavesTheOpenEditorAndTheValuesAsTheyWere)
{
    const valueBoxes::Area bypassButton{1060, 36, 101, 30};
    ASSERT_NO_FATAL_FAILURE(setFromHost("depth_pct", "50"));
    ASSERT_NO_FATAL_FAILURE(setFromHost("bypass", "1"));
    ASSERT_TRUE(editor->captureWhenSettled().isValid());
    const auto before = valueTexts(plugin->getComponentState());
    const auto depthShown = pictureOf(valueBoxes::depth);
    const auto bypassShown = pictureOf(bypassButton);
    saveArtefact("automation-before-nan");

    // Through the host's controller, then through the audio thread's queue of changes.
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    for (const auto* id : {"depth_pct", "bypass"})
        ASSERT_TRUE(plugin->setNormalisedValue(id, notANumber)) << id;
    juce::AudioBuffer<float> silence(2, blockSize);
    silence.clear();
    host::ScriptedPlayHead playHead({}, sampleRate);
    plugin->render(silence, playHead);

    ASSERT_TRUE(editor->captureWhenSettled().isValid());
    saveArtefact("automation-after-nan");
    EXPECT_TRUE(host::samePixels(pictureOf(valueBoxes::depth), depthShown)) << "Depth's value box changed";
    EXPECT_TRUE(host::samePixels(pictureOf(bypassButton), bypassShown)) << "the Bypass button changed";
    EXPECT_EQ(valueTexts(plugin->getComponentState()), before);

    // The button still knows it is on: a click turns bypass off.
    ASSERT_TRUE(input->click(bypassButton.getCentre()));
    EXPECT_TRUE(waitFor([this] { return savedValue(*plugin, "bypass") == 0.0; }))
        << "bypass is " << savedValueText(*plugin, "bypass");
}

// The colour of a value box's text: the brightest of its pixels, where the glyphs are solid.
juce::Colour valueTextColour(const juce::Image& picture, const valueBoxes::Area& valueBox)
{
    const auto scale = static_cast<float>(picture.getWidth()) / host::InputDriver::designWidth;
    const auto area = (valueBox * scale).toNearestInt().getIntersection(picture.getBounds());
    std::vector<juce::Colour> pixels;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            pixels.push_back(picture.getPixelAt(x, y));
    constexpr size_t solid = 6;
    if (pixels.size() < solid)
        return {};
    std::partial_sort(pixels.begin(), pixels.begin() + solid, pixels.end(),
                      [](juce::Colour a, juce::Colour b)
                      { return a.getPerceivedBrightness() > b.getPerceivedBrightness(); });
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    for (size_t i = 0; i < solid; ++i)
    {
        red += pixels[i].getFloatRed();
        green += pixels[i].getFloatGreen();
        blue += pixels[i].getFloatBlue();
    }
    const auto n = static_cast<float>(solid);
    return juce::Colour::fromFloatRGBA(red / n, green / n, blue / n, 1.0f);
}

bool nearlySame(juce::Colour a, juce::Colour b)
{
    constexpr int tolerance = 16;
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

class EditorValueBoxColours : public EditorFlows
{
protected:
    // Waits until Depth's value text has the colour of Attack's, Release's and Length's; a
    // description of the last picture when it does not.
    std::optional<juce::String> depthMatchesTheOthers()
    {
        juce::String seen;
        const auto same = waitFor(
            [&]
            {
                const auto picture = editor->capture();
                const auto depth = valueTextColour(picture, valueBoxes::depth);
                seen = "Depth " + depth.toDisplayString(false);
                bool all = true;
                for (const auto& [name, area] :
                     {std::pair{"Attack", valueBoxes::attack}, std::pair{"Release", valueBoxes::release},
                      std::pair{"Length", valueBoxes::length}})
                {
                    const auto other = valueTextColour(picture, area);
                    seen << ", " << name << " " << other.toDisplayString(false);
                    all = all && nearlySame(depth, other);
                }
                return all;
            });
        return same ? std::nullopt : std::optional(seen);
    }
};

TEST_F(EditorValueBoxColours, DepthsValueTextKeepsTheColourOfTheOthersAfterThePulseGoesOffAndOn)
{
    ASSERT_TRUE(editor->captureWhenSettled().isValid());
    const auto before = depthMatchesTheOthers();
    EXPECT_FALSE(before) << "before the tap: " << *before;
    saveArtefact("depth-value-before-tap");

    ASSERT_TRUE(input->click(canvas::depthDial));
    ASSERT_TRUE(waitFor([this] { return juce::exactlyEqual(parameter("depth_pct").getValue(), 0.0f); }));
    EXPECT_TRUE(waitFor(
        [this]
        {
            const auto colour = valueTextColour(editor->capture(), valueBoxes::depth);
            return colour.getRed() > colour.getBlue() + 60;
        }))
        << "Depth's value text did not turn red";
    saveArtefact("depth-value-pulse-off");

    ASSERT_TRUE(input->click(canvas::nextTo(canvas::depthDial)));
    ASSERT_TRUE(waitFor([this] { return juce::exactlyEqual(parameter("depth_pct").getValue(), 1.0f); }));
    const auto after = depthMatchesTheOthers();
    EXPECT_FALSE(after) << "after off and on: " << *after;
    saveArtefact("depth-value-after-off-and-on");
}

using HostAutomation = HostedLumetto;

TEST_F(HostAutomation, AutomationThatIsNoNumberChangesNothingAndTheStateLoadsWhole)
{
    for (const auto& [id, value] : {std::pair{"depth_pct", "50"}, std::pair{"attack_ms", "12.5"},
                                    std::pair{"timing", "Triplet"}, std::pair{"build_enabled", "1"}})
        ASSERT_TRUE(plugin->setParameter(id, value)) << id;
    juce::AudioBuffer<float> silence(2, 4 * blockSize);
    silence.clear();
    host::ScriptedPlayHead playHead({}, sampleRate);
    plugin->render(silence, playHead);
    const auto before = valueTexts(plugin->getComponentState());
    ASSERT_EQ(before.at("attack_ms"), "12.5");

    // One of each kind: a float, a choice and a switch.
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    for (const auto* id : {"attack_ms", "timing", "build_enabled"})
        ASSERT_TRUE(plugin->setNormalisedValue(id, notANumber)) << id;
    plugin->render(silence, playHead);
    EXPECT_EQ(valueTexts(plugin->getComponentState()), before);

    const auto fresh = loadLumetto();
    ASSERT_NE(fresh, nullptr);
    fresh->setHostState(plugin->getHostState());
    EXPECT_EQ(valueTexts(fresh->getComponentState()), before);
}
} // namespace
} // namespace e2e
