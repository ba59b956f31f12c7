// The engine's per-block routine: clock decision, smoothing of the settings, the pulse and
// stereo output, and the hand-over to the tone stage of the selected sound revision.
#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

// Inlined into every per-sample loop that calls it, whatever the compiler's count of callers.
#if defined(__GNUC__)
#define LUMETTO_IN_SAMPLE_LOOPS [[gnu::always_inline]] inline
#else
#define LUMETTO_IN_SAMPLE_LOOPS inline
#endif

namespace
{
using std::numbers::pi;

// Moves value towards target by at most maxStep, landing on it exactly.
void slew(double& value, double target, double maxStep)
{
    const double difference = target - value;
    if (std::abs(difference) <= maxStep)
        value = target;
    else
        value += difference > 0.0 ? maxStep : -maxStep;
}

// One step of a one-pole glide; returns whether the value moved.
bool onePole(double& value, double target, double coefficient)
{
    const double next = value + (target - value) * coefficient;
    const bool moved = next != value;
    value = next;
    return moved;
}

double oneIf(bool condition)
{
    return condition ? 1.0 : 0.0;
}
} // namespace

void Engine::prepare(double newSampleRate)
{
    // Reset in place: the tone stages are too large for a temporary copy on the caller's stack.
    buildStage.prepare(newSampleRate);
    firstRun = true;
    legacyBuild.prepare(newSampleRate);
    sampleRate = newSampleRate;
    smoothCoefficient = 1.0 - std::exp(-1.0 / (sampleRate * 0.005));
    slewStep1ms = 1.0 / (sampleRate * 0.001);
    slewStep10ms = 1.0 / (sampleRate * 0.01);
    clock.prepare(sampleRate, smoothCoefficient);
    glides = Glides{};
    legacyControlNeutral = false;
}

Engine::Targets Engine::targetsFor(const EngineSettings& settings, bool effectOn)
{
    Targets t;
    t.build = std::clamp(settings.buildPct * 0.01, 0.0, 1.0);
    t.drive = std::clamp(settings.drivePct * 0.01, 0.0, 1.0);
    t.stereoOffset = std::clamp(settings.stereoPhase, 0.0, 180.0) / 360.0;
    t.panWeight = oneIf(settings.stereoMode == 1);
    t.link = oneIf(settings.driveLink);
    for (int i = 0; i < 3; ++i)
    {
        t.characterWeights[static_cast<std::size_t>(i)] = oneIf(settings.driveCharacter == i);
        t.filterWeights[static_cast<std::size_t>(i)] = oneIf(settings.filterType == i);
    }
    t.buildMix = oneIf(settings.buildEnabled && effectOn);
    t.attackMs = std::clamp(settings.attackMs, 0.5, 250.0);
    t.releaseMs = std::clamp(settings.releaseMs, 0.5, 500.0);
    t.lengthPct = std::clamp(settings.lengthPct, 5.0, 100.0);
    t.depthPct = std::clamp(settings.depthPct, 0.0, 100.0);
    t.outputDb = std::clamp(settings.outputDb, -24.0, 6.0);
    return t;
}

inline void Engine::slewTowards(const Targets& targets)
{
    slew(glides.slewedBuild, targets.build, slewStep10ms);
    slew(glides.drive, targets.drive, slewStep10ms);
    slew(glides.stereoOffset, targets.stereoOffset, slewStep1ms);
    slew(glides.panWeight, targets.panWeight, slewStep10ms);
    slew(glides.link, targets.link, slewStep10ms);
    for (std::size_t i = 0; i < 3; ++i)
    {
        slew(glides.characterWeights[i], targets.characterWeights[i], slewStep10ms);
        slew(glides.filterWeights[i], targets.filterWeights[i], slewStep10ms);
    }
    slew(glides.buildMix, targets.buildMix, slewStep10ms);
}

inline bool Engine::slewsArrived(const Targets& targets) const
{
    return glides.slewedBuild == targets.build && glides.drive == targets.drive &&
           glides.stereoOffset == targets.stereoOffset && glides.panWeight == targets.panWeight &&
           glides.link == targets.link && glides.characterWeights == targets.characterWeights &&
           glides.filterWeights == targets.filterWeights && glides.buildMix == targets.buildMix;
}

// Returns whether any value moved; once none does, further steps cannot move them either.
inline bool Engine::smoothTowards(const Targets& targets)
{
    bool moved = onePole(glides.smoothAttackMs, targets.attackMs, smoothCoefficient);
    moved = onePole(glides.smoothReleaseMs, targets.releaseMs, smoothCoefficient) || moved;
    moved = onePole(glides.smoothLengthPct, targets.lengthPct, smoothCoefficient) || moved;
    moved = onePole(glides.smoothDepthPct, targets.depthPct, smoothCoefficient) || moved;
    moved = onePole(glides.smoothOutputDb, targets.outputDb, smoothCoefficient) || moved;
    return moved;
}

inline void Engine::runLegacyControl(double drive, const EngineSettings& settings)
{
    // With Build faded out the control block only sets neutral values, so once is enough.
    const bool neutral = glides.buildMix <= 0.0;
    if (neutral && legacyControlNeutral)
        return;
    legacyBuild.runControlBlock(glides.buildMix, glides.slewedBuild, drive, glides.characterWeights,
                                glides.filterWeights, settings.driveModel);
    legacyControlNeutral = neutral;
}

inline double Engine::appliedDrive() const
{
    // Linked, Drive grows with the square of Build; unlinked it applies as set.
    const double build = glides.slewedBuild;
    if (glides.link == 1.0)
        return build * glides.drive * build;
    return (glides.link * build * build + (1.0 - glides.link)) * glides.drive;
}

inline Engine::PulseShape Engine::pulseShape(double stepMs, double barMs, const EngineSettings& settings)
{
    // A step longer than a bar still opens for at most one bar.
    double lengthPct = glides.smoothLengthPct;
    const bool capToBar = settings.soundRevision && !settings.rateModeHz;
    if (capToBar && stepMs > barMs)
        lengthPct = std::min(lengthPct, 100.0 * barMs / stepMs);

    // Without a stereo offset both channels share one gate. In full Pan the current sound takes
    // both channels from gate A, and gate B's level would only be weighted by 1 - 1 = 0.
    const bool fullPanOfTheCurrentSound = settings.soundRevision && glides.panWeight == 1.0;
    const bool hasGateB = glides.stereoOffset != 0.0 && !fullPanOfTheCurrentSound;
    return {GateRamps(stepMs, glides.smoothAttackMs, glides.smoothReleaseMs, lengthPct),
            glides.smoothDepthPct * 0.01, outputFactor(), hasGateB};
}

LUMETTO_IN_SAMPLE_LOOPS Engine::ChannelGains Engine::pulseGains(double phase, double panSteps,
                                                                const PulseShape& shape,
                                                                const EngineSettings& settings,
                                                                int numChannels) const
{
    const double depth = shape.depth;
    const double gateA = shape.ramps.at(phase);
    const double levelA = 1.0 - (1.0 - gateA) * depth;

    double gateB = gateA;
    double levelB = levelA;
    if (shape.hasGateB)
    {
        gateB = shape.ramps.at(fractionalPart(phase + glides.stereoOffset));
        levelB = 1.0 - (1.0 - gateB) * depth;
    }
    const double g = shape.outputFactor;

    if (glides.panWeight == 0.0)
        return {g * levelA, g * levelB};
    return panGains(panSteps, Levels{gateA, gateB, levelA, levelB, depth}, settings, numChannels);
}

Engine::ChannelGains Engine::panGains(double panSteps, const Levels& levels, const EngineSettings& settings,
                                      int numChannels) const
{
    const double g = glides.outputFactor;
    const double w = glides.panWeight;

    // Pan position: +1 is the second (right) channel. The cosine swings right to left and back
    // once every two steps; the legacy sound without independent pan follows the gates instead.
    double pan = 0.0;
    double scale = levels.levelA;
    const double swing = std::cos(pi * panSteps) * 2.0 * glides.stereoOffset;
    if (settings.independentPan)
        pan = swing;
    else if (settings.soundRevision)
        pan = swing * levels.depth;
    else
    {
        pan = (levels.gateB - levels.gateA) * levels.depth;
        scale = 1.0;
    }

    // Constant power with unity at the centre.
    ChannelGains gains;
    gains.right = g * (w * scale * std::sqrt(std::max(1.0 + pan, 0.0)) + (1.0 - w) * levels.levelB);
    gains.left = numChannels == 2
                     ? g * (w * scale * std::sqrt(std::max(1.0 - pan, 0.0)) + (1.0 - w) * levels.levelA)
                     : g * levels.levelA; // a mono signal never pans
    return gains;
}

inline double Engine::outputFactor()
{
    if (glides.smoothOutputDb != glides.outputFactorDb)
    {
        glides.outputFactorDb = glides.smoothOutputDb;
        glides.outputFactor = std::pow(10.0, glides.smoothOutputDb / 20.0);
    }
    return glides.outputFactor;
}

void Engine::renderSample(float* const* channels, int numChannels, int index, const EngineSettings& settings,
                          double drive)
{
    const double mix = glides.buildMix;
    if (settings.soundRevision && mix <= 0.0)
    {
        if (buildStage.isActive())
            buildStage.resetRunningState(); // so that the next fade-in starts clean
        applyGains(channels, numChannels, index);
        return;
    }

    std::array<double, maxChannels> dry{};
    for (int c = 0; c < numChannels; ++c)
        dry[static_cast<std::size_t>(c)] = channels[c][index];
    std::array<double, maxChannels> wet = dry;

    if (settings.soundRevision)
    {
        buildStage.process(dry, wet, numChannels, glides.characterWeights, glides.filterWeights,
                           settings.harmonicMode, glides.slewedBuild, drive);
    }
    else
    {
        // The legacy chain runs even without Build, so that its filters follow the input.
        for (int c = 0; c < numChannels; ++c)
        {
            const auto i = static_cast<std::size_t>(c);
            wet[i] = legacyBuild.processChannel(c, dry[i], mix, glides.characterWeights, glides.filterWeights,
                                                settings.driveModel);
        }
        if (mix <= 0.0)
        {
            applyGains(channels, numChannels, index);
            return;
        }
    }

    const std::array<double, maxChannels> gains{glides.gainLeft, glides.gainRight};
    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = static_cast<std::size_t>(c);
        channels[c][index] = static_cast<float>((dry[i] + (wet[i] - dry[i]) * mix) * gains[i]);
    }
}

namespace
{
// At unity the sample stays as it is, so that the dry signal passes bit for bit.
void scaleSample(float& sample, double gain)
{
    if (gain != 1.0)
        sample = static_cast<float>(sample * gain);
}
} // namespace

// Without Build the crossfade is skipped: adding (wet - dry) x 0 would turn a negative zero
// positive, where the dry sample must pass bit for bit.
inline void Engine::applyGains(float* const* channels, int numChannels, int index) const
{
    if (numChannels > 0)
        scaleSample(channels[0][index], glides.gainLeft);
    if (numChannels > 1)
        scaleSample(channels[1][index], glides.gainRight);
}

void Engine::runSample(float* const* channels, int numChannels, int index, const EngineSettings& settings,
                       const Targets& targets, bool effectOn)
{
    const bool currentRevision = settings.soundRevision;

    // A freshly prepared engine starts on the selected character and filter, not a glide from
    // the defaults; the legacy sound always glided, so it keeps doing so.
    if (firstRun && currentRevision)
    {
        glides.characterWeights = targets.characterWeights;
        glides.filterWeights = targets.filterWeights;
    }
    firstRun = false;

    if (!slewsSettled)
    {
        slewTowards(targets);
        slewsSettled = slewsArrived(targets);
    }
    const double drive = glides.buildMix > 0.0 ? appliedDrive() : 0.0;
    runLegacyControl(drive, settings);
    if (!smoothingSettled)
        smoothingSettled = !smoothTowards(targets);

    const StepPosition step = clock.nextSample();
    ChannelGains wanted;
    if (effectOn)
    {
        const PulseShape shape = pulseShape(step.stepMs, step.barMs, settings);
        wanted = pulseGains(step.phase, step.panSteps, shape, settings, numChannels);
    }
    slew(glides.gainLeft, wanted.left, slewStep1ms);
    slew(glides.gainRight, wanted.right, slewStep1ms);

    // Current sound with Build faded out and the stage reset: only the gains act.
    const bool toneStageIdle = currentRevision && glides.buildMix <= 0.0 && !buildStage.isActive();
    if (toneStageIdle)
        applyGains(channels, numChannels, index);
    else
        renderSample(channels, numChannels, index, settings, drive);
    clock.advance();
}

// The common cases: pulsing in the current sound on a grid that simply continues, with every
// setting at rest and Build either faded out or fully in. Then all that changes from sample to
// sample is the position, so the rest of the block needs only the phase, the gate and the gains,
// and the tone stage its samples.
Engine::SteadyRun Engine::steadyRun(const EngineSettings& settings, bool effectOn) const
{
    if (!(effectOn && settings.soundRevision && clock.isSteady() && slewsSettled && smoothingSettled))
        return SteadyRun::none;
    if (glides.buildMix <= 0.0)
        return legacyControlNeutral && !buildStage.isActive() ? SteadyRun::pulse : SteadyRun::none;
    return legacyBuild.canRunSteadySteps() ? SteadyRun::pulseAndBuild : SteadyRun::none;
}

void Engine::runSteady(float* const* channels, int numChannels, int from, int to,
                       const EngineSettings& settings)
{
    const StepClock::SteadyGrid grid = clock.steadyGrid();
    const PulseShape shape = pulseShape(grid.stepMs, grid.barMs, settings);
    double position = grid.position;
    double lastSamplePosition = position;
    for (int i = from; i < to; ++i)
    {
        const double steps = (position - grid.gridAnchor) / grid.stepQuarters;
        const ChannelGains wanted = pulseGains(fractionalPart(steps), steps, shape, settings, numChannels);
        slew(glides.gainLeft, wanted.left, slewStep1ms);
        slew(glides.gainRight, wanted.right, slewStep1ms);
        applyGains(channels, numChannels, i);
        lastSamplePosition = position;
        position += grid.advancePerSample;
    }
    clock.finishSteadyRun(position, lastSamplePosition);
}

// The steady run with Build in: the gains of a chunk first, then the tone stage over it, then
// the crossfade. Gains and tone stage do not depend on each other, so the order of the work
// within a sample does not matter.
void Engine::runSteadyWithBuild(float* const* channels, int numChannels, int from, int to,
                                const EngineSettings& settings)
{
    const StepClock::SteadyGrid grid = clock.steadyGrid();
    const PulseShape shape = pulseShape(grid.stepMs, grid.barMs, settings);
    SteadyCursor cursor{grid.position, grid.position};
    for (int start = from; start < to; start += steadyChunk)
    {
        const int count = std::min(steadyChunk, to - start);
        ChunkOfChannels gains;
        steadyGains(grid, shape, settings, numChannels, count, cursor, gains);
        std::array<const float*, maxChannels> dry{};
        for (int c = 0; c < numChannels; ++c)
            dry[static_cast<std::size_t>(c)] = channels[c] + start;
        ChunkOfChannels wet;
        buildStage.processBlock(dry, {wet[0].data(), wet[1].data()}, numChannels, count,
                                glides.characterWeights, glides.filterWeights, settings.harmonicMode,
                                glides.slewedBuild, appliedDrive());
        crossfade(channels, numChannels, start, count, wet, gains);
    }
    legacyBuild.runSteadySteps(to - from);
    clock.finishSteadyRun(cursor.next, cursor.last);
}

inline void Engine::steadyGains(const StepClock::SteadyGrid& grid, const PulseShape& shape,
                                const EngineSettings& settings, int numChannels, int count,
                                SteadyCursor& cursor, ChunkOfChannels& gains)
{
    for (int n = 0; n < count; ++n)
    {
        const double steps = (cursor.next - grid.gridAnchor) / grid.stepQuarters;
        const ChannelGains wanted = pulseGains(fractionalPart(steps), steps, shape, settings, numChannels);
        slew(glides.gainLeft, wanted.left, slewStep1ms);
        slew(glides.gainRight, wanted.right, slewStep1ms);
        gains[0][static_cast<std::size_t>(n)] = glides.gainLeft;
        gains[1][static_cast<std::size_t>(n)] = glides.gainRight;
        cursor.last = cursor.next;
        cursor.next += grid.advancePerSample;
    }
}

// The tone stage's output blended with the dry input by the Build mix, times the gains.
inline void Engine::crossfade(float* const* channels, int numChannels, int start, int count,
                              const ChunkOfChannels& wet, const ChunkOfChannels& gains) const
{
    const double mix = glides.buildMix;
    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = static_cast<std::size_t>(c);
        float* const samples = channels[c] + start;
        for (int n = 0; n < count; ++n)
        {
            const auto k = static_cast<std::size_t>(n);
            const double x = samples[n];
            samples[n] = static_cast<float>((x + (wet[i][k] - x) * mix) * gains[i][k]);
        }
    }
}

void Engine::process(float* const* channels, int numChannels, int numSamples, const EngineSettings& settings,
                     const TransportInfo& transport, bool bypass)
{
    const int channelCount = std::clamp(numChannels, 0, maxChannels);
    clock.startBlock(settings, transport);
    const bool effectOn = clock.isRunning() && !bypass;
    const Targets targets = targetsFor(settings, effectOn);
    slewsSettled = false;
    smoothingSettled = false;

    int i = 0;
    SteadyRun steady = SteadyRun::none;
    for (; i < numSamples; ++i)
    {
        steady = steadyRun(settings, effectOn);
        if (steady != SteadyRun::none)
            break;
        runSample(channels, channelCount, i, settings, targets, effectOn);
    }
    if (steady == SteadyRun::pulse)
        runSteady(channels, channelCount, i, numSamples, settings);
    else if (steady == SteadyRun::pulseAndBuild)
        runSteadyWithBuild(channels, channelCount, i, numSamples, settings);
    clock.finishBlock();

    // A NaN, an infinity or an absurd sample from the host would stay in the tone stages'
    // filters for good; a stage that caught one starts clean, as when Build fades in. The
    // legacy chain's filters take in samples only in the legacy sound.
    buildStage.resetIfUnusable();
    if (!settings.soundRevision)
        legacyBuild.resetIfUnusable();
}
