/*
 * Renders the editor at the three widths a host may open it with, then with a factory preset at
 * 960 wide, at 1x and 2x pixel scale. Each picture is saved as an artefact, and nothing is
 * asserted about the pixels.
 */
#include "Artefacts.h"
#include "BinaryData.h"
#include "EditorFixture.h"
#include "PresetLibrary.h"

namespace
{
juce::Image render(ui::Editor& editor, float pixelScale = 1.0f)
{
    return editor.createComponentSnapshot(editor.getLocalBounds(), true, pixelScale);
}
} // namespace

class EditorPictures : public EditorFixture
{
protected:
    void loadFactoryPreset(const char* name)
    {
        const auto data = ui::factoryPresetData(name);
        ASSERT_TRUE(data.has_value());
        ASSERT_TRUE(processor.loadState(data->data(), static_cast<int>(data->size()), true));
    }
};

TEST_F(EditorPictures, TheWindowAtTheSizesAHostOpens)
{
    for (const int width : {760, 960, 1520})
    {
        // The width is stored before each editor opens. The editor is reset after saving, so the
        // next width opens a new editor.
        processor.editorWidth.store(width);
        auto& opened = openEditor();
        saveArtefact(render(opened), "editor-default-" + juce::String(width));
        editor.reset();
    }
    loadFactoryPreset("Utter Annihilation");
    processor.editorWidth.store(960);
    openEditor();
    saveArtefact(render(*editor), "editor-utter-annihilation-960");
    saveArtefact(render(*editor, 2.0f), "editor-utter-annihilation-960@2x");
}
