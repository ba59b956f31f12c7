#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Deterministic test signals: the same arguments always give the same samples.
namespace host::signals
{
juce::AudioBuffer<float> sine(int channels, int numSamples, double sampleRate, double frequency,
                              float amplitude = 0.5f);
juce::AudioBuffer<float> noise(int channels, int numSamples, float amplitude = 0.25f);
juce::AudioBuffer<float> dc(int channels, int numSamples, float level = 1.0f);
// A sustained major triad: steady material that shows a volume pulse plainly.
juce::AudioBuffer<float> chord(int channels, int numSamples, double sampleRate);
// A one-bar kick, snare and hi-hat pattern at the given tempo, repeated.
juce::AudioBuffer<float> drums(int channels, int numSamples, double sampleRate, double bpm);
} // namespace host::signals
