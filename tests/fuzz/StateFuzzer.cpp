// libFuzzer target for the state loader. The first byte of an input picks how the rest reaches
// the processor (see Mode); every input starts from the same captured state. A refused document
// must leave that state exactly as it was, and an accepted one must save, and load again, to the
// same document. Anything else, like any sanitizer finding, stops the run.

#include "Processor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
enum class Mode : std::uint8_t
{
    hostState, // Processor::loadState, as the host's state
    preset,    // Processor::loadState, as a preset file
    hostBlob,  // setStateInformation, the way JUCE's VST3 client hands over the host's bytes
    count
};

juce::MemoryBlock stateOf(Processor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}

void require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "state fuzzer: %s\n", what);
        std::abort();
    }
}

bool load(Processor& processor, const juce::MemoryBlock& document)
{
    return processor.loadState(document.getData(), static_cast<int>(document.getSize()), false);
}

void setPlain(Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

struct Fixture
{
    Fixture()
    {
        // Away from every default and every flag's default, so that a half-applied document shows.
        setPlain(processor, "attack_ms", 77.0f);
        setPlain(processor, "rate_dial", 2.0f);
        setPlain(processor, "depth_pct", 31.0f);
        setPlain(processor, "bypass", 1.0f);
        setPlain(processor, "rate_mode", 1.0f);
        processor.editorWidth = 1111;
        processor.independentPan = false;
        processor.soundRevision = false;
        captured = stateOf(processor);
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    Processor processor;
    juce::MemoryBlock captured;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    auto& processor = fixture().processor;
    require(load(processor, fixture().captured), "the captured state loads");
    const auto before = stateOf(processor);

    const auto mode = static_cast<Mode>(data[0] % static_cast<std::uint8_t>(Mode::count));
    const auto* document = data + 1;
    const auto length = static_cast<int>(std::min<std::size_t>(size - 1, INT_MAX));
    bool accepted = false;
    switch (mode)
    {
    case Mode::hostState:
        accepted = processor.loadState(document, length, false);
        break;
    case Mode::preset:
        accepted = processor.loadState(document, length, true);
        break;
    default:
        processor.setStateInformation(document, length);
        // The host learns nothing; a changed state is the only sign of an accepted document.
        accepted = stateOf(processor) != before;
        break;
    }

    const auto after = stateOf(processor);
    if (!accepted)
    {
        require(after == before, "a refused document changed the state");
        return 0;
    }
    require(load(processor, after), "an accepted document's state does not load again");
    require(stateOf(processor) == after, "an accepted document's state does not load again to itself");
    return 0;
}
