#pragma once

#include "HostedPlugin.h"

#include <juce_core/juce_core.h>

#include <utility>

// What the command-line tools of the offline host share: argument parsing and the steps that
// put a loaded plug-in into the state the user asked for.
namespace host::cli
{
// A bad command line; an empty message asks for the usage text.
struct UsageError
{
    juce::String message;
};

juce::File fileArgument(const juce::String& path);
double number(const juce::String& option, const juce::String& text);
double positiveNumber(const juce::String& option, const juce::String& text);

// The identifier and value of a "--set ID=VALUE" argument.
std::pair<juce::String, juce::String> parameterAssignment(const juce::String& text);

// Loads a saved host state, or a bare state document such as a preset file, telling the user
// on stderr when the plug-in seems to have refused it. False when the file cannot be read.
bool loadState(const juce::String& tool, HostedPlugin& plugin, const juce::File& file);

// Sets a parameter (see HostedPlugin::setParameter) and prints the value the plug-in shows.
bool setParameter(HostedPlugin& plugin, const juce::String& id, const juce::String& value);
} // namespace host::cli
