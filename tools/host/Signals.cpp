/*
 * Builds deterministic test buffers for rendering. sine, chord and drums compute one mono signal
 * that fromMono copies into every channel, while noise and dc fill each channel directly. Noise
 * and the drums draw from juce::Random seeded with the same constant, so repeated calls give
 * identical samples. The drum pattern lays hits additively onto a mono track through addHit, each
 * hit a voice function of the time since its own start.
 */
#include "Signals.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace host::signals
{
namespace
{
constexpr juce::int64 noiseSeed = 0x4c756d65;

juce::AudioBuffer<float> fromMono(int channels, const std::vector<float>& mono)
{
    // The buffer takes the mono vector's length; zero channels give a buffer with no channels at
    // all.
    juce::AudioBuffer<float> buffer(channels, static_cast<int>(mono.size()));
    for (int channel = 0; channel < channels; ++channel)
        buffer.copyFrom(channel, 0, mono.data(), static_cast<int>(mono.size()));
    return buffer;
}

// Adds one hit, shaped by `voice(secondsSinceHit)`, from sample `start` for `seconds`.
void addHit(std::vector<float>& out, juce::int64 start, double seconds, double sampleRate,
            const std::function<float(double)>& voice)
{
    // The length truncates; at 44100 Hz a 0.1 s hit adds 4410 samples. A hit starting near the end
    // is cut at the buffer's end rather than written past it.
    const auto length = static_cast<juce::int64>(seconds * sampleRate);
    for (juce::int64 i = 0; i < length && start + i < static_cast<juce::int64>(out.size()); ++i)
        out[static_cast<size_t>(start + i)] += voice(static_cast<double>(i) / sampleRate);
}
} // namespace

juce::AudioBuffer<float> sine(int channels, int numSamples, double sampleRate, double frequency,
                              float amplitude)
{
    std::vector<float> mono(static_cast<size_t>(numSamples));
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = amplitude * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * frequency *
                                                          static_cast<double>(i) / sampleRate));
    return fromMono(channels, mono);
}

juce::AudioBuffer<float> noise(int channels, int numSamples, float amplitude)
{
    // One generator fills the channels in turn, so the channels differ from each other, yet every
    // call gives the same buffer.
    juce::Random random(noiseSeed);
    juce::AudioBuffer<float> buffer(channels, numSamples);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

juce::AudioBuffer<float> dc(int channels, int numSamples, float level)
{
    juce::AudioBuffer<float> buffer(channels, numSamples);
    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), level, numSamples);
    return buffer;
}

juce::AudioBuffer<float> chord(int channels, int numSamples, double sampleRate)
{
    // Each note adds its second harmonic at 0.3 and the sum is scaled by 0.2, so the peak stays
    // under 0.2 * 3 * 1.3 = 0.78.
    constexpr std::array<double, 3> frequencies{261.63, 329.63, 392.0};
    std::vector<float> mono(static_cast<size_t>(numSamples));
    for (size_t i = 0; i < mono.size(); ++i)
    {
        const auto t = static_cast<double>(i) / sampleRate;
        double sum = 0.0;
        for (const auto f : frequencies)
            sum += std::sin(juce::MathConstants<double>::twoPi * f * t) +
                   0.3 * std::sin(juce::MathConstants<double>::twoPi * 2.0 * f * t);
        mono[i] = static_cast<float>(0.2 * sum);
    }
    return fromMono(channels, mono);
}

juce::AudioBuffer<float> drums(int channels, int numSamples, double sampleRate, double bpm)
{
    // An eighth lasts half a beat, 30 / bpm seconds; at 48000 Hz and 120 bpm that is 12000
    // samples.
    const auto samplesPerEighth = sampleRate * 30.0 / bpm;
    const auto twoPi = juce::MathConstants<double>::twoPi;
    juce::Random random(noiseSeed);
    std::vector<float> mono(static_cast<size_t>(numSamples));

    const auto kick = [twoPi](double t)
    {
        // The phase integrates a pitch of 45 + 65 * exp(-t / 0.03) Hz, so the kick falls from 110
        // Hz to 45 Hz while its level decays over 120 ms.
        const auto phase = twoPi * (45.0 * t + 65.0 * 0.03 * (1.0 - std::exp(-t / 0.03)));
        return static_cast<float>(0.45 * std::exp(-t / 0.12) * std::sin(phase));
    };
    // Snare and hat capture `random` by reference, so its sequence advances across hits and the
    // output depends on the order of the addHit calls below.
    const auto snare = [twoPi, &random](double t)
    {
        const auto body = 0.18 * std::sin(twoPi * 190.0 * t) * std::exp(-t / 0.05);
        const auto rattle = 0.22 * (2.0 * random.nextDouble() - 1.0) * std::exp(-t / 0.08);
        return static_cast<float>(body + rattle);
    };
    const auto hat = [&random, previous = 0.0](double t) mutable
    {
        const auto white = 2.0 * random.nextDouble() - 1.0;
        // Subtracting the previous white sample is a first difference, which tilts the noise
        // toward high frequencies. Each addHit call wraps a fresh copy of `hat` in its
        // std::function, so `previous` starts at 0.0 on every hit.
        const auto bright = white - previous;
        previous = white;
        return static_cast<float>(0.06 * bright * std::exp(-t / 0.025));
    };

    // One bar of eighths: kick on 1, the "and" of 2 and 3; snare on 2 and 4; hat on every eighth.
    constexpr std::array<bool, 8> kicks{true, false, false, true, true, false, false, false};
    constexpr std::array<bool, 8> snares{false, false, true, false, false, false, true, false};

    // A hit is laid only while its start lies inside the buffer. Starts round to the nearest
    // sample, so eighths do not drift when samplesPerEighth is fractional.
    for (juce::int64 eighth = 0; eighth * samplesPerEighth < numSamples; ++eighth)
    {
        const auto start =
            static_cast<juce::int64>(std::llround(static_cast<double>(eighth) * samplesPerEighth));
        // The slot repeats every eight eighths, one bar of 4/4.
        const auto slot = static_cast<size_t>(eighth % 8);
        if (kicks[slot])
            addHit(mono, start, 0.4, sampleRate, kick);
        if (snares[slot])
            addHit(mono, start, 0.3, sampleRate, snare);
        addHit(mono, start, 0.1, sampleRate, hat);
    }
    return fromMono(channels, mono);
}
} // namespace host::signals
