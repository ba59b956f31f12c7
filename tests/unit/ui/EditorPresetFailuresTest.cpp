#include "EditorFixture.h"
#include "ModalBoxes.h"
#include "PresetFiles.h"
#include "PresetLibrary.h"
#include "ScopedFifo.h"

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

TEST_F(EditorPresetFailures, AFifoIsRefusedAtOnceWhenChosenSteppedOntoOrImported)
{
    showInWindow();
    ui::userPresetFolder().createDirectory();
    const auto pipe = ui::userPresetFolder().getChildFile("x.lumetto");
    const ScopedFifo fifo(pipe);
    ASSERT_TRUE(fifo.created());

    const auto expectRefused = [this](const char* how, const juce::String& message, const juce::String& shown)
    {
        auto* alert = waitForAlert(5000);
        ASSERT_NE(alert, nullptr) << how;
        EXPECT_EQ(alert->getName(), "Preset not loaded") << how;
        EXPECT_EQ(messageOf(*alert), message) << how;
        answerAlerts();
        EXPECT_EQ(menu().getText(), shown) << how;
    };
    const juce::String unreadable = "This preset could not be read. Your settings are unchanged.";

    auto before = state();
    choose(idOf("x"));
    ASSERT_NO_FATAL_FAILURE(expectRefused("chosen", unreadable, "Heavy Quarters"));
    EXPECT_EQ(state(), before);

    // The FIFO is the last entry, after the last factory preset.
    choose(idOf("Wide Movement"));
    before = state();
    control<juce::Button>("Next preset").onClick();
    ASSERT_NO_FATAL_FAILURE(expectRefused("stepped onto", unreadable, "Wide Movement"));
    EXPECT_EQ(state(), before);

    home.answerFileDialogsWith(pipe);
    choose(ui::importPresetItemId);
    ASSERT_NO_FATAL_FAILURE(expectRefused(
        "imported", "This is not a supported Lumetto preset. Your settings are unchanged.", "Wide Movement"));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(ui::userPresetFolder().findChildFiles(juce::File::findFilesAndDirectories, false).size(), 1)
        << "nothing was added to the folder";

    EXPECT_FALSE(fifo.releasedAWaitingReader()) << "the FIFO was opened for reading and waited on";
}
