#pragma once

#include <juce_graphics/juce_graphics.h>

// Pictures the tests draw are kept under the build tree for a person to look at.
inline juce::File saveArtefact(const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File(LUMETTO_ARTEFACT_DIR).getChildFile("ui").getChildFile(name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file;
}
