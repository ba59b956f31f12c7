#include "EditorFixture.h"
#include "ModalBoxes.h"
#include "PresetFiles.h"

namespace
{
juce::MemoryBlock bytes(const std::string& text)
{
    return {text.data(), text.size()};
}

juce::MemoryBlock wrapped(const std::string& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.write("VC2!", 4);
    out.writeInt(static_cast<int>(xml.size()));
    out.write(xml.data(), xml.size());
    out.writeByte(0);
    out.flush();
    return block;
}

std::string nested(int depth)
{
    std::string xml = "<?xml version=\"1.0\"?><LumettoState schemaVersion=\"10\">";
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml + "</LumettoState>";
}
} // namespace

class EditorPresetFailures : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        choose(idOf("Heavy Quarters"));
    }
    void TearDown() override { answerAlerts(); }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }
};

TEST_F(EditorPresetFailures, ABadUserFileIsRefusedWithAWarningAndChangesNothing)
{
    juce::MemoryBlock good;
    processor.getStateInformation(good);
    struct Case
    {
        const char* what;
        juce::MemoryBlock contents;
    };
    const Case cases[] = {
        {"garbage", bytes("not a preset at all")},
        {"empty", {}},
        {"truncated", juce::MemoryBlock(good.getData(), good.getSize() / 2)},
        {"foreign document", wrapped("<?xml version=\"1.0\"?><OtherPlugin gain=\"1\"/>")},
        {"deeply nested", wrapped(nested(100000))},
        {"one byte over the limit", juce::MemoryBlock(static_cast<size_t>(ui::maxPresetFileBytes + 1), true)},
    };
    for (const auto& c : cases)
    {
        const auto folder = ui::userPresetFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile("Bad.lumetto");
        file.deleteFile();
        file.create();
        if (c.contents.getSize() > 0) // JUCE deletes a file that is replaced with no data
            file.replaceWithData(c.contents.getData(), c.contents.getSize());

        const auto before = state();
        choose(idOf("Bad"));

        auto* alert = waitForAlert();
        ASSERT_NE(alert, nullptr) << c.what;
        EXPECT_EQ(alert->getName(), "Preset not loaded") << c.what;
        EXPECT_EQ(messageOf(*alert), "This preset could not be read. Your settings are unchanged.") << c.what;
        answerAlerts();
        EXPECT_EQ(state(), before) << c.what;
        EXPECT_EQ(menu().getText(), "Heavy Quarters") << c.what;
    }
}
