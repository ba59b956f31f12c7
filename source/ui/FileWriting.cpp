#include "FileWriting.h"

namespace ui
{
namespace
{
bool writeWhole(const juce::File& file, std::span<const std::byte> bytes)
{
    {
        juce::FileOutputStream out(file);
        if (!out.openedOk() || !out.write(bytes.data(), bytes.size()))
            return false;
        out.flush(); // also syncs to the disk, where a full disk may show only now
        if (out.getStatus().failed())
            return false;
    }
    // A short write is not reported by the stream's buffer flush; the size tells.
    return file.getSize() == static_cast<juce::int64>(bytes.size());
}
} // namespace

bool writeThroughTemporaryFile(const juce::TemporaryFile& temporary, std::span<const std::byte> bytes)
{
    return writeWhole(temporary.getFile(), bytes) && temporary.overwriteTargetFileWithTemporary();
}
} // namespace ui
