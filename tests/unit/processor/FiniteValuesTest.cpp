// No way into a parameter stores a value that is not a finite number, and the state written is
// always one the loader takes.
#include "ProcessorFixture.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Fixture with helpers to reach a parameter's string id, the raw value that the sound and the
// editor read, and the parameter's entry in the state tree.
class FiniteValues : public ProcessorFixture
{
protected:
    // Every parameter a little away from its default and from both ends, so that a value that
    // moved shows.
    void setDistinctValues()
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto steps = parameter->getNumSteps();
            // Discrete parameters move by one choice, for example 1 / (3 - 1) = 0.5 for three
            // choices, and continuous ones by 0.3 of the normalised range. The value moves up from
            // defaults below 0.5 and down otherwise, so it stays inside 0 .. 1.
            const auto away = parameter->isDiscrete() ? 1.0f / static_cast<float>(steps - 1) : 0.3f;
            const auto value = parameter->getDefaultValue() < 0.5f ? parameter->getDefaultValue() + away
                                                                   : parameter->getDefaultValue() - away;
            parameter->setValueNotifyingHost(value);
        }
    }

    static std::string idOf(const juce::AudioProcessorParameter* parameter)
    {
        // Every parameter the processor exposes is taken to be a RangedAudioParameter, whose
        // string id keys both the raw value and the tree entry.
        return dynamic_cast<const juce::RangedAudioParameter*>(parameter)->getParameterID().toStdString();
    }

    // The value as the sound and the editor read it.
    float raw(const juce::AudioProcessorParameter* parameter) const
    {
        return processor.parameters.getRawParameterValue(idOf(parameter))->load();
    }

    juce::ValueTree treeEntry(const juce::AudioProcessorParameter* parameter)
    {
        // Each parameter's state is the tree child whose id property equals the parameter id; the
        // test writes that child's value property directly.
        return processor.parameters.state.getChildWithProperty("id", juce::String(idOf(parameter)));
    }
};
} // namespace

// Listens as the editor's attachments do: JUCE hands every listener the very value the parameter
// was given, and an attachment shows that value converted from normalised.
class Watcher final : private juce::AudioProcessorParameter::Listener
{
public:
    // Hooks up two routes. The direct listener records the plain value converted from the
    // normalised value it was handed. The attachment records the plain value the editor would
    // display.
    explicit Watcher(juce::RangedAudioParameter& watched)
        : parameter(watched), attachment(watched, [this](float plain) { shown.push_back(plain); })
    {
        parameter.addListener(this);
    }
    ~Watcher() override { parameter.removeListener(this); }

    std::vector<float> converted, shown;

private:
    void parameterValueChanged(int, float normalised) override
    {
        converted.push_back(parameter.convertFrom0to1(normalised));
    }
    void parameterGestureChanged(int, bool) override {}

    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;
};

TEST_F(FiniteValues, AValueThatIsNoNumberLeavesEveryParameterAsItWas)
{
    setDistinctValues();
    using Way = std::function<void(juce::AudioProcessorParameter&, float)>;
    const std::pair<const char*, Way> ways[] = {
        // The host's automation (JUCE's VST3 client hands it on so) and any editor gesture.
        {"set and notified", [](juce::AudioProcessorParameter& p, float v) { p.setValueNotifyingHost(v); }},
        {"set alone", [](juce::AudioProcessorParameter& p, float v) { p.setValue(v); }},
        // Written into the parameter tree's state.
        {"written into the tree", [this](juce::AudioProcessorParameter& p, float v)
         { treeEntry(&p).setProperty("value", static_cast<double>(v), nullptr); }},
    };
    // Each of the three ways is tried with NaN of both signs on every parameter, so a check that
    // recognises only one bit pattern fails.
    for (const auto& [way, set] : ways)
        for (const auto bad : {notANumber, -notANumber})
            for (auto* parameter : processor.getParameters())
            {
                const auto before = parameter->getValue();
                const auto rawBefore = raw(parameter);
                // Built before the write, so any notification the bad value triggers is captured;
                // if no notification arrives at all, the check also passes.
                Watcher watcher{*dynamic_cast<juce::RangedAudioParameter*>(parameter)};
                set(*parameter, bad);
                // Equality is exact because a refused value must leave the stored float untouched,
                // not merely close to what it was.
                EXPECT_EQ(parameter->getValue(), before) << idOf(parameter) << ", " << way;
                EXPECT_EQ(raw(parameter), rawBefore) << idOf(parameter) << ", " << way;
                // Any notification that did go out must carry the old plain value, never NaN and
                // never a new value.
                for (const auto* heard : {&watcher.converted, &watcher.shown})
                    for (const auto plain : *heard)
                        EXPECT_EQ(plain, rawBefore) << idOf(parameter) << ", " << way;
            }
}

TEST_F(FiniteValues, AnotherThreadNeverSeesAValueThatIsNoNumber)
{
    setDistinctValues();
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    // A second thread reads every parameter and its raw value while the main thread keeps writing
    // NaN, and counts any non-finite reading. The 2000 rounds of writes give the reader many
    // chances to catch a value in the middle of an update.
    std::thread audio{[&]
                      {
                          while (!done.load())
                              for (auto* parameter : processor.getParameters())
                                  if (!std::isfinite(parameter->getValue()) || !std::isfinite(raw(parameter)))
                                      seen.fetch_add(1);
                      }};
    constexpr int rounds = 2000;
    for (int round = 0; round < rounds; ++round)
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost(notANumber);
    done.store(true);
    audio.join();
    EXPECT_EQ(seen.load(), 0);
}

TEST_F(FiniteValues, AnInfiniteValueTakesTheNearerEndOfEveryParameter)
{
    for (auto* parameter : processor.getParameters())
    {
        // Positive infinity must clamp to 1 and negative infinity to 0, whether set alone or with
        // notification, and the raw plain value must stay finite.
        parameter->setValue(infinity);
        EXPECT_EQ(parameter->getValue(), 1.0f) << idOf(parameter);
        parameter->setValueNotifyingHost(-infinity);
        EXPECT_EQ(parameter->getValue(), 0.0f) << idOf(parameter);
        EXPECT_TRUE(std::isfinite(raw(parameter))) << idOf(parameter);
    }
}

TEST_F(FiniteValues, AfterANoNumberTheDepthToggleStillReturnsToTheLastDepth)
{
    setPlain("depth_pct", 60.0f);
    // The NaN is refused, so depth stays at 60 and the toggle still restores 60 after muting.
    processor.parameters.getParameter("depth_pct")->setValue(notANumber);
    EXPECT_FLOAT_EQ(plain("depth_pct"), 60.0f);
    processor.toggleDepth();
    EXPECT_FLOAT_EQ(plain("depth_pct"), 0.0f);
    processor.toggleDepth();
    EXPECT_FLOAT_EQ(plain("depth_pct"), 60.0f);

    // The snapshot handed to the engine must agree with the restored depth.
    const auto settings = processor.getEngineSettings();
    EXPECT_FLOAT_EQ(static_cast<float>(settings.depthPct), 60.0f);
}

TEST_F(FiniteValues, TheWriterNeverWritesAValueTheLoaderRefuses)
{
    setDistinctValues();
    // The tree alone holds the bad values: each parameter refused its own.
    const std::pair<const char*, float> badValues[] = {
        {"attack_ms", notANumber}, {"depth_pct", infinity}, {"rate_dial", -infinity}, {"bypass", notANumber}};
    for (const auto& [id, bad] : badValues)
    {
        // Writing into the tree skips the parameter objects, so only the tree carries the
        // non-finite values when the state is written.
        auto entry = processor.parameters.state.getChildWithProperty("id", id);
        entry.setProperty("value", static_cast<double>(bad), nullptr);
        ASSERT_FALSE(std::isfinite(static_cast<double>(entry.getProperty("value")))) << id;
    }

    const auto saved = state();
    const auto text =
        juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()))
            ->toString();
    // The saved XML must contain no spelling of NaN or infinity, in any letter case.
    EXPECT_FALSE(text.containsIgnoreCase("nan") || text.containsIgnoreCase("inf")) << text;

    Processor other;
    ASSERT_TRUE(other.loadState(saved.getData(), static_cast<int>(saved.getSize()), false)) << text;
    // The parameters refused the bad values and still hold the distinct values set earlier. The
    // copy can only match them if the writer saved those values rather than the tree's bad
    // entries.
    for (auto* parameter : processor.getParameters())
        EXPECT_FLOAT_EQ(other.parameters.getParameter(idOf(parameter))->getValue(), parameter->getValue())
            << idOf(parameter);
}
