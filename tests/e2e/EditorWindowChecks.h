#pragma once

#include "HostState.h"
#include "HostedPlugin.h"
#include "WindowCapture.h"

#include <optional>

// What the tests of the hosted editor's window share: where its pictures go, and the width the
// plug-in keeps for its editor in the state it hands the host.
namespace e2e
{
// Saves a picture under the build tree's artefacts/e2e folder, for a person to look at.
inline void saveArtefact(const juce::Image& image, const juce::String& name)
{
    host::writePng(image, juce::File(LUMETTO_ARTEFACT_DIR).getChildFile("e2e").getChildFile(name + ".png"));
}

inline std::optional<int> savedEditorWidth(host::HostedPlugin& plugin)
{
    const auto document = host::stripJuceTrailer(plugin.getComponentState());
    if (!document)
        return std::nullopt;
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(document->getData(), static_cast<int>(document->getSize()));
    if (xml == nullptr || !xml->hasAttribute("editorWidth"))
        return std::nullopt;
    return xml->getIntAttribute("editorWidth");
}
} // namespace e2e
