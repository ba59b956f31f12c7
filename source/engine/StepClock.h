#pragma once

// StepClock, the engine's clock and step grid, with the position arithmetic it is built on.

#include "EngineSettings.h"
#include "TransportInfo.h"

#include <cmath>
#include <cstdint>
#include <functional>

// std::floor, cheaper where the processor has no rounding instruction (x86 before SSE4.1):
// musical positions stay far below 2^52, where truncation through an integer is exact.
inline double floorOf(double x)
{
    if (!(std::abs(x) < 0x1p52))
        return std::floor(x);
    const double truncated = static_cast<double>(static_cast<std::int64_t>(x));
    return truncated > x ? truncated - 1.0 : truncated;
}

// Position within the current step (or beat), also for positions before the host's zero.
inline double fractionalPart(double x)
{
    return x - floorOf(x);
}

// Step lengths are compared exactly on purpose: any change of rate, however small, is a new
// grid (std::equal_to keeps the comparison without a float-equality warning in strict builds).
inline bool sameLength(double a, double b) noexcept
{
    return std::equal_to<double>{}(a, b);
}

// Quarter notes in one bar; each part of the metre is clamped to 1..64 first.
double barLengthQuarters(std::int32_t numerator, std::int32_t denominator) noexcept;

// The step the settings ask for, in quarter notes, with `barQuarters` in a bar. The grid and the
// editor's envelope both measure steps here, so the picture keeps the grid's rates.
double stepLengthQuarters(const EngineSettings& settings, double barQuarters) noexcept;

// Where one sample sits in the rhythm.
struct StepPosition
{
    double phase = 0.0;    // 0 (step start) .. 1 inside the current step
    double panSteps = 0.0; // position in steps that the pan swing follows
    double stepMs = 0.0;   // duration of the current step
    double barMs = 0.0;    // duration of one bar
};

// The engine's clock and step grid: where the musical position comes from (the host, the
// engine's own clock while the host is stopped, or a free rate in Hz), how the grid of steps is
// laid over it, and the phase and step duration of every sample.
class StepClock
{
public:
    // Full reset for a new sample rate.
    void prepare(double newSampleRate, double newSmoothCoefficient) noexcept;

    // The once-per-block clock decision; the settings and transport count for the whole block.
    void startBlock(const EngineSettings& settings, const TransportInfo& transport) noexcept;

    // Whether the effect runs in this block; otherwise it passes the dry signal.
    bool isRunning() const noexcept { return block.running; }

    // Grid, free rate, phase and durations of the current sample; call once per sample.
    StepPosition nextSample() noexcept;

    // Moves on to the next sample's position.
    void advance() noexcept { position += block.advancePerSample; }

    // End-of-block bookkeeping; also after a block without samples.
    void finishBlock() noexcept;

    // The grid as it stands while it simply continues: the current sound, synchronised, past the
    // block's first sample, the step as the settings want it and no Snap pending. Then nothing
    // but the position moves until the block ends, and nextSample can be skipped.
    struct SteadyGrid
    {
        double position = 0.0; // of the next sample, in quarter notes
        double advancePerSample = 0.0;
        double gridAnchor = 0.0;
        double stepQuarters = 0.5;
        double stepMs = 0.0;
        double barMs = 0.0;
    };
    bool isSteady() const noexcept
    {
        return !firstSampleOfBlock && block.running && block.currentRevision && !block.hzMode &&
               !snapPending && sameLength(stepQuarters, block.stepLength);
    }
    SteadyGrid steadyGrid() const noexcept
    {
        return {position, block.advancePerSample, gridAnchor, stepQuarters, stepDurationMs(), block.barMs};
    }
    // After a steady run: where the next sample is, and where the last one was.
    void finishSteadyRun(double nextPosition, double lastSamplePosition) noexcept
    {
        position = nextPosition;
        lastBeatFraction = fractionalPart(lastSamplePosition);
    }

private:
    struct BlockClock
    {
        bool hostClock = false;
        bool internalClock = false;
        bool running = false;
        bool reanchor = false;
        bool currentRevision = false;
        bool snapRate = false;
        bool hzMode = false;
        bool plainSubdivisions = false; // legacy grid in plain divisions of the beat
        std::int32_t subdivisions = 2;  // legacy grid steps per quarter note
        double advancePerSample = 0.0;
        double samplesPerQuarter = 0.0; // at least 1
        double stepLength = 0.5;        // the step the settings ask for, in quarter notes
        double barQuarters = 4.0;
        double barMs = 2000.0;
        double hz = 2.0;
    };

    void decideClock(const EngineSettings& settings, const TransportInfo& transport) noexcept;
    void measureGrid(const EngineSettings& settings, const TransportInfo& transport) noexcept;
    double followCurrentGrid() noexcept;
    void waitForSnapPoint(double wantedStep) noexcept;
    double followLegacyGrid(double beatFraction) noexcept;
    double followHzClock(double gridSteps) noexcept;
    double stepDurationMs() const noexcept;

    double gridAnchor = 0.0;
    double lastPosition = 0.0;
    double pendingStep = 0.0;
    double pendingAnchor = 0.0;
    bool snapPending = false;
    double internalPosition = 0.0;
    bool wasHostClock = false;
    bool wasInternalClock = false;
    double hzPhase = 0.0;
    double smoothedHz = 2.0;
    bool wasHzMode = false;
    double sampleRate = 48000.0;
    double smoothCoefficient = 0.0;
    double lastBeatFraction = 0.0;
    bool wasRunning = false;
    bool legacySimpleGrid = true;
    std::int32_t legacySubdivisions = 2;
    double stepQuarters = 0.5;

    double position = 0.0; // of the current sample, in quarter notes
    bool firstSampleOfBlock = true;
    BlockClock block;
};

// Per sample, so kept where the engine's loop can inline them.

inline StepPosition StepClock::nextSample() noexcept
{
    const double beatFraction = fractionalPart(position);
    const double gridSteps = block.currentRevision ? followCurrentGrid() : followLegacyGrid(beatFraction);
    wasRunning = block.running;
    lastBeatFraction = beatFraction;
    firstSampleOfBlock = false;

    StepPosition result;
    double steps = gridSteps;
    if (block.hzMode)
    {
        steps = followHzClock(gridSteps);
        result.panSteps = steps;
    }
    else
    {
        // The legacy pan swing counts whole steps from the host's zero, whatever the grid.
        result.panSteps = block.currentRevision ? gridSteps : position / stepQuarters;
    }
    wasHzMode = block.hzMode;

    result.phase = fractionalPart(steps);
    result.stepMs = stepDurationMs();
    result.barMs = block.barMs;
    return result;
}

inline double StepClock::followCurrentGrid() noexcept
{
    const double wantedStep = block.stepLength;
    const bool continues = block.running && wasRunning && !(firstSampleOfBlock && block.reanchor);
    if (!continues)
    {
        // Steps up to a bar line up with the host's bars; longer ones start where we (re)started.
        stepQuarters = wantedStep;
        gridAnchor = wantedStep > block.barQuarters ? position : 0.0;
        snapPending = false;
    }
    else if (sameLength(wantedStep, stepQuarters))
    {
        snapPending = false;
    }
    else if (!block.snapRate)
    {
        stepQuarters = wantedStep;
        gridAnchor = position;
        snapPending = false;
    }
    else
    {
        waitForSnapPoint(wantedStep);
    }
    legacySimpleGrid = false;
    return (position - gridAnchor) / stepQuarters;
}

inline double StepClock::followLegacyGrid(double beatFraction) noexcept
{
    // The legacy grid takes a new rate only on the next beat.
    if (!block.running || !wasRunning || beatFraction < lastBeatFraction)
    {
        legacySubdivisions = block.subdivisions;
        stepQuarters = block.stepLength;
        legacySimpleGrid = block.plainSubdivisions;
    }
    return legacySimpleGrid ? legacySubdivisions * beatFraction : position / stepQuarters;
}

inline double StepClock::followHzClock(double gridSteps) noexcept
{
    // Entering Hz mode continues from the synchronised phase, at the new rate at once.
    if (!wasHzMode)
    {
        hzPhase = gridSteps;
        smoothedHz = block.hz;
    }
    smoothedHz += (block.hz - smoothedHz) * smoothCoefficient;
    const double steps = hzPhase;
    // Wrapping by two steps keeps the pan's two-step swing intact.
    hzPhase += smoothedHz / sampleRate;
    if (hzPhase >= 2.0)
        hzPhase -= 2.0 * floorOf(hzPhase / 2.0);
    return steps;
}

inline double StepClock::stepDurationMs() const noexcept
{
    if (block.hzMode)
        return 1000.0 / smoothedHz;
    if (legacySimpleGrid)
        return block.samplesPerQuarter * 1000.0 / (legacySubdivisions * sampleRate);
    return stepQuarters * block.samplesPerQuarter * 1000.0 / sampleRate;
}
