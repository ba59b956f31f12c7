/*
 * Reads and writes whole WAV files through JUCE's WavAudioFormat, reporting each failure as a
 * message in `error`.
 */
#include "WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace host
{
std::optional<AudioFile> readWav(const juce::File& file, juce::String& error)
{
    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot open " + file.getFullPathName();
        return std::nullopt;
    }

    // The reader takes the stream over, deleting it even when opening fails, so the stream is
    // released from its unique_ptr first.
    const std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
    if (reader == nullptr)
    {
        error = file.getFullPathName() + " is not a WAV file JUCE can read";
        return std::nullopt;
    }
    // AudioBuffer sizes are int, so longer files are refused, as are files with no channels.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels == 0)
    {
        error = file.getFullPathName() + " is empty or too long";
        return std::nullopt;
    }

    AudioFile result{juce::AudioBuffer<float>(static_cast<int>(reader->numChannels),
                                              static_cast<int>(reader->lengthInSamples)),
                     reader->sampleRate};
    // Reads every sample from the file's start into the whole buffer.
    reader->read(&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
    return result;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
              int bitsPerSample, juce::String& error)
{
    if (!file.getParentDirectory().createDirectory())
    {
        error = "cannot create " + file.getParentDirectory().getFullPathName();
        return false;
    }
    // FileOutputStream appends to an existing file, so the old one is removed first.
    file.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (stream->failedToOpen())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(audio.getNumChannels()), bitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write a " + juce::String(bitsPerSample) + "-bit WAV file";
        return false;
    }
    stream.release(); // the writer owns it now

    if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()) || !writer->flush())
    {
        error = "writing " + file.getFullPathName() + " failed";
        return false;
    }
    return true;
}
} // namespace host
