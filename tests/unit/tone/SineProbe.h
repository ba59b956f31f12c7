#pragma once

#include <cmath>
#include <complex>
#include <numbers>

// Measures the complex response of a per-sample process at one frequency: a sine is played
// for a settling second, then the output is projected onto the input's sine and cosine over a
// whole second, so every integer frequency fits a whole number of cycles.
template <typename Process>
std::complex<double> measureResponse(Process&& process, double frequency, double sampleRate,
                                     double amplitude = 0.1)
{
    const auto length = static_cast<long>(sampleRate);
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (long n = 0; n < length; ++n)
        process(amplitude * std::sin(w * static_cast<double>(n)));
    std::complex<double> sum{};
    for (long n = length; n < 2 * length; ++n)
    {
        const double phase = w * static_cast<double>(n);
        const double y = process(amplitude * std::sin(phase));
        sum += y * std::complex<double>(std::sin(phase), std::cos(phase));
    }
    return sum * 2.0 / (static_cast<double>(length) * amplitude);
}

inline double decibels(double gain)
{
    return 20.0 * std::log10(gain);
}

// Amplitude of one frequency in a block, by projection onto its sine and cosine.
template <typename Container>
double amplitudeAt(const Container& samples, double frequency, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    std::complex<double> sum{};
    for (std::size_t n = 0; n < samples.size(); ++n)
        sum += samples[n] * std::polar(1.0, -w * static_cast<double>(n));
    return 2.0 * std::abs(sum) / static_cast<double>(samples.size());
}
