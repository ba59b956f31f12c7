// Writes the state fuzzer's seed corpus: the factory presets, a document of every schema and the
// documents the loader refuses, each once for every mode of the fuzzer (its first byte).
// Usage: lumetto_fuzz_seeds <factory preset folder> <output folder>

#include "StateDocumentBuilder.h"
#include "StateDocumentCases.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int numModes = 3; // host state, preset, host blob: see StateFuzzer.cpp

// Deeper than the loader allows, and small enough for the fuzzer to mutate quickly.
constexpr int hostileDepth = 100;

struct Seed
{
    juce::String name;
    juce::MemoryBlock document;
};

juce::String fileNameFor(const juce::String& description)
{
    return description.toLowerCase()
        .retainCharacters("abcdefghijklmnopqrstuvwxyz0123456789 ._-")
        .replace(" ", "-");
}

std::vector<Seed> seeds(const juce::File& presetFolder)
{
    std::vector<Seed> all;
    for (const auto& preset : presetFolder.findChildFiles(juce::File::findFiles, false, "*.lumetto"))
    {
        juce::MemoryBlock bytes;
        preset.loadFileAsData(bytes);
        all.push_back({"preset-" + fileNameFor(preset.getFileNameWithoutExtension()), bytes});
    }
    for (int schema = 1; schema <= 10; ++schema)
        all.push_back({"schema-" + juce::String(schema), StateDocumentBuilder::forSchema(schema).wrapped()});
    for (const auto& refused : StateDocumentCases::refusedDocuments())
        all.push_back({"refused-" + fileNameFor(refused.description), refused.document});
    for (const auto& hostile : StateDocumentCases::hostileDocuments(hostileDepth))
        all.push_back({"hostile-" + fileNameFor(hostile.description), hostile.document});
    return all;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <factory preset folder> <output folder>\n", argv[0]);
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto presetFolder = cwd.getChildFile(argv[1]);
    const auto output = cwd.getChildFile(argv[2]);
    if (!output.createDirectory())
        return 1;

    const auto all = seeds(presetFolder);
    for (const auto& seed : all)
        for (int mode = 0; mode < numModes; ++mode)
        {
            juce::MemoryBlock input;
            input.append(&mode, 1);
            input.append(seed.document.getData(), seed.document.getSize());
            if (!output.getChildFile(juce::String(mode) + "-" + seed.name)
                     .replaceWithData(input.getData(), input.getSize()))
                return 1;
        }
    std::printf("%d seeds in %s\n", static_cast<int>(all.size()) * numModes,
                output.getFullPathName().toRawUTF8());
    return 0;
}
