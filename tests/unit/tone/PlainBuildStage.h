/*
 * A per-sample reference for a Build stage. Each process call handles one frame of one or two
 * channels. Every 32 calls it recomputes filter and resonator gains from Build. Each channel's
 * sample then goes through three character shapers, is blended with the dry sample by drive, and
 * is level-matched by one gain that both channels share. Finally three filter paths are mixed by
 * the filter weights and a tone shelf is added on top. The counter, power followers, gain,
 * harmonic mix and Heavy activity are shared by both channels, while shaper, filter and resonator
 * states are kept per channel.
 */
#pragma once

#include "HeavyModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// The Build stage written out plainly, one step after another in the order of one call, to
// check the fast one against. Shapers and filters are spelled out here again on purpose.
class PlainBuildStage
{
public:
    // Smoothing coefficients use time constants of 40 ms for power and 8 ms for gain. For example,
    // at 48 kHz the power follower moves about 1/1920 per sample.
    explicit PlainBuildStage(double rate) : sr(rate)
    {
        for (auto& model : heavy)
            model.prepare(rate);
        powerCoefficient = 1.0 - std::exp(-1.0 / (0.04 * sr));
        gainCoefficient = 1.0 - std::exp(-1.0 / (0.008 * sr));
        // Harmonic n is weighted 1/n^1.3, for example 1, 0.406, 0.240 for the first three.
        for (int n = 1; n <= 6; ++n)
            harmonicWeight[n - 1] = 1.0 / std::pow(static_cast<double>(n), 1.3);
        dcPole = std::exp(-2.0 * std::numbers::pi * 12.0 / sr);
        emphasisCoefficient = 1.0 - std::exp(-2.0 * std::numbers::pi * 1600.0 / sr);
        // Tone corners are capped at 0.4·sr, so a low rate cannot push them past Nyquist.
        toneLow = 1.0 - std::exp(-2.0 * std::numbers::pi * std::min(0.4 * sr, 150.0) / sr);
        toneHigh = 1.0 - std::exp(-2.0 * std::numbers::pi * std::min(0.4 * sr, 2500.0) / sr);
    }

    void process(const double* dry, double* wet, int channels, const std::array<double, 3>& cw,
                 const std::array<double, 3>& fw, bool harmonicMode, double b, double D)
    {
        // Because counter starts at 0, the first call always refreshes. Between refreshes the
        // gains stay fixed, even if b changes.
        if (counter == 0)
            refresh(fw, harmonicMode, b);
        counter = (counter + 1) % 32;

        // harmonicMix moves at most 1/(0.02·sr) per call, so a full 0 ↔ 1 change takes 20 ms (960
        // samples at 48 kHz).
        const double step = 1.0 / (0.02 * sr);
        harmonicMix += std::clamp((harmonicMode ? 1.0 : 0.0) - harmonicMix, -step, step);
        // Resonator state is cleared only on the call where the mix first reaches 0, so a later
        // restart begins from silence.
        if (harmonicMix == 0.0 && harmonicWasActive)
            resonators = {};
        harmonicWasActive = harmonicMix > 0.0;

        // Both Heavy models are reset once, on the first call where the drive or the Heavy weight
        // drops to 0.
        if (D > 0.0 && cw[2] > 0.0)
            heavyActive = true;
        else if (heavyActive)
        {
            for (auto& model : heavy)
                model.reset();
            heavyActive = false;
        }

        double driven[2] = {};
        double pIn = 0.0;
        double pOut = 0.0;
        for (int c = 0; c < channels; ++c)
        {
            const double x = dry[c];
            // Warm
            const double u = x * (1.0 + 28.0 * D);
            const double warmY = adaa(u, previous[c][0], warmF, warmAnti);
            // A one-pole DC blocker with a 12 Hz pole: w[n] = pole·w[n−1] + y[n] − y[n−1].
            const double w = dcPole * warmDc[c] + (warmY - warmPrevious[c]);
            warmPrevious[c] = warmY;
            warmDc[c] = w;
            // Grit
            emphasis[c] += (x - emphasis[c]) * emphasisCoefficient;
            // Adds 0.5·D times the part of x above the 1600 Hz one-pole, then applies gain 1 + 40D
            // (41 at D = 1).
            const double v = (x + 0.5 * D * (x - emphasis[c])) * (1.0 + 40.0 * D);
            const double g = adaa(v, previous[c][1], gritF, gritAnti);
            // Heavy
            const double h = heavyActive ? 2.8183829312644537 * heavy[c].process(x) : x;
            const double shaped = cw[1] * g + cw[0] * w + cw[2] * h;
            // At D = 0 this gives exactly x, whatever the character weights are.
            driven[c] = x + (shaped - x) * D;
            pIn += x * x;
            pOut += driven[c] * driven[c];
        }

        inputPower += (pIn - inputPower) * powerCoefficient;
        outputPower += (pOut - outputPower) * powerCoefficient;
        // The gain target is √(input power / output power), clamped to [2⁻⁷, 2]. It falls back to
        // 1 when the output power is negligible.
        const double target =
            outputPower > 1e-14 ? std::clamp(std::sqrt(inputPower / outputPower), 0.0078125, 2.0) : 1.0;
        // The first frame with real input snaps the gain to its target. gainPending is never set
        // again, so every later frame glides toward the target.
        if (gainPending && pIn > 1e-10)
        {
            gain = target;
            gainPending = false;
        }
        else
            gain += (target - gain) * gainCoefficient;

        // A smoothstep over b from 0.55 to 0.78. For example b = 0.665 gives a fade of 0.5, and at
        // 1 the low and high paths pass `in` unchanged.
        double t = std::clamp((b - 0.55) / 0.23, 0.0, 1.0);
        const double fade = t * t * (3.0 - 2.0 * t);
        for (int c = 0; c < channels; ++c)
        {
            const double in = driven[c] * gain;
            // k is the damping: √2 for the low-pass and high-pass, 1.1 for the peak.
            const Svf lp = svf(filters[c][0], in, filterG[0], 1.4142135623730951);
            const double lowPath = lp.low + (in - lp.low) * fade;
            const Svf hp = svf(filters[c][1], in, filterG[1], 1.4142135623730951);
            const double highPath = hp.high + (in - hp.high) * fade;
            const Svf pk = svf(filters[c][2], in, filterG[2], 1.1);
            const double P = 1.1 * pk.band;
            double H = 0.0;
            // Resonators run only while there is peak weight and harmonic mix, and otherwise keep
            // their state.
            if (fw[2] > 0.0 && harmonicMix > 0.0)
                for (int n = 0; n < 6; ++n)
                    H += harmonicWeight[n] * resonatorFade[n] * 0.04 *
                         svf(resonators[c][n], in, resonatorG[n], 0.04).band;
            const double peakPath = in + (1.0 - harmonicMix) * 1.51188643150958 * P + harmonicMix * 2.8 * H;
            const double y = fw[0] * lowPath + fw[1] * highPath + fw[2] * peakPath;

            // lo is a 150 Hz one-pole low-pass of y, and hi is y minus a 2500 Hz one-pole.
            tone[c][0] += (y - tone[c][0]) * toneLow;
            const double lo = tone[c][0];
            tone[c][1] += (y - tone[c][1]) * toneHigh;
            const double hi = y - tone[c][1];
            const double shelf = fw[0] * 2.16227766016838 * hi +
                                 fw[1] * (0.9952623149688795 * lo + 0.5848931924611136 * hi) +
                                 fw[2] * 0.5848931924611136 * hi;
            // toneAmount is 0 for b ≤ 0.75, so below that the output is y alone.
            wet[c] = y + toneAmount * shelf;
        }
    }

private:
    struct State
    {
        double s1 = 0.0;
        double s2 = 0.0;
    };
    struct Svf
    {
        double low, band, high;
    };

    // A trapezoidal state-variable filter. It solves the band output in closed form from the two
    // states, updates each state to twice its output minus its old value, and derives high as v −
    // k·band − low.
    static Svf svf(State& s, double v, double g, double k)
    {
        const double band = (g * (v - s.s2) + s.s1) / (1.0 + g * (g + k));
        const double low = s.s2 + g * band;
        s.s1 = 2.0 * band - s.s1;
        s.s2 = 2.0 * low - s.s2;
        return {low, band, v - k * band - low};
    }

    // Sigmoid with a 0.25 offset. warmAnti is its antiderivative, because the derivative of √((u +
    // .25)² + 1) is (u + .25)/√(...).
    static double warmF(double u)
    {
        return (u + 0.25) / std::sqrt((u + 0.25) * (u + 0.25) + 1.0) - 0.24253562503633297;
    }
    static double warmAnti(double u)
    {
        return std::sqrt((u + 0.25) * (u + 0.25) + 1.0) - 0.24253562503633297 * u;
    }
    // A cubic soft clip that holds at ±2/3 for |v| ≥ 1.
    static double gritF(double v)
    {
        return std::abs(v) < 1.0 ? v - v * v * v / 3.0 : std::copysign(2.0 / 3.0, v);
    }
    static double gritAnti(double v)
    {
        const double v2 = v * v; // v^4 as (v^2)^2
        // The two pieces meet at |v| = 1: 1/2 − 1/12 = 2/3 − 1/4 = 5/12.
        return std::abs(v) < 1.0 ? v2 / 2.0 - v2 * v2 / 12.0 : 2.0 * std::abs(v) / 3.0 - 0.25;
    }

    // First-order antiderivative anti-aliasing: the difference quotient of the antiderivative
    // between the previous and the current input. When the inputs are within 1e-5 it uses f at
    // their midpoint instead of dividing by a near-zero step. p holds the previous input for each
    // channel and shaper.
    template <typename F, typename A> static double adaa(double u, double& p, F f, A antiderivative)
    {
        const double out =
            std::abs(u - p) > 1e-5 ? (antiderivative(u) - antiderivative(p)) / (u - p) : f((u + p) / 2.0);
        p = u;
        return out;
    }

    // A prewarped one-pole gain. f is capped at 0.4·sr so tan stays finite.
    double warpedGain(double f) const { return std::tan(std::numbers::pi * std::min(0.4 * sr, f) / sr); }

    void refresh(const std::array<double, 3>& fw, bool harmonicMode, double b)
    {
        const double D = std::clamp(b / 0.78, 0.0, 1.0);
        // The low-pass corner sweeps from 180 Hz up to 18 kHz (or 0.4·sr). For example b = 0.39
        // gives D = 0.5 and 180·√100 = 1800 Hz at 48 kHz.
        filterG[0] = warpedGain(180.0 * std::pow(std::min(0.4 * sr, 18000.0) / 180.0, D));
        // The high-pass corner falls from 12 kHz at D = 0 to 60 Hz at D = 1.
        filterG[1] = warpedGain(12000.0 * std::pow(0.005, D));
        filterG[2] = warpedGain(100.0 * std::pow(90.0, b));
        // Resonator gains are refreshed only while there is peak weight and the harmonic mode is
        // on or still fading out.
        if (fw[2] > 0.0 && (harmonicMode || harmonicMix > 0.0))
        {
            const double f0 = 60.0 * std::pow(150.0, b);
            for (int n = 1; n <= 6; ++n)
            {
                const double fn = n * f0;
                resonatorG[n - 1] = warpedGain(fn);
                // A smoothstep fade for harmonics between 0.32·sr and 0.40·sr. At 48 kHz, a
                // harmonic at 15360 Hz is still full and one at 19200 Hz is silent.
                const double t = std::clamp((fn - 0.32 * sr) / (0.08 * sr), 0.0, 1.0);
                resonatorFade[n - 1] = 1.0 - t * t * (3.0 - 2.0 * t);
            }
        }
        const double t = std::clamp(4.0 * (b - 0.75), 0.0, 1.0);
        toneAmount = t * t * (3.0 - 2.0 * t);
    }

    double sr;
    HeavyModel heavy[2];
    double powerCoefficient, gainCoefficient, dcPole, emphasisCoefficient, toneLow, toneHigh;
    double harmonicWeight[6] = {};
    double filterG[3] = {};
    double resonatorG[6] = {};
    double resonatorFade[6] = {};
    State filters[2][3] = {};
    std::array<std::array<State, 6>, 2> resonators{};
    double tone[2][2] = {};
    // previous[c][0] holds the warm shaper's last input and previous[c][1] the grit shaper's.
    double previous[2][2] = {};
    double warmPrevious[2] = {};
    double warmDc[2] = {};
    double emphasis[2] = {};
    double inputPower = 0.0;
    double outputPower = 0.0;
    double gain = 1.0;
    bool gainPending = true;
    double harmonicMix = 0.0;
    bool harmonicWasActive = false;
    double toneAmount = 0.0;
    int counter = 0;
    bool heavyActive = false;
};
