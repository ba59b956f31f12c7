#pragma once

#include "BuildStage.h"
#include "EngineSettings.h"
#include "GateShape.h"
#include "LegacyBuild.h"
#include "StepClock.h"
#include "TransportInfo.h"

#include <array>

// The signal processing of one plug-in instance: the clock and step grid, the smoothing of the
// settings, the pulse (gate shape, Depth, stereo phase or pan, output trim) and the hand-over to
// the tone stage of the selected sound revision. One fixed block of state; allocates nothing.
class Engine
{
public:
    // Full reset to the defaults for this rate; call before the first block.
    void prepare(double sampleRate);

    // One block in place. At most two channels are processed; further channels are left as they
    // are.
    void process(float* const* channels, int numChannels, int numSamples, const EngineSettings& settings,
                 const TransportInfo& transport, bool bypass);

private:
    static constexpr int maxChannels = 2;
    static constexpr int steadyChunk = 64; // samples whose gains a steady run with Build keeps at once

    // What the block's settings ask of every smoothed value.
    struct Targets
    {
        double build = 0.0;
        double drive = 0.0;
        double stereoOffset = 0.0;
        double panWeight = 0.0;
        double link = 0.0;
        std::array<double, 3> characterWeights{};
        std::array<double, 3> filterWeights{};
        double buildMix = 0.0;
        double attackMs = 0.0;
        double releaseMs = 0.0;
        double lengthPct = 0.0;
        double depthPct = 0.0;
        double outputDb = 0.0;
    };

    // Everything that glides from sample to sample, with its value after construction.
    struct Glides
    {
        double smoothAttackMs = 5.0;
        double smoothReleaseMs = 40.0;
        double smoothLengthPct = 65.0;
        double smoothDepthPct = 100.0;
        double smoothOutputDb = 0.0;
        double gainLeft = 1.0;
        double buildMix = 0.0;
        double slewedBuild = 0.0;
        double drive = 0.35;
        double stereoOffset = 0.0;
        double panWeight = 0.0;
        double link = 1.0;
        std::array<double, 3> characterWeights{0.0, 0.0, 1.0}; // Warm, Grit, Heavy
        std::array<double, 3> filterWeights{1.0, 0.0, 0.0};    // Low-pass, High-pass, Peak
        double gainRight = 1.0;

        // 10^(smoothOutputDb / 20), remembered for the trim it was computed from.
        double outputFactorDb = 0.0;
        double outputFactor = 1.0;
    };

    struct ChannelGains
    {
        double left = 1.0;
        double right = 1.0;
    };

    // The two gates of one sample (the second shifted by the stereo offset) and their levels
    // after Depth.
    struct Levels
    {
        double gateA = 0.0;
        double gateB = 0.0;
        double levelA = 1.0;
        double levelB = 1.0;
        double depth = 1.0;
    };

    // What the smoothed settings make of the current step: the gate's ramps, Depth, the output
    // factor, and whether the second channel needs a gate of its own.
    struct PulseShape
    {
        GateRamps ramps;
        double depth;
        double outputFactor;
        bool hasGateB;
    };

    static Targets targetsFor(const EngineSettings& settings, bool effectOn);
    void slewTowards(const Targets& targets);
    bool slewsArrived(const Targets& targets) const;
    bool smoothTowards(const Targets& targets);
    void runLegacyControl(double drive, const EngineSettings& settings);
    double appliedDrive() const;
    PulseShape pulseShape(double stepMs, double barMs, const EngineSettings& settings);
    ChannelGains pulseGains(double phase, double panSteps, const PulseShape& shape,
                            const EngineSettings& settings, int numChannels) const;
    ChannelGains panGains(double panSteps, const Levels& levels, const EngineSettings& settings,
                          int numChannels) const;
    double outputFactor();
    void runSample(float* const* channels, int numChannels, int index, const EngineSettings& settings,
                   const Targets& targets, bool effectOn);
    enum class SteadyRun
    {
        none,
        pulse,        // Build faded out and reset
        pulseAndBuild // Build fully in
    };
    SteadyRun steadyRun(const EngineSettings& settings, bool effectOn) const;
    void runSteady(float* const* channels, int numChannels, int from, int to, const EngineSettings& settings);
    void runSteadyWithBuild(float* const* channels, int numChannels, int from, int to,
                            const EngineSettings& settings);
    // Where a steady run is: the position of the next sample and of the last one.
    struct SteadyCursor
    {
        double next;
        double last;
    };
    using ChunkOfChannels = std::array<std::array<double, steadyChunk>, maxChannels>;
    void steadyGains(const StepClock::SteadyGrid& grid, const PulseShape& shape,
                     const EngineSettings& settings, int numChannels, int count, SteadyCursor& cursor,
                     ChunkOfChannels& gains);
    void crossfade(float* const* channels, int numChannels, int start, int count, const ChunkOfChannels& wet,
                   const ChunkOfChannels& gains) const;
    void renderSample(float* const* channels, int numChannels, int index, const EngineSettings& settings,
                      double drive);
    void applyGains(float* const* channels, int numChannels, int index) const;

    BuildStage buildStage;
    bool firstRun = true;
    LegacyBuild legacyBuild; // the legacy Build path with its two Heavy models and filter states
    StepClock clock;         // grid anchor, positions, Snap, free-rate and legacy grid state
    double sampleRate = 48000.0;
    double smoothCoefficient = 0.0;
    double slewStep1ms = 0.0;
    double slewStep10ms = 0.0;
    Glides glides;

    // Shortcuts that skip work whose result could not change anything.
    bool slewsSettled = false;         // every linear slew sits on its target
    bool smoothingSettled = false;     // another one-pole step would leave every value as it is
    bool legacyControlNeutral = false; // the legacy control block already ran with Build faded out
};
