#pragma once

#include "HeavyModel.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>

// The tone stage of the legacy sound revision: rational clippers at fixed gains, one-pole
// cascades that sweep over the whole Build range, and the neural Heavy drive only when the
// document asks for it. The engine holds one by value.
class LegacyBuild
{
public:
    static constexpr int maxChannels = 2;

    LegacyBuild() = default;

    // Back to the defaults, and the two models prepared for the rate.
    void prepare(double sampleRate);

    // Every sample in both sound revisions, right after the engine's slews. appliedDrive is
    // the engine's per-sample value (0 while buildMix is 0 or below). Also decides whether
    // the models run on this sample.
    void runControlBlock(double buildMix, double build, double appliedDrive,
                         std::span<const double, 3> characterWeights,
                         std::span<const double, 3> filterWeights, bool driveModel) noexcept;

    // Whether the last control step ran with Build in and found its targets refreshed for its
    // own Build value: further steps with the same arguments then only glide the two
    // coefficients and count, which runSteadySteps does for `count` of them.
    bool canRunSteadySteps() const noexcept { return targetsCurrent; }
    void runSteadySteps(int count) noexcept;

    // Legacy sound revision only: the wet sample of channel c for its input sample x, after
    // runControlBlock for this sample.
    double processChannel(int channel, double x, double buildMix, std::span<const double, 3> characterWeights,
                          std::span<const double, 3> filterWeights, bool driveModel) noexcept;

    // Once per block: clears the states of a channel and resets its model when a NaN, an
    // infinity or an absurd value has got into them (see StateLimits.h).
    void resetIfUnusable() noexcept;

    // R(u) = u (u^2 + 27) / (9 u^2 + 27) of an input limited to -3..3.
    static double clip(double u) noexcept;

    bool isHeavyActive() const noexcept { return legacyHeavyActive; }
    double getLpCoefficient() const noexcept { return legacyLpCoefficient; }
    double getHpCoefficient() const noexcept { return legacyHpCoefficient; }
    double getLpTarget() const noexcept { return legacyLpTarget; }
    double getHpTarget() const noexcept { return legacyHpTarget; }
    std::int32_t getRefreshCounter() const noexcept { return legacyRefreshCounter; }

private:
    void refreshTargets(double build, std::span<const double, 3> filterWeights) noexcept;
    double heavySlot(int channel, double x) noexcept;
    double shapeCharacters(double x, double heavyValue,
                           std::span<const double, 3> characterWeights) const noexcept;
    void followInput(int channel, double x) noexcept;
    bool channelIsUsable(std::size_t channel) const noexcept;

    std::array<HeavyModel, maxChannels> legacyHeavy{};
    bool legacyHeavyActive = false;
    double sampleRate = 48000.0;
    double slewStep10ms = 0.0;
    double legacyLpCoefficient = 0.05;
    double legacyLpTarget = 0.05;
    double legacyShelfG = 0.16;
    double legacyHpCoefficient = 0.05;
    double legacyHpTarget = 0.05;
    std::array<double, maxChannels> legacyHpState1{};
    std::array<double, maxChannels> legacyHpState2{};
    std::array<double, maxChannels> legacyLpState1{};
    std::array<double, maxChannels> legacyLpState2{};
    std::array<double, maxChannels> legacyShelfState{};
    std::int32_t legacyRefreshCounter = 0;

    // Per-sample values of the control block, read by the chain.
    double appliedDrive = 0.0;
    double driveGain = 1.0;
    double makeup = 1.0;
    double opening = 0.0;
    // What the targets were last refreshed for; NaN: not since preparation.
    double targetsBuild = std::numeric_limits<double>::quiet_NaN();
    bool targetsFollowHighPass = false;
    bool targetsCurrent = false;
    bool heavyRuns = false;
};
