#pragma once

#include "BuildStage.h"
#include "EngineSettings.h"
#include "LegacyBuild.h"
#include "TransportInfo.h"

#include <array>
#include <cstdint>

// The engine without shortcuts: the clock, the step grid and the pulse written out in their
// plainest form, every value recomputed on every sample, in the order in which Engine does its
// work. Tests run both side by side and require the same output bit for bit, so that the speed
// work in Engine can be checked against a version that is easy to read. It drives the real tone
// stages (BuildStage, LegacyBuild) with the values it computes itself, so only the engine's own
// work is compared.
class ReferenceEngine
{
public:
    void prepare(double newSampleRate);
    void process(float* const* channels, int numChannels, int numSamples, const EngineSettings& settings,
                 const TransportInfo& transport, bool bypass);

private:
    // The clock decision, taken once per block.
    struct BlockClock
    {
        bool hostClock = false;
        bool internalClock = false;
        bool running = false;
        bool reanchor = false;
        double startPosition = 0.0; // quarter notes
        double advancePerSample = 0.0;
        double samplesPerQuarter = 0.0; // at least 1
    };

    // Where one sample sits in the rhythm.
    struct Rhythm
    {
        double phase = 0.0;         // inside the current step, 0 .. 1
        double positionSteps = 0.0; // what the pan swing follows
        double stepMs = 0.0;
        double barMs = 0.0;
    };

    struct ChannelGains
    {
        double left = 1.0;
        double right = 1.0;
    };

    BlockClock decideClock(const EngineSettings& settings, const TransportInfo& transport);
    void slewSettings(const EngineSettings& settings, bool effectOn);
    double appliedDriveNow() const;
    void smoothSettings(const EngineSettings& settings);
    Rhythm rhythmAt(double position, bool firstSampleOfBlock, const BlockClock& clock,
                    const EngineSettings& settings, const TransportInfo& transport);
    double currentGridSteps(double position, double step, double bar, bool continues, bool snapRate);
    double legacyGridSteps(double position, double step, bool running, const EngineSettings& settings);
    double hzSteps(double gridSteps, const EngineSettings& settings);
    ChannelGains gainTargets(const Rhythm& rhythm, const EngineSettings& settings, int numChannels);
    void toneStageAndOutput(float* const* channels, int numChannels, int index,
                            const EngineSettings& settings, double appliedDrive);

    BuildStage buildStage;
    bool firstRun = true;
    LegacyBuild legacyBuild; // the legacy Build path with its own Heavy models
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
    double slewStep1ms = 0.0;
    double slewStep10ms = 0.0;
    double lastBeatFraction = 0.0;
    bool wasRunning = false;
    bool legacySimpleGrid = true;
    std::int32_t legacySubdivisions = 2;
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
    double stepQuarters = 0.5;
};

// The gate's opening (0 .. 1) at `phase` of a step, formula by formula.
double referenceGateShape(double phase, double stepMs, double attackMs, double releaseMs, double lengthPct);
