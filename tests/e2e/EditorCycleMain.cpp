// lumetto_editor_cycle: opens, resizes and closes the built plug-in's editor several times,
// moving a parameter each time, then unloads the plug-in and exits. The plug-in's JUCE reports
// leaked objects and failed assertions on stderr as it shuts down (when built with
// LUMETTO_LEAK_CHECKS), so the end-to-end tests run this as a child process and read them.
//
// usage: lumetto_editor_cycle [--cycles N] [--leak-editor]
//   --leak-editor  leaves one more editor open and never deletes it, to show a leak is reported

#include "HostedEditor.h"
#include "HostedPlugin.h"
#include "VirtualDisplay.h"

#include <array>
#include <iostream>

namespace
{
struct Options
{
    int cycles = 4;
    bool leakEditor = false;
};

int fail(const juce::String& message)
{
    std::cerr << "lumetto_editor_cycle: " << message << "\n";
    return 1;
}

// Empty when the round went well, otherwise what went wrong.
juce::String cycleOnce(host::HostedPlugin& plugin, int round)
{
    constexpr std::array widths{760, 1520, 1000};
    const auto width = widths[static_cast<size_t>(round) % widths.size()];

    auto [editor, error] = host::HostedEditor::open(plugin.instance());
    if (editor == nullptr)
        return error;
    plugin.setNormalisedValue("attack_ms", static_cast<float>(round % 5) / 4.0f);
    if (!editor->resizeToWidth(width))
        return "the editor did not settle at " + juce::String(width) + " pixels wide";
    return {};
}

int run(const Options& options)
{
    auto [plugin, loadError] = host::HostedPlugin::load(juce::File(LUMETTO_BUNDLE_PATH), 48000.0, 512);
    if (plugin == nullptr)
        return fail(loadError);

    for (int round = 0; round < options.cycles; ++round)
        if (const auto error = cycleOnce(*plugin, round); error.isNotEmpty())
            return fail("round " + juce::String(round) + ": " + error);

    if (options.leakEditor)
    {
        auto [editor, error] = host::HostedEditor::open(plugin->instance());
        if (editor == nullptr)
            return fail(error);
        [[maybe_unused]] auto* leaked = editor.release();
    }

    // The last instance going unloads the module: the plug-in's JUCE shuts down and reports.
    plugin.reset();
    std::cout << "opened and closed the editor " << options.cycles << " times\n";
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--cycles" && i + 1 < argc)
            options.cycles = juce::String(argv[++i]).getIntValue();
        else if (arg == "--leak-editor")
            options.leakEditor = true;
        else
            return fail("unknown argument \"" + arg + "\"");
    }

    try
    {
        const display::VirtualDisplay display;
        const juce::ScopedJuceInitialiser_GUI juce;
        return run(options);
    }
    catch (const std::runtime_error& error)
    {
        return fail(error.what());
    }
}
