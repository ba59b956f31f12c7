#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>

namespace host
{
struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// Reads a WAV file whole; std::nullopt with `error` set when it cannot.
std::optional<AudioFile> readWav(const juce::File& file, juce::String& error);

// Writes 24-bit integer or 32-bit float samples; false with `error` set when it cannot.
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
              int bitsPerSample, juce::String& error);
} // namespace host
