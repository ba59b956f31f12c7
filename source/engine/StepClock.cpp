/*
 * Turns the host's transport and the settings into a clock for each block. decideClock picks what
 * moves the position: the host's ppq while playing, an internal position while stopped with
 * runWhileStopped, or nothing. It also flags a reanchor on a clock change or a jump. measureGrid
 * then sizes the bar and step in quarters. waitForSnapPoint holds a new step length back until the
 * position reaches its next multiple, and finishBlock stores the position and clock flags that the
 * next startBlock compares against.
 */
#include "StepClock.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double defaultTempo = 120.0;

// Positions within this of a multiple of the new step count as on it, so that rounding in the
// host's position cannot push a Snap point a whole step late.
constexpr double snapTolerance = 1e-9;

// The host's position and ours drift apart by rounding; only a move beyond this, or beyond two
// samples' advance, is a jump that restarts the grid.
constexpr double smallestJump = 1e-6;

constexpr double slowestHz = 0.01;
constexpr double fastestHz = 40.0;

double timingFactor(std::int32_t timing)
{
    // Any timing other than 1 or 2 leaves the step as it is.
    if (timing == 1)
        return 1.5; // dotted
    if (timing == 2)
        return 0.6666666666666666; // triplet
    return 1.0;
}

} // namespace

double barLengthQuarters(std::int32_t numerator, std::int32_t denominator) noexcept
{
    // Both clamped to 1..64; 6/8 gives 4 * 6 / 8 = 3 quarters.
    const double beats = std::clamp(numerator, 1, 64);
    const double beatUnit = std::clamp(denominator, 1, 64);
    return 4.0 * beats / beatUnit;
}

double stepLengthQuarters(const EngineSettings& settings, double barQuarters) noexcept
{
    double step = 0.0;
    if (settings.extraRate > 0)
    {
        // extraRate 1 to 5 picks four bars, two bars, one bar, a half note or a thirty-second;
        // anything above 5 takes the last.
        const std::array<double, 5> extraSteps{4.0 * barQuarters, 2.0 * barQuarters, barQuarters, 2.0, 0.125};
        step = extraSteps[static_cast<std::size_t>(std::min(settings.extraRate, 5) - 1)];
    }
    else
    {
        const int r = std::clamp(settings.rateIndex, 0, 2);
        // rateIndex 0, 1, 2 gives 1, 0.5, 0.25 quarters; 0.5 dotted becomes 0.75.
        step = 1.0 / static_cast<double>(1 << r);
    }
    return step * timingFactor(settings.timing);
}

void StepClock::prepare(double newSampleRate, double newSmoothCoefficient) noexcept
{
    *this = StepClock{};
    sampleRate = newSampleRate;
    smoothCoefficient = newSmoothCoefficient;
}

void StepClock::startBlock(const EngineSettings& settings, const TransportInfo& transport) noexcept
{
    decideClock(settings, transport);
    measureGrid(settings, transport);
    firstSampleOfBlock = true;
}

void StepClock::decideClock(const EngineSettings& settings, const TransportInfo& transport) noexcept
{
    // A NaN, infinite or non-positive bpm falls back to 120.
    const bool tempoKnown = std::isfinite(transport.bpm) && transport.bpm > 0.0;
    const double tempo = tempoKnown ? transport.bpm : defaultTempo;

    block.hostClock =
        transport.isPlaying && transport.ppqValid && std::isfinite(transport.ppqPosition) && tempoKnown;
    block.internalClock = settings.runWhileStopped && !settings.rateModeHz && !transport.isPlaying;
    block.running = settings.rateModeHz || block.hostClock || block.internalClock;

    // The engine's own clock carries on from wherever the music stopped.
    if (block.internalClock && !wasInternalClock)
        internalPosition = wasHostClock ? lastPosition : (transport.ppqValid ? transport.ppqPosition : 0.0);

    // Quarters per sample; 120 bpm at 48 kHz gives about 4.17e-5.
    const double advance = tempo / (sampleRate * 60.0);
    position = 0.0;
    block.advancePerSample = 0.0;
    if (block.hostClock)
    {
        position = transport.ppqPosition;
        block.advancePerSample = advance;
    }
    else if (block.internalClock)
    {
        position = internalPosition;
        block.advancePerSample = advance;
    }

    // The host clock counts only when it starts; the internal clock counts either way.
    const bool clockChanged = (block.hostClock && !wasHostClock) || block.internalClock != wasInternalClock;
    // Measured against this block's own advance: without a clock the position stands still.
    const double largestStep = std::max(2.0 * block.advancePerSample, smallestJump);
    // Written as !(<=) so a NaN difference counts as a jump.
    const bool jumped = block.running && wasRunning && !(std::abs(position - lastPosition) <= largestStep);
    block.reanchor = (settings.runWhileStopped && clockChanged) || jumped;

    // Without a clock, a quarter is half a second, as at 120 bpm.
    const double samplesPerQuarter = block.running ? sampleRate * 60.0 / tempo : sampleRate * 0.5;
    block.samplesPerQuarter = std::max(samplesPerQuarter, 1.0);
}

void StepClock::measureGrid(const EngineSettings& settings, const TransportInfo& transport) noexcept
{
    const double numerator = std::clamp(transport.timeSigNumerator, 1, 64);
    const double denominator = std::clamp(transport.timeSigDenominator, 1, 64);
    block.barQuarters = barLengthQuarters(transport.timeSigNumerator, transport.timeSigDenominator);
    // At 120 bpm, 48 kHz and 4/4: 24000 samples per quarter gives 500 ms, times 4 is 2000 ms.
    block.barMs = block.samplesPerQuarter * 1000.0 / sampleRate * numerator * 4.0 / denominator;
    block.stepLength = stepLengthQuarters(settings, block.barQuarters);

    block.currentRevision = settings.soundRevision;
    block.snapRate = settings.snapRate;
    block.hzMode = settings.rateModeHz;
    block.hz = std::clamp(settings.rateHz, slowestHz, fastestHz);
    block.subdivisions = 1 << std::clamp(settings.rateIndex, 0, 2);
    block.plainSubdivisions = settings.extraRate == 0 && settings.timing == 0;
}

void StepClock::waitForSnapPoint(double wantedStep) noexcept
{
    // The anchor is computed once per requested step; repeated calls with the same step wait for
    // the same point.
    if (!(snapPending && pendingStep == wantedStep))
    {
        pendingStep = wantedStep;
        // Next multiple of the step at or after the position; at 3.2 with step 1 the anchor is 4,
        // and 3.9999999995 switches at once.
        pendingAnchor = std::ceil((position - snapTolerance) / wantedStep) * wantedStep;
        snapPending = true;
    }
    if (position + snapTolerance >= pendingAnchor)
    {
        stepQuarters = wantedStep;
        gridAnchor = pendingAnchor;
        snapPending = false;
    }
}

void StepClock::finishBlock() noexcept
{
    // Read by the next block's jump test and by the internal clock's start.
    lastPosition = position;
    if (block.internalClock)
        internalPosition = position;
    wasHostClock = block.hostClock;
    wasInternalClock = block.internalClock;
}
