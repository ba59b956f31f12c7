// Writes the ten factory presets into resources/presets/ as binary-wrapped state documents.
// Usage: lumetto_preset_generator <output folder>
//
// The documents are schema 8, the schema the factory presets were saved with: the loader supplies
// the parameters and flags that came later. Every value is kept as the exact text it was saved
// with, so the files never depend on how a double happens to be printed.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace
{
// The per-preset values, in the order of FactoryPreset::values.
constexpr std::array<const char*, 14> presetColumns{
    "attack_ms",  "build_enabled", "build_pct",   "depth_pct",     "drive_character",
    "drive_link", "drive_pct",     "filter_type", "harmonic_mode", "length_pct",
    "rate_dial",  "release_ms",    "stereo_mode", "stereo_phase",
};

// The order of the PARAM children, which is the parameter tree's identifier order at schema 8.
constexpr std::array<const char*, 18> parameterOrder{
    "attack_ms",  "build_enabled", "build_pct",   "bypass",        "depth_pct",    "drive_character",
    "drive_link", "drive_pct",     "filter_type", "harmonic_mode", "length_pct",   "output_db",
    "rate_dial",  "release_ms",    "snap_rate",   "stereo_mode",   "stereo_phase", "timing",
};

struct FactoryPreset
{
    const char* name;
    const char* lastActiveDepth;
    const char* snapRate;
    std::array<const char*, presetColumns.size()> values;
};

// clang-format off
const std::array<FactoryPreset, 10> factoryPresets {{
    // name, lastActiveDepth, snap_rate, then the values in presetColumns order
    { "Frantic Pulse",      "100.0",             "0.0", { "5.0",               "1.0",   "22.00303649902344", "100.0",             "0.0", "1.0", "100.0",             "0.0", "0.0", "65.0",              "6.0", "50.43877029418945", "0.0", "4.962218284606934" } },
    { "Get To Da Choppa",   "100.0",             "0.0", { "0.5",               "0.0",   "0.0",               "100.0",             "0.0", "0.0", "0.0",               "0.0", "0.0", "29.98730278015137", "7.0", "0.5",               "0.0", "0.0" } },
    { "Heated Bar Accents", "100.0",             "1.0", { "5.0",               "1.0",   "75.04557037353516", "100.0",             "1.0", "1.0", "100.0",             "0.0", "0.0", "65.0",              "2.0", "50.43877029418945", "0.0", "4.962218284606934" } },
    { "Heavy Quarters",     "100.0",             "0.0", { "10.08907318115234", "1.0",   "100.0",             "100.0",             "1.0", "0.0", "50.01519393920898", "1.0", "0.0", "50.16037368774414", "4.0", "125.8736267089844", "0.0", "0.0" } },
    // Depth is off here; the depth the Depth toggle brings back is full depth.
    { "Just Distortion",    "100.0",             "0.0", { "5.0",               "1.0",   "74.96961975097656", "0.0",               "2.0", "0.0", "100.0",             "0.0", "0.0", "65.0",              "5.0", "40.0",              "0.0", "0.0" } },
    { "Mini Riser",         "100.0",             "0.0", { "5.0",               "1.0",   "0.0",               "100.0",             "1.0", "1.0", "100.0",             "2.0", "1.0", "65.0",              "5.0", "40.0",              "0.0", "0.0" } },
    { "Pan Pulse",          "100.0",             "0.0", { "5.0",               "0.0",   "0.0",               "100.0",             "2.0", "1.0", "35.0",              "0.0", "0.0", "65.0",              "5.0", "40.0",              "1.0", "180.0" } },
    { "Utter Annihilation", "100.0",             "0.0", { "0.5",               "1.0",   "100.0",             "100.0",             "2.0", "1.0", "100.0",             "0.0", "0.0", "51.7869987487793",  "5.0", "0.5",               "1.0", "90.44377899169922" } },
    { "Warm Tremolo",       "55.95485687255859", "0.0", { "0.5",               "1.0",   "74.96527862548828", "55.95485687255859", "0.0", "0.0", "35.03689193725586", "0.0", "0.0", "46.56900787353516", "6.0", "0.5",               "0.0", "0.0" } },
    { "Wide Movement",      "36.63158798217773", "0.0", { "186.0238494873047", "1.0",   "74.91536712646484", "36.63158798217773", "0.0", "1.0", "29.79751205444336", "0.0", "0.0", "67.138427734375",   "4.0", "41.5859489440918",  "1.0", "139.2318267822266" } },
}};
// clang-format on

// Values every factory preset shares; the output trim keeps the float residue of 0 dB it was
// saved with.
const std::map<std::string, const char*> commonValues{
    {"bypass", "0.0"},
    {"timing", "0.0"},
    {"output_db", "3.576278686523438e-7"},
};

std::map<std::string, const char*> storedValues(const FactoryPreset& preset)
{
    auto values = commonValues;
    values["snap_rate"] = preset.snapRate;
    for (size_t column = 0; column < presetColumns.size(); ++column)
        values[presetColumns[column]] = preset.values[column];
    return values;
}

juce::XmlElement makeDocument(const FactoryPreset& preset)
{
    juce::XmlElement root("LumettoState");
    root.setAttribute("lastActiveDepth", preset.lastActiveDepth);
    root.setAttribute("schemaVersion", "8");
    root.setAttribute("unifiedRate", "1");
    root.setAttribute("soundRevision", "1");
    root.setAttribute("driveModel", "1");
    root.setAttribute("editorWidth", "960");

    const auto values = storedValues(preset);
    for (const auto* identifier : parameterOrder)
    {
        auto* parameter = root.createNewChildElement("PARAM");
        parameter->setAttribute("id", identifier);
        parameter->setAttribute("value", values.at(identifier));
    }
    return root;
}

// The wrapping of juce::AudioProcessor::copyXmlToBinary, byte for byte, without pulling the
// audio-processor module into a command-line tool: magic, length, single-line XML, zero byte.
juce::MemoryBlock wrapDocument(const juce::XmlElement& document)
{
    constexpr int magicXmlNumber = 0x21324356; // "VC2!" little-endian
    juce::MemoryBlock data;
    {
        juce::MemoryOutputStream out(data, false);
        out.writeInt(magicXmlNumber);
        out.writeInt(0);
        document.writeTo(out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte(0);
    }
    const auto textLength = static_cast<juce::uint32>(data.getSize() - 9);
    static_cast<juce::uint32*>(data.getData())[1] = juce::ByteOrder::swapIfBigEndian(textLength);
    return data;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: lumetto_preset_generator <output folder>\n");
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& preset : factoryPresets)
    {
        const auto file = folder.getChildFile(juce::String(preset.name) + ".lumetto");
        const auto data = wrapDocument(makeDocument(preset));
        if (!file.replaceWithData(data.getData(), data.getSize()))
        {
            std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf("%s: %d bytes\n", file.getFileName().toRawUTF8(), static_cast<int>(data.getSize()));
    }
    return 0;
}
