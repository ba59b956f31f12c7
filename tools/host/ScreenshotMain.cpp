// lumetto_screenshot: pictures a VST3 plug-in's editor, opened through JUCE's VST3 hosting in a
// real window (on an Xvfb of its own when there is no display), as a PNG file.

#include "CommandLine.h"
#include "HostedEditor.h"
#include "HostedPlugin.h"
#include "InputDriver.h"
#include "VirtualDisplay.h"

#include <iostream>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace
{
using namespace host::cli;

constexpr const char* usage = R"(usage: lumetto_screenshot [BUNDLE.vst3] [options]

Opens a VST3 plug-in's editor (default: the Lumetto bundle built with this tool) in a window
and saves what the window shows as a PNG file. Without a usable DISPLAY it runs its own Xvfb.

  --width N           resize the window to this width first, the way a host does; the
                      height stays, or keeps the window's aspect ratio where the plug-in
                      asks for that (the plug-in may also adjust the width)
  --state FILE        load a saved state: a host state, or a bare state document such as a
                      ".lumetto" preset; applied before any --set
  --preset FILE       the same as --state
  --set ID=VALUE      set a parameter by its string id, repeatable, as lumetto_render does
  --click X,Y         click at this point of the editor's 1200 x 750 design canvas, after
                      the resize (the editor scales the canvas to the window)
  --press KEY         press a key: down, up, return, escape or tab
  --type TEXT         type printable ASCII text
                      The three above are input as a person makes it, repeatable, run in
                      the order given; with any of them the picture also shows the popup
                      menus and boxes the plug-in opened, and the pointer stays where the
                      last step left it.
  --out FILE.png      output (default out/lumetto-editor.png)
)";

struct Click
{
    // A point on the editor's design canvas, not in window pixels.
    juce::Point<float> canvasPoint;
};

struct TypedText
{
    juce::String text;
};

using InputStep = std::variant<Click, host::Key, TypedText>;

struct Options
{
    juce::File bundle{juce::String(LUMETTO_DEFAULT_BUNDLE)};
    std::optional<int> width;
    std::optional<juce::File> stateFile;
    std::vector<std::pair<juce::String, juce::String>> parameters;
    std::vector<InputStep> input;
    juce::File output = fileArgument("out/lumetto-editor.png");
};

// Splits at the first comma, and number checks each half: "100,200" gives (100, 200), while "100"
// has no comma and is refused.
juce::Point<float> pointArgument(const juce::String& option, const juce::String& text)
{
    const auto x = text.upToFirstOccurrenceOf(",", false, false);
    const auto y = text.fromFirstOccurrenceOf(",", false, false);
    if (!text.contains(","))
        throw UsageError{option + " needs X,Y"};
    return {static_cast<float>(number(option, x)), static_cast<float>(number(option, y))};
}

// Names match exactly and only in lower case, so "Return" is an unknown key.
host::Key keyArgument(const juce::String& option, const juce::String& name)
{
    using host::Key;
    for (const auto& [keyName, key] :
         {std::pair{"down", Key::down}, std::pair{"up", Key::up}, std::pair{"return", Key::returnKey},
          std::pair{"escape", Key::escape}, std::pair{"tab", Key::tab}})
        if (name == keyName)
            return key;
    throw UsageError{option + ": unknown key \"" + name + "\""};
}

Options parseArguments(const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto next = [&]
        {
            if (i + 1 >= args.size())
                throw UsageError{arg + " needs a value"};
            return args[++i];
        };

        if (arg == "--help" || arg == "-h")
            throw UsageError{};
        else if (arg == "--width")
            options.width = static_cast<int>(positiveNumber(arg, next()));
        else if (arg == "--state" || arg == "--preset")
            options.stateFile = fileArgument(next());
        else if (arg == "--set")
            options.parameters.push_back(parameterAssignment(next()));
        else if (arg == "--click")
            options.input.emplace_back(Click{pointArgument(arg, next())});
        else if (arg == "--press")
            options.input.emplace_back(keyArgument(arg, next()));
        else if (arg == "--type")
            options.input.emplace_back(TypedText{next()});
        else if (arg == "--out")
            options.output = fileArgument(next());
        else if (!arg.startsWith("--") && i == 0)
            options.bundle = fileArgument(arg);
        else
            throw UsageError{"unknown argument \"" + arg + "\""};
    }
    return options;
}

int fail(const juce::String& message)
{
    std::cerr << "lumetto_screenshot: " << message << "\n";
    return 1;
}

bool run(host::InputDriver& input, const InputStep& step)
{
    if (const auto* click = std::get_if<Click>(&step))
        return input.click(click->canvasPoint);
    if (const auto* key = std::get_if<host::Key>(&step))
        return input.press(*key);
    // By this point TypedText is the only alternative left, so std::get cannot fail.
    return input.type(std::get<TypedText>(step).text);
}

// Plays the input steps into the editor; an error message, or nothing when all went through.
std::optional<juce::String> playInput(host::HostedEditor& editor, const std::vector<InputStep>& steps)
{
    // Steps stop at the first one that fails; the steps after it are not run.
    host::InputDriver input{editor};
    if (!input.isAvailable())
        return "the display cannot take made-up input (no XTest)";
    for (const auto& step : steps)
        if (!run(input, step))
            return "an input step could not be made, or the editor did not settle after it";
    return std::nullopt;
}

int screenshot(const Options& options)
{
    // The rate and block size are fixed, as nothing here processes audio.
    auto [plugin, loadError] = host::HostedPlugin::load(options.bundle, 48000.0, 512);
    if (plugin == nullptr)
        return fail(loadError);

    // State and parameters are applied before the editor opens, so its first painting already
    // shows them.
    if (options.stateFile && !loadState("lumetto_screenshot", *plugin, *options.stateFile))
        return fail("cannot read " + options.stateFile->getFullPathName());
    for (const auto& [id, value] : options.parameters)
        if (!setParameter(*plugin, id, value))
            return fail("cannot set " + id + " to \"" + value + "\": unknown id, or a value it cannot take");

    auto [editor, openError] = host::HostedEditor::open(plugin->instance());
    if (editor == nullptr)
        return fail(openError);
    // A resize that does not settle is fatal, while a width the plug-in changed only draws a
    // warning.
    if (options.width && !editor->resizeToWidth(*options.width))
        return fail("the editor did not settle after resizing to " + juce::String(*options.width));
    if (options.width && editor->size().getWidth() != *options.width)
        std::cerr << "lumetto_screenshot: warning: the plug-in made the window " << editor->size().getWidth()
                  << " wide instead of " << *options.width << "\n";

    if (!options.input.empty())
        if (const auto error = playInput(*editor, options.input))
            return fail(*error);

    // After any input step, the capture also takes in the popups the plug-in opened.
    const auto picture =
        options.input.empty() ? editor->captureWhenSettled() : editor->captureWithPopupsWhenSettled();
    // An invalid image means the editor never settled, so nothing is written.
    if (!picture.isValid())
        return fail("the editor did not settle");
    if (!host::writePng(picture, options.output))
        return fail("cannot write " + options.output.getFullPathName());

    std::cout << "wrote " << options.output.getFullPathName() << " (" << picture.getWidth() << " x "
              << picture.getHeight() << ")\n";
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    try
    {
        // Arguments are parsed before the display is made, so a usage error or --help never starts
        // an Xvfb.
        const auto options = parseArguments(args);
        // Before JUCE or the plug-in's own copy of JUCE first connects to the display.
        const display::VirtualDisplay display;
        // On a display of its own nobody is using the pointer; a person's stays where it is.
        if (display.ownsServer())
            display.parkPointer();
        const juce::ScopedJuceInitialiser_GUI juce;
        return screenshot(options);
    }
    catch (const UsageError& error)
    {
        if (error.message.isEmpty())
        {
            std::cout << usage;
            return 0;
        }
        std::cerr << "lumetto_screenshot: " << error.message << "\n\n" << usage;
        return 2;
    }
    catch (const std::runtime_error& error)
    {
        // Any std::runtime_error thrown in the try block ends the run as a failure with exit code
        // 1, after the JUCE initialiser and the display have been destroyed during unwinding.
        return fail(error.what());
    }
}
