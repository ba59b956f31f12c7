/*
 * Tests the user preset file helpers against a real temporary home folder. They cover where the
 * user folder lies and how readPresetFile accepts only regular files up to ui::maxPresetFileBytes.
 * They also cover how writeUserPresetFile turns a typed name into a file name, numbers taken names
 * and writes the processor's state. Several tests compare the files on disk before and after a
 * write through filesBelow, so a failed or refused write must leave every existing file as it was.
 * Symbolic links, /dev/zero, FIFOs and file size limits tie these tests to a POSIX system.
 */
#include "PresetFiles.h"
#include "FileSystemLimits.h"
#include "Processor.h"
#include "ScopedFifo.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// The bytes a preset file must hold after a save: the processor's own serialised state.
juce::MemoryBlock stateOf(Processor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}

juce::String repeatedCharacter(juce::juce_wchar character, int count)
{
    return juce::String::repeatedString(juce::String::charToString(character), count);
}

// Characters of four bytes in UTF-8.
juce::String emoji(int count)
{
    return repeatedCharacter(0x1F3B5, count);
}

juce::MemoryBlock contentsOf(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data;
}

// Runs with the working directory inside the temporary home, so that a name taken as a path
// relative to it would show up among the files the test watches.
class PresetFileTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so home exists before workingDirectory and folder
    // are derived from it. The body then creates the work directory and enters it.
    PresetFileTest() : savedWorkingDirectory(juce::File::getCurrentWorkingDirectory())
    {
        workingDirectory.createDirectory();
        workingDirectory.setAsCurrentWorkingDirectory();
    }
    // Runs before the members are destroyed, so the process leaves the temporary home before that
    // home goes.
    ~PresetFileTest() override { savedWorkingDirectory.setAsCurrentWorkingDirectory(); }

    TemporaryHome home;
    juce::File savedWorkingDirectory;
    juce::File workingDirectory = home.folder().getChildFile("work");
    // Tests pass this folder to writeUserPresetFile explicitly, and it differs from the path
    // ui::userPresetFolder() returns.
    juce::File folder = home.folder().getChildFile("Tessivar/Lumetto/Presets/User");
    Processor processor;
};
} // namespace

TEST_F(PresetFileTest, TheUserFolderIsUnderTheApplicationDataFolderAndNotCreated)
{
    EXPECT_EQ(ui::userPresetFolder(), home.folder().getChildFile(".config/Tessivar/Lumetto/Presets/User"));
    // Asking for the folder must not create it.
    EXPECT_FALSE(ui::userPresetFolder().exists());
}

TEST_F(PresetFileTest, FilesUpToTheLimitAreReadWhole)
{
    ASSERT_TRUE(folder.createDirectory());
    // Exactly maxPresetFileBytes bytes, filled with a varying pattern so the content comparison
    // means something. The file one byte longer must be refused, not cut.
    juce::MemoryBlock bytes(static_cast<std::size_t>(ui::maxPresetFileBytes));
    for (std::size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const auto atLimit = folder.getChildFile("limit.lumetto");
    ASSERT_TRUE(atLimit.replaceWithData(bytes.getData(), bytes.getSize()));
    const auto read = ui::readPresetFile(atLimit);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);

    bytes.append("!", 1);
    const auto over = folder.getChildFile("over.lumetto");
    ASSERT_TRUE(over.replaceWithData(bytes.getData(), bytes.getSize()));
    EXPECT_FALSE(ui::readPresetFile(over).has_value());
}

TEST_F(PresetFileTest, NothingIsReadFromMissingFoldersOrEndlessSources)
{
    ASSERT_TRUE(folder.createDirectory());
    EXPECT_FALSE(ui::readPresetFile(folder.getChildFile("missing.lumetto")).has_value());
    // A directory is not a readable preset either.
    EXPECT_FALSE(ui::readPresetFile(folder).has_value());
    // A device that reports no size and never ends is not a file.
    const auto endless = folder.getChildFile("endless.lumetto");
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(endless, false));
    EXPECT_FALSE(ui::readPresetFile(endless).has_value());
}

TEST_F(PresetFileTest, WritesTheProcessorStateAndCreatesTheFolder)
{
    // Blanks around the name are trimmed and the extension is added. A single entry in the folder
    // afterwards shows that no temporary file is left beside the result.
    const auto written = ui::writeUserPresetFile(processor, "  My preset  ", folder);
    EXPECT_EQ(written, folder.getChildFile("My preset.lumetto"));
    EXPECT_EQ(contentsOf(written), stateOf(processor));
    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, false).size(), 1)
        << "no temporary file";
}

TEST_F(PresetFileTest, ATakenNameGetsANumberInBracketsAndTheOldFileStays)
{
    ASSERT_TRUE(folder.createDirectory());
    const auto existing = folder.getChildFile("Take.lumetto");
    ASSERT_TRUE(existing.replaceWithText("mine"));

    // Take.lumetto already holds "mine", so the first save becomes Take(2) and the next Take(3),
    // while the original is left untouched.
    const auto second = ui::writeUserPresetFile(processor, "Take", folder);
    const auto third = ui::writeUserPresetFile(processor, "Take", folder);
    EXPECT_EQ(second, folder.getChildFile("Take(2).lumetto"));
    EXPECT_EQ(third, folder.getChildFile("Take(3).lumetto"));
    EXPECT_EQ(existing.loadFileAsString(), "mine");
    EXPECT_EQ(contentsOf(third), stateOf(processor));
}

TEST_F(PresetFileTest, NamesAreMadeLegalCutTrimmedAndLoseOneExtension)
{
    struct Case
    {
        juce::String typed;
        juce::String fileName; // empty: nothing is written
    };
    // 79 letters, a blank and bcd. Cut to 80 characters this ends in a blank, which trimming
    // removes, leaving the 79 letters.
    const auto longName = juce::String::repeatedString("a", 79) + " bcd";
    // The extension is removed once, ignoring case, and added back in lower case, so
    // Take.lumetto.LuMeTtO becomes Take.lumetto.lumetto. Illegal characters go before the
    // 80-character cut: 30 question marks and 100 letters leave 80 letters, not 50.
    const Case cases[] = {
        {"Take.LUMETTO", "Take.lumetto"},
        {"Take.lumetto.LuMeTtO", "Take.lumetto.lumetto"},
        {" Night ride .lumetto", "Night ride .lumetto"},
        {"What? Now: \"yes\"", "What Now yes.lumetto"},
        {longName, juce::String::repeatedString("a", 79) + ".lumetto"},
        {juce::String::repeatedString("?", 30) + juce::String::repeatedString("b", 100),
         juce::String::repeatedString("b", 80) + ".lumetto"},
        {"???", {}},
        {"   ", {}},
        {".lumetto", {}},
        {":*?<>|", {}},
    };
    for (const auto& c : cases)
    {
        const auto written = ui::writeUserPresetFile(processor, c.typed, folder);
        // No file is reported as a default-constructed juce::File.
        if (c.fileName.isEmpty())
            EXPECT_EQ(written, juce::File()) << c.typed;
        else
            EXPECT_EQ(written, folder.getChildFile(c.fileName)) << c.typed;
    }
}

TEST_F(PresetFileTest, AnImportKeepsItsOwnNameUnlessNothingUsableIsLeftOfIt)
{
    // importedPresetName keeps illegal characters, which are removed only when the name is
    // written. A name with nothing usable left becomes Imported preset, so every case here writes
    // a file.
    const std::pair<const char*, const char*> cases[] = {
        {"Shared Groove.lumetto", "Shared Groove"},
        {"What? Now.lumetto", "What? Now"}, // made legal as it is written
        {"???.lumetto", "Imported preset"},
        {":*?<>|.lumetto", "Imported preset"},
        {"   .lumetto", "Imported preset"},
        {".lumetto", "Imported preset"},
    };
    for (const auto& [fileName, name] : cases)
    {
        const auto chosen = home.folder().getChildFile("Downloads").getChildFile(fileName);
        EXPECT_EQ(ui::importedPresetName(chosen), name) << fileName;
        EXPECT_NE(ui::writeUserPresetFile(processor, ui::importedPresetName(chosen), folder), juce::File())
            << fileName;
    }
}

TEST_F(PresetFileTest, AnUnusableNameCreatesNoFolder)
{
    // The name is rejected before the folder is made, so an unusable name leaves no empty folder
    // behind.
    EXPECT_EQ(ui::writeUserPresetFile(processor, "?/\\", folder), juce::File());
    EXPECT_FALSE(folder.exists());
}

TEST_F(PresetFileTest, NoTypedNameWritesOutsideTheFolderOrReplacesAFile)
{
    ASSERT_TRUE(folder.createDirectory());
    // Targets a hostile name could aim at, inside and outside the folder.
    for (const auto* name : {"victim.lumetto", ".lumetto", "...lumetto", "etc.lumetto"})
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("keep"));
    // Files outside the preset folder, one in the working directory and one beside the folder,
    // where a relative or parent path could land.
    for (const auto* name :
         {"victim.lumetto", "work/victim.lumetto", "Tessivar/Lumetto/Presets/escape.lumetto"})
        ASSERT_TRUE(home.folder().getChildFile(name).replaceWithText("keep"));

    const juce::String hostile[] = {
        "../escape",
        "../../../../victim",
        "/etc/passwd",
        "..",
        ".",
        "../",
        "..\\..\\victim",
        "sub/dir/name",
        "~",
        "~/victim",
        "~root",
        "~nobody-such-user",
        "victim",
        "victim.lumetto",
        juce::String::repeatedString("../", 2000) + "victim",
        juce::String::repeatedString("x", 5000),
        juce::String::repeatedString("/", 300),
    };
    for (const auto& name : hostile)
    {
        // filesBelow maps each path under the home to its contents. Comparing the maps before and
        // after catches any file removed or changed.
        const auto before = filesBelow(home.folder());
        const auto written = ui::writeUserPresetFile(processor, name, folder);
        const auto after = filesBelow(home.folder());

        for (const auto& [path, data] : before)
        {
            ASSERT_TRUE(after.contains(path)) << name << " removed " << path;
            EXPECT_EQ(after.at(path), data) << name << " changed " << path;
        }
        // Every earlier file is still present and unchanged, so the growth in count is exactly the
        // number of files added.
        const auto added = after.size() - before.size();
        // Only the name of nothing but separators leaves nothing to save; the others are kept,
        // made harmless.
        if (name.containsOnly("/"))
        {
            EXPECT_EQ(written, juce::File()) << name;
            EXPECT_EQ(added, 0u) << name;
            continue;
        }
        // Any other name, however hostile, is saved as a plain file directly inside folder,
        // holding the processor's state.
        ASSERT_NE(written, juce::File()) << name;
        EXPECT_EQ(written.getParentDirectory(), folder) << name << " wrote " << written.getFullPathName();
        EXPECT_EQ(added, 1u) << name;
        EXPECT_TRUE(after.contains(written.getFullPathName())) << name;
        EXPECT_EQ(contentsOf(written), stateOf(processor)) << name;
    }
    // The absolute name must not have led to a file outside the home either.
    EXPECT_FALSE(juce::File("/etc/passwd.lumetto").exists());
}

TEST_F(PresetFileTest, AReadOnlyFolderFailsAndKeepsNothing)
{
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile("old.lumetto").replaceWithText("keep"));
    const auto before = filesBelow(home.folder());
    {
        // While the folder is read-only the save must fail. The probe first checks that the
        // restriction actually holds for the user running the test.
        const ScopedReadOnlyFolder readOnly(folder);
        ASSERT_FALSE(folder.getChildFile("probe").create()) << "the folder should refuse new files";
        EXPECT_EQ(ui::writeUserPresetFile(processor, "New", folder), juce::File());
    }
    EXPECT_EQ(filesBelow(home.folder()), before);
}

TEST_F(PresetFileTest, AFullDiskFailsAndLeavesNoPartialFile)
{
    ASSERT_TRUE(folder.createDirectory());
    // The state must exceed 200 bytes so that a 100-byte file size limit surely cuts it. The
    // failed save must then leave no partial file behind.
    const auto stateSize = stateOf(processor).getSize();
    ASSERT_GT(stateSize, 200u);
    const auto before = filesBelow(home.folder());
    {
        const ScopedFileSizeLimit disk(100);
        EXPECT_EQ(ui::writeUserPresetFile(processor, "Full", folder), juce::File());
    }
    EXPECT_EQ(filesBelow(home.folder()), before);
}

TEST_F(PresetFileTest, AFileWhereTheFolderShouldBeFails)
{
    ASSERT_TRUE(folder.getParentDirectory().createDirectory());
    // folder itself is a regular file here, so making the folder fails and that file must not be
    // replaced.
    ASSERT_TRUE(folder.replaceWithText("not a folder"));
    EXPECT_EQ(ui::writeUserPresetFile(processor, "Any", folder), juce::File());
    EXPECT_EQ(folder.loadFileAsString(), "not a folder");
}

TEST_F(PresetFileTest, OnlyRegularFilesAreReadAndAFifoIsNotWaitedOn)
{
    ASSERT_TRUE(folder.createDirectory());
    // Reading pipe.lumetto directly or through a link must fail without opening the FIFO, since a
    // read-open of a FIFO blocks while no writer exists.
    const ScopedFifo fifo(folder.getChildFile("pipe.lumetto"));
    ASSERT_TRUE(fifo.created());
    const auto link = folder.getChildFile("link to pipe.lumetto");
    ASSERT_TRUE(folder.getChildFile("pipe.lumetto").createSymbolicLink(link, false));
    const auto regular = folder.getChildFile("plain.lumetto");
    ASSERT_TRUE(regular.replaceWithText("bytes"));
    const auto linkToRegular = folder.getChildFile("link to plain.lumetto");
    ASSERT_TRUE(regular.createSymbolicLink(linkToRegular, false));

    EXPECT_FALSE(ui::readPresetFile(folder.getChildFile("pipe.lumetto")).has_value());
    EXPECT_FALSE(ui::readPresetFile(link).has_value());
    EXPECT_FALSE(fifo.releasedAWaitingReader()) << "the FIFO was opened for reading";
    // /dev/null is a character device, not a regular file, so it is refused even though it reads
    // as empty.
    EXPECT_FALSE(ui::readPresetFile(juce::File("/dev/null")).has_value());

    const auto throughLink = ui::readPresetFile(linkToRegular);
    ASSERT_TRUE(throughLink.has_value()) << "links are followed";
    EXPECT_EQ(throughLink->toString(), "bytes");
}

TEST_F(PresetFileTest, NamesAreCutInWholeCharactersSoThatTheFileNameFitsTheFileSystem)
{
    struct Case
    {
        juce::String typed;
        juce::String stem; // empty: nothing is written
    };
    // With the 8 bytes of .lumetto, 61 four-byte characters make 252 bytes, and 61 plus abc make
    // 255, the most a file name may hold. Two two-byte characters before 61 make 256, so one
    // four-byte character goes, giving 252. Bass and a blank before 62 make 261; 60 give 253.
    const auto e = repeatedCharacter(0xe9, 1); // two bytes
    const Case cases[] = {
        {emoji(61), emoji(61)},                                         // 252 bytes with the extension
        {emoji(62), emoji(61)},                                         // 256 would not fit
        {emoji(100), emoji(61)},                                        // first cut to 80 characters
        {emoji(61) + "abc", emoji(61) + "abc"},                         // exactly 255
        {emoji(61) + "abcd", emoji(61) + "abc"},                        // one byte over
        {e + emoji(61), e + emoji(61)},                                 // 254
        {e + e + emoji(61), e + e + emoji(60)},                         // no character is split
        {emoji(61) + "  " + emoji(1), emoji(61)},                       // blanks left at the cut go
        {"Bass " + emoji(62), "Bass " + emoji(60)},                     // mixed
        {repeatedCharacter(0x8a9e, 90), repeatedCharacter(0x8a9e, 80)}, // 80 of three bytes fit
        {emoji(62) + ".lumetto", emoji(61)},                            // the extension goes first
        {emoji(61) + ".LUMETTO", emoji(61)},
        {"???", {}},
        {"///", {}},
    };
    for (const auto& c : cases)
    {
        // presetFileStem is checked alone first. The written file must then carry that stem and a
        // name within 255 UTF-8 bytes. Deleting each file keeps later cases from being numbered.
        EXPECT_EQ(ui::presetFileStem(c.typed), c.stem) << c.typed;
        const auto written = ui::writeUserPresetFile(processor, c.typed, folder);
        if (c.stem.isEmpty())
        {
            EXPECT_EQ(written, juce::File()) << c.typed;
            continue;
        }
        EXPECT_EQ(written, folder.getChildFile(c.stem + ".lumetto")) << c.typed;
        EXPECT_LE(written.getFileName().getNumBytesAsUTF8(), 255u) << c.typed;
        EXPECT_EQ(contentsOf(written), stateOf(processor)) << c.typed;
        written.deleteFile();
    }
}

TEST_F(PresetFileTest, ANameAtTheLimitSavedAgainGivesUpCharactersInsteadOfFailing)
{
    // emoji(61) plus abc makes a 255-byte file name, so no number fits. The second save drops c
    // (254 bytes, free). The third drops b as well, since ab(2) would need 257 bytes.
    const auto atLimit = emoji(61) + "abc";
    const auto first = ui::writeUserPresetFile(processor, atLimit, folder);
    const auto second = ui::writeUserPresetFile(processor, atLimit, folder);
    const auto third = ui::writeUserPresetFile(processor, atLimit, folder);
    // "(2)" does not fit beside 255 bytes: the name loses its last characters until a free one
    // fits, numbered where that fits.
    EXPECT_EQ(first.getFileName(), atLimit + ".lumetto");
    EXPECT_EQ(second.getFileName(), emoji(61) + "ab.lumetto");
    EXPECT_EQ(third.getFileName(), emoji(61) + "a.lumetto");
    for (const auto& file : {first, second, third})
        EXPECT_EQ(contentsOf(file), stateOf(processor)) << file.getFileName();

    // A short name in the same folder is still numbered as usual.
    EXPECT_EQ(ui::writeUserPresetFile(processor, "Take", folder).getFileName(), "Take.lumetto");
    EXPECT_EQ(ui::writeUserPresetFile(processor, "Take", folder).getFileName(), "Take(2).lumetto");
}
