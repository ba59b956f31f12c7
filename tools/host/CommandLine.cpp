/*
 * Parses the offline host's command-line arguments and puts a loaded plug-in into the state the
 * user asked for. Malformed numbers or assignments throw UsageError with a message that names the
 * option. loadState and setParameter return false instead of throwing, and on success print what
 * they applied to stdout.
 */
#include "CommandLine.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace host::cli
{
juce::File fileArgument(const juce::String& path)
{
    // getChildFile resolves a relative path against the working directory and keeps an absolute
    // path as it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

double number(const juce::String& option, const juce::String& text)
{
    // Spaces around the text are trimmed first, so " 2.5 " gives 2.5.
    const auto trimmed = text.trim().toStdString();
    char* end = nullptr;
    const auto value = std::strtod(trimmed.c_str(), &end);
    // strtod must consume the whole trimmed text, so "3x" and "" are refused, and so are results
    // that are not finite.
    if (trimmed.empty() || end != trimmed.c_str() + trimmed.size() || !std::isfinite(value))
        throw UsageError{option + " needs a number, not \"" + text + "\""};
    return value;
}

double positiveNumber(const juce::String& option, const juce::String& text)
{
    const auto value = number(option, text);
    // Zero counts as not positive, so "0" throws while "0.001" passes.
    if (value <= 0.0)
        throw UsageError{option + " needs a positive number, not \"" + text + "\""};
    return value;
}

std::pair<juce::String, juce::String> parameterAssignment(const juce::String& text)
{
    if (!text.contains("="))
        throw UsageError{"--set needs ID=VALUE, not \"" + text + "\""};
    // Splits at the first '=' only, so "gain=a=b" gives ("gain", "a=b"); both sides are trimmed,
    // and an empty side is not refused here.
    return {text.upToFirstOccurrenceOf("=", false, false).trim(),
            text.fromFirstOccurrenceOf("=", false, false).trim()};
}

bool loadState(const juce::String& tool, HostedPlugin& plugin, const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return false;

    const auto before = plugin.getComponentState();
    plugin.loadStateOrPreset(data);
    // A plug-in that refuses a state keeps its old one and tells the host nothing.
    if (plugin.getComponentState() == before)
        std::cerr << tool << ": warning: the state is unchanged after loading " << file.getFullPathName()
                  << ": the plug-in may have refused it\n";
    std::cout << "state from " << file.getFullPathName() << "\n";
    return true;
}

bool setParameter(HostedPlugin& plugin, const juce::String& id, const juce::String& value)
{
    if (!plugin.setParameter(id.toStdString(), value))
        return false;
    // Prints the value as the plug-in formats it after the change, with its unit label, not the
    // text the user typed.
    const auto* parameter = plugin.findParameter(id.toStdString());
    std::cout << "set " << id << " = " << parameter->getCurrentValueAsText() << " " << parameter->getLabel()
              << "\n";
    return true;
}
} // namespace host::cli
