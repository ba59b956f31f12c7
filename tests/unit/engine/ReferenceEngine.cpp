#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
using std::numbers::pi;

double fractionalPart(double x)
{
    return x - std::floor(x);
}

double oneIf(bool condition)
{
    return condition ? 1.0 : 0.0;
}

// Linear slew: moves by at most maxStep per sample and lands on the target exactly.
void slew(double& value, double target, double maxStep)
{
    const double difference = target - value;
    if (std::abs(difference) <= maxStep)
        value = target;
    else
        value += difference > 0.0 ? maxStep : -maxStep;
}

void onePole(double& value, double target, double coefficient)
{
    value += (target - value) * coefficient;
}

double raisedCosine(double x)
{
    return 0.5 - 0.5 * std::cos(pi * x);
}

double timingFactor(std::int32_t timing)
{
    if (timing == 1)
        return 1.5;
    if (timing == 2)
        return 0.6666666666666666;
    return 1.0;
}

// The step the settings ask for, in quarter notes.
double stepLength(const EngineSettings& settings, double bar)
{
    double step = 0.0;
    if (settings.extraRate > 0)
    {
        const double extraSteps[] = {4.0 * bar, 2.0 * bar, bar, 2.0, 0.125};
        step = extraSteps[std::min(settings.extraRate, 5) - 1];
    }
    else
    {
        step = 1.0 / std::pow(2.0, std::clamp(settings.rateIndex, 0, 2));
    }
    return step * timingFactor(settings.timing);
}
} // namespace

double referenceGateShape(double phase, double stepMs, double attackMs, double releaseMs, double lengthPct)
{
    const double t = phase * stepMs;
    const double open = (stepMs * lengthPct) * 0.01;
    if (!(t < open))
        return 0.0;

    // Attack and release shrink together when they do not fit into the open part. fmin and fmax
    // take the number where the other side is not one: a quotient that is not a number leaves
    // the ramps as they are, and the floor holds for a ramp that is not a number.
    const double shortening = std::fmin(open / (attackMs + releaseMs), 1.0);
    const double rise = std::fmax(shortening * attackMs, 1e-6);
    const double fall = std::fmax(shortening * releaseMs, 1e-6);

    const double risePosition = std::clamp(t / rise, 0.0, 1.0);
    const double fallPosition = std::clamp((open - t) / fall, 0.0, 1.0);
    return std::min(raisedCosine(risePosition), raisedCosine(fallPosition));
}

void ReferenceEngine::prepare(double newSampleRate)
{
    *this = ReferenceEngine{}; // every field back to its default
    sampleRate = newSampleRate;
    buildStage.prepare(sampleRate);
    legacyBuild.prepare(sampleRate);
    smoothCoefficient = 1.0 - std::exp(-1.0 / (sampleRate * 0.005));
    slewStep1ms = 1.0 / (sampleRate * 0.001);
    slewStep10ms = 1.0 / (sampleRate * 0.01);
}

void ReferenceEngine::process(float* const* channels, int numChannels, int numSamples,
                              const EngineSettings& settings, const TransportInfo& transport, bool bypass)
{
    const int channelCount = std::clamp(numChannels, 0, 2);
    const BlockClock clock = decideClock(settings, transport);
    const bool effectOn = clock.running && !bypass;

    double position = clock.startPosition;
    for (int i = 0; i < numSamples; ++i)
    {
        // The current sound starts on the selected character and filter; the legacy one glides.
        if (firstRun && settings.soundRevision)
        {
            for (int w = 0; w < 3; ++w)
            {
                characterWeights[static_cast<std::size_t>(w)] = oneIf(settings.driveCharacter == w);
                filterWeights[static_cast<std::size_t>(w)] = oneIf(settings.filterType == w);
            }
        }
        firstRun = false;

        // Settings: linear slews, the tone stage's control values, then the one-pole glides.
        slewSettings(settings, effectOn);
        const double appliedDrive = buildMix > 0.0 ? appliedDriveNow() : 0.0;
        // Also decides whether the legacy Heavy models run on this sample.
        legacyBuild.runControlBlock(buildMix, slewedBuild, appliedDrive, characterWeights, filterWeights,
                                    settings.driveModel);
        smoothSettings(settings);

        // Where the sample sits in the rhythm, what the pulse makes of it, and the gains' glide.
        const Rhythm rhythm = rhythmAt(position, i == 0, clock, settings, transport);
        const ChannelGains targets = effectOn ? gainTargets(rhythm, settings, channelCount) : ChannelGains{};
        slew(gainLeft, targets.left, slewStep1ms);
        slew(gainRight, targets.right, slewStep1ms);

        toneStageAndOutput(channels, channelCount, i, settings, appliedDrive);
        position += clock.advancePerSample;
    }

    lastPosition = position;
    if (clock.internalClock)
        internalPosition = position;
    wasHostClock = clock.hostClock;
    wasInternalClock = clock.internalClock;
}

ReferenceEngine::BlockClock ReferenceEngine::decideClock(const EngineSettings& settings,
                                                         const TransportInfo& transport)
{
    BlockClock clock;
    const bool tempoUsable = std::isfinite(transport.bpm) && transport.bpm > 0.0;
    clock.hostClock =
        transport.isPlaying && transport.ppqValid && std::isfinite(transport.ppqPosition) && tempoUsable;
    clock.internalClock = settings.runWhileStopped && !settings.rateModeHz && !transport.isPlaying;
    clock.running = settings.rateModeHz || clock.hostClock || clock.internalClock;
    const double tempo = tempoUsable ? transport.bpm : 120.0;

    if (clock.hostClock)
    {
        clock.startPosition = transport.ppqPosition;
        clock.advancePerSample = tempo / (sampleRate * 60.0);
    }
    else if (clock.internalClock)
    {
        // Our own clock carries on from wherever the music stopped.
        if (!wasInternalClock)
            internalPosition =
                wasHostClock ? lastPosition : (transport.ppqValid ? transport.ppqPosition : 0.0);
        clock.startPosition = internalPosition;
        clock.advancePerSample = tempo / (sampleRate * 60.0);
    }

    clock.reanchor = settings.runWhileStopped &&
                     ((clock.hostClock && !wasHostClock) || (clock.internalClock != wasInternalClock));
    const double jump = std::abs(clock.startPosition - lastPosition);
    if (clock.running && wasRunning && !(jump <= std::max(2.0 * clock.advancePerSample, 1e-6)))
        clock.reanchor = true;

    const double samplesPerQuarter = clock.running ? sampleRate * 60.0 / tempo : sampleRate * 0.5;
    clock.samplesPerQuarter = std::max(samplesPerQuarter, 1.0);
    return clock;
}

void ReferenceEngine::slewSettings(const EngineSettings& settings, bool effectOn)
{
    slew(slewedBuild, std::clamp(settings.buildPct * 0.01, 0.0, 1.0), slewStep10ms);
    slew(drive, std::clamp(settings.drivePct * 0.01, 0.0, 1.0), slewStep10ms);
    slew(stereoOffset, std::clamp(settings.stereoPhase, 0.0, 180.0) / 360.0, slewStep1ms);
    slew(panWeight, oneIf(settings.stereoMode == 1), slewStep10ms);
    slew(link, oneIf(settings.driveLink), slewStep10ms);
    for (int w = 0; w < 3; ++w)
    {
        slew(characterWeights[static_cast<std::size_t>(w)], oneIf(settings.driveCharacter == w),
             slewStep10ms);
        slew(filterWeights[static_cast<std::size_t>(w)], oneIf(settings.filterType == w), slewStep10ms);
    }
    slew(buildMix, oneIf(settings.buildEnabled && effectOn), slewStep10ms);
}

double ReferenceEngine::appliedDriveNow() const
{
    if (link == 1.0)
        return slewedBuild * drive * slewedBuild;
    return (link * slewedBuild * slewedBuild + (1.0 - link)) * drive;
}

void ReferenceEngine::smoothSettings(const EngineSettings& settings)
{
    onePole(smoothAttackMs, std::clamp(settings.attackMs, 0.5, 250.0), smoothCoefficient);
    onePole(smoothReleaseMs, std::clamp(settings.releaseMs, 0.5, 500.0), smoothCoefficient);
    onePole(smoothLengthPct, std::clamp(settings.lengthPct, 5.0, 100.0), smoothCoefficient);
    onePole(smoothDepthPct, std::clamp(settings.depthPct, 0.0, 100.0), smoothCoefficient);
    onePole(smoothOutputDb, std::clamp(settings.outputDb, -24.0, 6.0), smoothCoefficient);
}

ReferenceEngine::Rhythm ReferenceEngine::rhythmAt(double position, bool firstSampleOfBlock,
                                                  const BlockClock& clock, const EngineSettings& settings,
                                                  const TransportInfo& transport)
{
    const double numerator = std::clamp(transport.timeSigNumerator, 1, 64);
    const double denominator = std::clamp(transport.timeSigDenominator, 1, 64);
    const double bar = 4.0 * numerator / denominator;
    const double step = stepLength(settings, bar);

    double gridSteps = 0.0;
    double panSteps = 0.0;
    if (settings.soundRevision)
    {
        const bool continues = clock.running && wasRunning && !(firstSampleOfBlock && clock.reanchor);
        gridSteps = currentGridSteps(position, step, bar, continues, settings.snapRate);
        panSteps = (position - gridAnchor) / stepQuarters;
    }
    else
    {
        // The legacy pan counts steps from the host's zero, whatever the grid.
        gridSteps = legacyGridSteps(position, step, clock.running, settings);
        panSteps = position / stepQuarters;
    }
    wasRunning = clock.running;
    lastBeatFraction = fractionalPart(position);

    double positionSteps = gridSteps;
    if (settings.rateModeHz)
    {
        positionSteps = hzSteps(gridSteps, settings);
        panSteps = positionSteps;
    }
    wasHzMode = settings.rateModeHz;

    const double spq = clock.samplesPerQuarter;
    Rhythm rhythm;
    rhythm.phase = fractionalPart(positionSteps);
    rhythm.positionSteps = panSteps;
    if (settings.rateModeHz)
        rhythm.stepMs = 1000.0 / smoothedHz;
    else if (legacySimpleGrid)
        rhythm.stepMs = spq * 1000.0 / (legacySubdivisions * sampleRate);
    else
        rhythm.stepMs = stepQuarters * spq * 1000.0 / sampleRate;
    rhythm.barMs = spq * 1000.0 / sampleRate * numerator * 4.0 / denominator;
    return rhythm;
}

double ReferenceEngine::currentGridSteps(double position, double step, double bar, bool continues,
                                         bool snapRate)
{
    if (!continues)
    {
        // Steps up to a bar line up with the host's bars; longer ones start here.
        stepQuarters = step;
        gridAnchor = step > bar ? position : 0.0;
        snapPending = false;
    }
    else if (step == stepQuarters)
    {
        snapPending = false;
    }
    else if (!snapRate)
    {
        stepQuarters = step;
        gridAnchor = position;
        snapPending = false;
    }
    else
    {
        // Snap: the old grid runs on until the next multiple of the new step.
        if (!(snapPending && pendingStep == step))
        {
            pendingStep = step;
            pendingAnchor = std::ceil((position - 1e-9) / step) * step;
            snapPending = true;
        }
        if (position + 1e-9 >= pendingAnchor)
        {
            stepQuarters = step;
            gridAnchor = pendingAnchor;
            snapPending = false;
        }
    }
    legacySimpleGrid = false;
    return (position - gridAnchor) / stepQuarters;
}

double ReferenceEngine::legacyGridSteps(double position, double step, bool running,
                                        const EngineSettings& settings)
{
    // A new rate takes effect on the next beat (or when the position goes back).
    const double beatFraction = fractionalPart(position);
    if (!running || !wasRunning || beatFraction < lastBeatFraction)
    {
        legacySubdivisions = 1 << std::clamp(settings.rateIndex, 0, 2); // 2^r
        stepQuarters = step;
        legacySimpleGrid = settings.extraRate == 0 && settings.timing == 0;
    }
    if (legacySimpleGrid)
        return legacySubdivisions * beatFraction;
    return position / stepQuarters;
}

double ReferenceEngine::hzSteps(double gridSteps, const EngineSettings& settings)
{
    const double hz = std::clamp(settings.rateHz, 0.01, 40.0);
    // Entering the free rate continues from the synchronised phase, at the new rate at once.
    if (!wasHzMode)
    {
        hzPhase = gridSteps;
        smoothedHz = hz;
    }
    smoothedHz += (hz - smoothedHz) * smoothCoefficient;
    const double steps = hzPhase;
    hzPhase += smoothedHz / sampleRate;
    // Wrapped by two steps, so that the pan's swing over two steps is kept.
    if (hzPhase >= 2.0)
        hzPhase -= 2.0 * std::floor(hzPhase / 2.0);
    return steps;
}

ReferenceEngine::ChannelGains ReferenceEngine::gainTargets(const Rhythm& rhythm,
                                                           const EngineSettings& settings, int numChannels)
{
    // A synchronised step longer than a bar opens for one bar at most.
    double lengthUsed = smoothLengthPct;
    if (settings.soundRevision && !settings.rateModeHz && rhythm.stepMs > rhythm.barMs)
        lengthUsed = std::min(smoothLengthPct, 100.0 * rhythm.barMs / rhythm.stepMs);

    const double gateA =
        referenceGateShape(rhythm.phase, rhythm.stepMs, smoothAttackMs, smoothReleaseMs, lengthUsed);
    double gateB = gateA;
    if (stereoOffset != 0.0)
    {
        const double phaseB = fractionalPart(rhythm.phase + stereoOffset);
        gateB = referenceGateShape(phaseB, rhythm.stepMs, smoothAttackMs, smoothReleaseMs, lengthUsed);
    }

    const double d = smoothDepthPct * 0.01;
    const double levelA = 1.0 - (1.0 - gateA) * d;
    const double levelB = 1.0 - (1.0 - gateB) * d;

    // Pan position, +1 for the right channel: a cosine swing over two steps, or in the legacy
    // sound without independent pan the difference of the two gates.
    const double swing = std::cos(pi * rhythm.positionSteps) * 2.0 * stereoOffset;
    double pan = 0.0;
    double scale = levelA;
    if (settings.soundRevision)
        pan = settings.independentPan ? swing : swing * d;
    else if (settings.independentPan)
        pan = swing;
    else
    {
        pan = (gateB - gateA) * d;
        scale = 1.0;
    }

    // Constant power with unity at the centre, blended in by the pan weight; mono never pans.
    const double g = std::pow(10.0, smoothOutputDb / 20.0);
    const double w = panWeight;
    ChannelGains targets;
    targets.right =
        w == 0.0 ? g * levelB : g * (w * scale * std::sqrt(std::max(1.0 + pan, 0.0)) + (1.0 - w) * levelB);
    targets.left = g * levelA;
    if (numChannels == 2 && w != 0.0)
        targets.left = g * (w * scale * std::sqrt(std::max(1.0 - pan, 0.0)) + (1.0 - w) * levelA);
    return targets;
}

void ReferenceEngine::toneStageAndOutput(float* const* channels, int numChannels, int index,
                                         const EngineSettings& settings, double appliedDrive)
{
    std::array<double, 2> dry{};
    for (int c = 0; c < numChannels; ++c)
        dry[static_cast<std::size_t>(c)] = channels[c][index];
    std::array<double, 2> wet = dry;

    if (settings.soundRevision)
    {
        if (buildMix > 0.0)
            buildStage.process(dry, wet, numChannels, characterWeights, filterWeights, settings.harmonicMode,
                               slewedBuild, appliedDrive);
        else if (buildStage.isActive())
            buildStage.resetRunningState();
    }
    else
    {
        // Also while faded out: the legacy chain then follows the input.
        for (int c = 0; c < numChannels; ++c)
        {
            const auto i = static_cast<std::size_t>(c);
            wet[i] = legacyBuild.processChannel(c, dry[i], buildMix, characterWeights, filterWeights,
                                                settings.driveModel);
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = static_cast<std::size_t>(c);
        const double gain = (c != 0 && numChannels == 2) ? gainRight : gainLeft;
        // With Build faded out the crossfade is left out: dry + (wet - dry) x 0 would turn -0 into
        // +0 and an infinite sample into not-a-number, where the dry signal must pass unchanged.
        const double mixed = buildMix > 0.0 ? dry[i] + (wet[i] - dry[i]) * buildMix : dry[i];
        channels[c][index] = static_cast<float>(mixed * gain);
    }
}
