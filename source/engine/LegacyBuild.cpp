/*
 * Implements the legacy tone stage one sample at a time: runControlBlock must run before
 * processChannel on every sample, because it sets the drive gain, makeup, opening and Heavy
 * decision that processChannel reads, and glides the low- and high-pass coefficients toward
 * targets that refreshTargets recomputes every 32 steps. processChannel blends the dry sample with
 * the character shapers by appliedDrive. It then runs the result through a two-pole low-pass
 * cascade and a shelf, and mixes in high-pass and band paths by the filter weights. While Build is
 * out, followInput keeps the states on the input, and resetIfUnusable clears any channel whose
 * state went bad.
 */
#include "LegacyBuild.h"

#include "StateLimits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double heavyMakeup = 2.8183829312644537; // +9 dB
constexpr double plus10dB = 2.16227766016838;
constexpr double clipLimit = 3.0; // R(+-3) = +-1, the top of the clipper's curve

// Coefficient of a one-pole smoother y += (x - y) * a; for 1 kHz at 48 kHz, a = 1 - exp(-0.1309) ≈
// 0.1227.
double onePoleCoefficient(double frequency, double sampleRate) noexcept
{
    return 1.0 - std::exp(-2.0 * std::numbers::pi * frequency / sampleRate);
}
} // namespace

void LegacyBuild::prepare(double newSampleRate)
{
    // Back to the construction values field by field: a whole fresh path would be a large
    // temporary on the caller's stack. The models are reset by their own preparation.
    legacyHeavyActive = false;
    legacyLpCoefficient = 0.05;
    legacyLpTarget = 0.05;
    legacyShelfG = 0.16;
    legacyHpCoefficient = 0.05;
    legacyHpTarget = 0.05;
    legacyHpState1 = {};
    legacyHpState2 = {};
    legacyLpState1 = {};
    legacyLpState2 = {};
    legacyShelfState = {};
    legacyRefreshCounter = 0;
    appliedDrive = 0.0;
    driveGain = 1.0;
    makeup = 1.0;
    opening = 0.0;
    heavyRuns = false;
    // NaN compares unequal to every Build value, so targetsCurrent stays false until the first
    // refresh.
    targetsBuild = std::numeric_limits<double>::quiet_NaN();
    targetsFollowHighPass = false;
    targetsCurrent = false;
    sampleRate = newSampleRate;
    // Each control step moves a coefficient by this share of its remaining distance, 1/480 at 48
    // kHz, so it takes about 10 ms of samples to get most of the way.
    slewStep10ms = 1.0 / (0.01 * newSampleRate);
    for (auto& model : legacyHeavy)
        model.prepare(newSampleRate);
}

double LegacyBuild::clip(double u) noexcept
{
    const double v = std::clamp(u, -clipLimit, clipLimit);
    const double v2 = v * v;
    // R is odd with slope 1 at 0; at v = 3 its value is 1 and its slope is 0, so the clamp joins
    // it without a kink.
    return v * (v2 + 27.0) / (9.0 * v2 + 27.0);
}

void LegacyBuild::runControlBlock(double buildMix, double build, double newAppliedDrive,
                                  std::span<const double, 3> characterWeights,
                                  std::span<const double, 3> filterWeights, bool driveModel) noexcept
{
    // Also false for a NaN mix, which takes the bypass branch.
    if (buildMix > 0.0)
    {
        // The counter is 0 on the first step after Build comes in, so the targets are refreshed at
        // once and then every 32 steps.
        if (legacyRefreshCounter == 0)
            refreshTargets(build, filterWeights);
        legacyRefreshCounter = (legacyRefreshCounter + 1) % 32;
        legacyLpCoefficient += (legacyLpTarget - legacyLpCoefficient) * slewStep10ms;
        legacyHpCoefficient += (legacyHpTarget - legacyHpCoefficient) * slewStep10ms;
        // Only when the stored targets match this exact Build and high-pass choice can
        // runSteadySteps stand in for further control steps.
        targetsCurrent = build == targetsBuild && (filterWeights[0] < 1.0) == targetsFollowHighPass;
        appliedDrive = newAppliedDrive;
        // driveGain runs from 1 to 32, and makeup is its fourth root inverted, 32^-0.25 ≈ 0.42 at
        // full drive.
        driveGain = 1.0 + 31.0 * appliedDrive;
        makeup = 1.0 / std::sqrt(std::sqrt(driveGain));
        // Zero up to Build 0.85, then linear to 1 at Build 1; Build 0.925 gives 0.5.
        opening = std::clamp((build - 0.85) / 0.15, 0.0, 1.0);
    }
    else
    {
        targetsCurrent = false;
        // Zeroed so the next step with Build in refreshes the targets straight away.
        legacyRefreshCounter = 0;
        appliedDrive = 0.0;
        driveGain = 1.0;
        makeup = 1.0;
        opening = 0.0;
    }

    heavyRuns = driveModel && characterWeights[2] > 0.0 && buildMix > 0.0 && appliedDrive > 0.0;
    if (heavyRuns)
    {
        legacyHeavyActive = true;
    }
    else if (legacyHeavyActive)
    {
        // The models are reset once, when the Heavy drive stops, so a later start begins from a
        // clear history.
        for (auto& model : legacyHeavy)
            model.reset();
        legacyHeavyActive = false;
    }
}

void LegacyBuild::runSteadySteps(int count) noexcept
{
    // Everything else the steps would set follows from the same arguments as before, and a
    // refresh would find the same targets.
    legacyRefreshCounter = (legacyRefreshCounter + count) % 32;
    for (int n = 0; n < count; ++n)
    {
        // The same glide as runControlBlock, step for step; when rounding leaves both coefficients
        // unchanged, no further step can move them.
        const double lp = legacyLpCoefficient + (legacyLpTarget - legacyLpCoefficient) * slewStep10ms;
        const double hp = legacyHpCoefficient + (legacyHpTarget - legacyHpCoefficient) * slewStep10ms;
        if (lp == legacyLpCoefficient && hp == legacyHpCoefficient)
            break; // at rest: every further step leaves them as they are
        legacyLpCoefficient = lp;
        legacyHpCoefficient = hp;
    }
}

void LegacyBuild::refreshTargets(double build, std::span<const double, 3> filterWeights) noexcept
{
    // Trapezoidal gain of the shelf at min(0.1 fs, 2500 Hz); at 48 kHz tan(pi * 2500 / 48000) ≈
    // 0.165.
    legacyShelfG = std::tan(std::numbers::pi * std::min(0.1 * sampleRate, 2500.0) / sampleRate);
    // Exponential sweep from 180 Hz at Build 0 to min(0.4 fs, 16 kHz) at Build 1; at 48 kHz Build
    // 0.5 gives about 1.7 kHz.
    const double lowPassHz = 180.0 * std::pow(std::min(0.4 * sampleRate, 16000.0) / 180.0, build);
    legacyLpTarget = onePoleCoefficient(lowPassHz, sampleRate);
    targetsBuild = build;
    targetsFollowHighPass = filterWeights[0] < 1.0;
    // A held Low-pass freezes the high-pass, so a later switch glides from where it was.
    if (targetsFollowHighPass)
    {
        // Falls from 8 kHz at Build 0 to 20 Hz at Build 1, 400 Hz at Build 0.5, and is held below
        // 0.4 fs.
        const double highPassHz = 8000.0 * std::pow(0.0025, build);
        legacyHpTarget = onePoleCoefficient(std::min(0.4 * sampleRate, highPassHz), sampleRate);
    }
}

double LegacyBuild::processChannel(int channel, double x, double buildMix,
                                   std::span<const double, 3> characterWeights,
                                   std::span<const double, 3> filterWeights, bool driveModel) noexcept
{
    const auto c = static_cast<std::size_t>(channel);
    if (!(buildMix > 0.0))
    {
        // The states are set to track the input, so Build coming back in starts without a step.
        followInput(channel, x);
        return x;
    }

    const double heavyValue = heavySlot(channel, x);
    const double shaped = shapeCharacters(x, heavyValue, characterWeights);
    // With appliedDrive 0 the shaped sample drops out and s is x.
    const double s = x + (shaped - x) * appliedDrive;

    legacyLpState1[c] += (s - legacyLpState1[c]) * legacyLpCoefficient;
    legacyLpState2[c] += (legacyLpState1[c] - legacyLpState2[c]) * legacyLpCoefficient;
    const double lp = legacyLpState2[c];
    // Near the top of Build the low-pass opens toward the unfiltered s.
    double lowPath = lp + (s - lp) * opening;

    // Trapezoidal one-pole low-pass at the shelf frequency; the state update 2y - state keeps its
    // integrator.
    const double shelfLow = (legacyShelfState[c] + legacyShelfG * lowPath) / (1.0 + legacyShelfG);
    legacyShelfState[c] = 2.0 * shelfLow - legacyShelfState[c];
    if (!driveModel)
        lowPath += (lowPath - shelfLow) * plus10dB * opening * opening;

    // A pure Low-pass returns before the high-pass states are updated, so they hold their values,
    // matching the frozen high-pass target.
    if (filterWeights[0] >= 1.0)
        return lowPath;

    // Two one-pole high-passes in cascade, each the input minus its own smoothed state.
    const double hp1 = s - legacyHpState1[c];
    legacyHpState1[c] += hp1 * legacyHpCoefficient;
    const double hp2 = hp1 - legacyHpState2[c];
    legacyHpState2[c] += hp2 * legacyHpCoefficient;
    const double highPath = hp2 + (s - hp2) * opening;

    // The difference of the two low-pass stages peaks between the bands; doubling brings it toward
    // unity.
    const double band = 2.0 * (legacyLpState1[c] - legacyLpState2[c]);
    const double peakPath = band + (s - band) * opening;

    // Weight 1 takes the high path, 0 the low and 2 the peak.
    return filterWeights[1] * highPath + filterWeights[0] * lowPath + filterWeights[2] * peakPath;
}

double LegacyBuild::heavySlot(int channel, double x) noexcept
{
    if (heavyRuns)
        return heavyMakeup * legacyHeavy[static_cast<std::size_t>(channel)].process(x);
    // Without the model the Heavy slot falls back to the clipper at the full drive gain.
    return clip(driveGain * x) * makeup;
}

double LegacyBuild::shapeCharacters(double x, double heavyValue,
                                    std::span<const double, 3> characterWeights) const noexcept
{
    if (characterWeights[2] >= 1.0)
        return heavyValue;
    // Warm runs from gain 1 to 4 and is divided by its square root, 2 at full drive; grit runs to
    // 12 and is divided by its fourth root, about 1.86.
    const double warmGain = 1.0 + 3.0 * appliedDrive;
    const double gritGain = 1.0 + 11.0 * appliedDrive;
    const double warm = clip(warmGain * x) / std::sqrt(warmGain);
    const double grit = clip(gritGain * x) / std::sqrt(std::sqrt(gritGain));
    return characterWeights[1] * grit + characterWeights[0] * warm + characterWeights[2] * heavyValue;
}

void LegacyBuild::followInput(int channel, double x) noexcept
{
    const auto c = static_cast<std::size_t>(channel);
    // With the first high-pass state at x and the second at 0, the next sample's high-pass output
    // starts near 0.
    legacyHpState1[c] = x;
    legacyHpState2[c] = 0.0;
    legacyLpState1[c] = x;
    legacyLpState2[c] = x;
    legacyShelfState[c] = x;
}

void LegacyBuild::resetIfUnusable() noexcept
{
    // The channels share nothing that the signal reaches, so each is checked and reset alone,
    // back to the states of a prepared path; the coefficients follow the settings alone.
    for (std::size_t c = 0; c < maxChannels; ++c)
    {
        if (channelIsUsable(c))
            continue;
        // Zero is what prepare leaves, since it starts these states from their empty defaults.
        legacyHpState1[c] = 0.0;
        legacyHpState2[c] = 0.0;
        legacyLpState1[c] = 0.0;
        legacyLpState2[c] = 0.0;
        legacyShelfState[c] = 0.0;
        legacyHeavy[c].reset();
    }
}

bool LegacyBuild::channelIsUsable(std::size_t c) const noexcept
{
    using stateLimits::isUsable;
    return isUsable(legacyHpState1[c]) && isUsable(legacyHpState2[c]) && isUsable(legacyLpState1[c]) &&
           isUsable(legacyLpState2[c]) && isUsable(legacyShelfState[c]) && legacyHeavy[c].hasUsableState();
}
