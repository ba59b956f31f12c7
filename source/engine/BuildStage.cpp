#include "BuildStage.h"

#include "DriveShapers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The per-sample helpers are inlined into the call, so that the channel's values stay in
// registers from the drive to the final tone.
#if defined(__GNUC__)
#define LUMETTO_PER_SAMPLE [[gnu::always_inline]] inline
#else
#define LUMETTO_PER_SAMPLE inline
#endif

namespace
{
constexpr double heavyMakeup = 2.8183829312644537; // +9 dB
constexpr double sqrt2 = 1.4142135623730951;
constexpr double peakDamping = 1.1;
constexpr double resonatorDamping = 0.04;     // Q = 25
constexpr double peakLift = 1.51188643150958; // +8 dB
constexpr double resonatorGain = 2.8;
constexpr double plus10dB = 2.16227766016838;
constexpr double plus6dB = 0.9952623149688795;
constexpr double plus4dB = 0.5848931924611136;
constexpr double minimumGain = 0.0078125;
constexpr double maximumGain = 2.0;

double smoothstep(double t) noexcept
{
    return t * t * (3.0 - 2.0 * t);
}

double onePoleCoefficient(double frequency, double sampleRate) noexcept
{
    return 1.0 - std::exp(-2.0 * std::numbers::pi * frequency / sampleRate);
}

double prewarpedGain(double frequency, double sampleRate) noexcept
{
    return std::tan(std::numbers::pi * std::min(0.4 * sampleRate, frequency) / sampleRate);
}

} // namespace

void BuildStage::prepare(double newSampleRate)
{
    // Back to the construction values field by field: a whole fresh stage would be a large
    // temporary on the caller's stack. The models are reset by their own preparation.
    resetRunningState();
    filterG = {};
    filterDenominator.fill(1.0);
    resonatorG = {};
    resonatorDenominator.fill(1.0);
    resonatorFade = {};
    harmonicMix = 0.0;
    harmonicWasActive = false;
    toneAmount = 0.0;

    sampleRate = newSampleRate;
    harmonicStep = 1.0 / (0.02 * newSampleRate);
    powerCoefficient = 1.0 - std::exp(-1.0 / (0.04 * newSampleRate));
    gainCoefficient = 1.0 - std::exp(-1.0 / (0.008 * newSampleRate));
    for (auto& model : heavy)
        model.prepare(newSampleRate);
    for (std::size_t n = 1; n <= harmonicWeight.size(); ++n)
        harmonicWeight[n - 1] = 1.0 / std::pow(static_cast<double>(n), 1.3);
    dcPole = std::exp(-2.0 * std::numbers::pi * 12.0 / newSampleRate);
    emphasisCoefficient = onePoleCoefficient(1600.0, newSampleRate);
    toneLowCoefficient = onePoleCoefficient(std::min(0.4 * newSampleRate, 150.0), newSampleRate);
    toneHighCoefficient = onePoleCoefficient(std::min(0.4 * newSampleRate, 2500.0), newSampleRate);
}

void BuildStage::resetRunningState() noexcept
{
    svfState = {};
    resonatorState = {};
    toneState = {};
    adaaPrevious = {};
    for (auto& antiderivatives : adaaPreviousAntiderivative)
        antiderivatives = {driveShapers::warmAntiderivative(0.0), driveShapers::gritAntiderivative(0.0)};
    warmPrevious = {};
    warmDc = {};
    emphasisState = {};
    inputPower = 0.0;
    outputPower = 0.0;
    autoGain = 1.0;
    refreshCounter = 0;
    heavyActive = false;
    autoGainPending = true;
    for (auto& model : heavy)
        model.reset();
    active = false;
}

void BuildStage::process(std::span<const double, maxChannels> dry, std::span<double, maxChannels> wet,
                         int numChannels, std::span<const double, 3> characterWeightsIn,
                         std::span<const double, 3> filterWeightsIn, bool harmonicMode, double build,
                         double appliedDrive) noexcept
{
    // Local copies: the compiler need not fear that the stage's own state writes change them.
    const std::array<double, 3> characterWeights{characterWeightsIn[0], characterWeightsIn[1],
                                                 characterWeightsIn[2]};
    const std::array<double, 3> filterWeights{filterWeightsIn[0], filterWeightsIn[1], filterWeightsIn[2]};

    active = true;
    if (refreshCounter == 0)
        refreshCoefficients(filterWeights, harmonicMode, build);
    refreshCounter = (refreshCounter + 1) % 32;
    glideHarmonicMix(harmonicMode);
    updateHeavyActivity(appliedDrive, characterWeights[2]);

    const CallConstants constants{.warmGain = 1.0 + 28.0 * appliedDrive,
                                  .emphasisAmount = 0.5 * appliedDrive,
                                  .gritGain = 1.0 + 40.0 * appliedDrive,
                                  .peakScale = (1.0 - harmonicMix) * peakLift,
                                  .harmonicScale = harmonicMix * resonatorGain,
                                  .lowShelfHigh = filterWeights[0] * plus10dB,
                                  .peakShelfHigh = filterWeights[2] * plus4dB};

    // A fixed channel count lets the compiler lay the channels out without a loop.
    switch (std::clamp(numChannels, 0, maxChannels))
    {
    case 2:
        processChannels<2>(dry, wet, characterWeights, filterWeights, build, appliedDrive, constants);
        break;
    case 1:
        processChannels<1>(dry, wet, characterWeights, filterWeights, build, appliedDrive, constants);
        break;
    default:
        processChannels<0>(dry, wet, characterWeights, filterWeights, build, appliedDrive, constants);
        break;
    }
}

template <std::size_t channels>
LUMETTO_PER_SAMPLE void
BuildStage::processChannels(std::span<const double, maxChannels> dry, std::span<double, maxChannels> wet,
                            std::span<const double, 3> characterWeights,
                            std::span<const double, 3> filterWeights, double build, double appliedDrive,
                            const CallConstants& constants) noexcept
{
    std::array<double, maxChannels> driven{};
    double inputSumOfSquares = 0.0;
    double outputSumOfSquares = 0.0;
    for (std::size_t c = 0; c < channels; ++c)
    {
        const double x = dry[c];
        driven[c] = drive(static_cast<int>(c), x, characterWeights, appliedDrive, constants);
        inputSumOfSquares += x * x;
        outputSumOfSquares += driven[c] * driven[c];
    }
    updateAutoGain(inputSumOfSquares, outputSumOfSquares);

    // Between b = 0.55 and 0.78 the low-pass and high-pass fade into the unfiltered signal.
    const double filterFade = smoothstep(std::clamp((build - 0.55) / 0.23, 0.0, 1.0));
    // Gathered locally and written at the end: a store through wet could otherwise be any of
    // the stage's own values, which would then be read again.
    std::array<double, maxChannels> out{};
    for (std::size_t c = 0; c < channels; ++c)
    {
        const int channel = static_cast<int>(c);
        const double y = filter(channel, driven[c] * autoGain, filterWeights, filterFade, constants);
        out[c] = finalTone(channel, y, filterWeights, constants);
    }
    for (std::size_t c = 0; c < channels; ++c)
        wet[c] = out[c];
}

void BuildStage::refreshCoefficients(std::span<const double, 3> filterWeights, bool harmonicMode,
                                     double build) noexcept
{
    // Low-pass and high-pass finish their sweeps at b = 0.78, where the filter fade has
    // taken them out anyway.
    const double sweep = std::clamp(build / 0.78, 0.0, 1.0);
    const double lowPassHz = 180.0 * std::pow(std::min(0.4 * sampleRate, 18000.0) / 180.0, sweep);
    const double highPassHz = 12000.0 * std::pow(0.005, sweep);
    const double peakHz = 100.0 * std::pow(90.0, build);
    filterG[0] = prewarpedGain(lowPassHz, sampleRate);
    filterG[1] = prewarpedGain(highPassHz, sampleRate);
    filterG[2] = prewarpedGain(peakHz, sampleRate);
    filterDenominator[0] = StateVariableFilter::denominator(filterG[0], sqrt2);
    filterDenominator[1] = StateVariableFilter::denominator(filterG[1], sqrt2);
    filterDenominator[2] = StateVariableFilter::denominator(filterG[2], peakDamping);

    if (filterWeights[2] > 0.0 && (harmonicMode || harmonicMix > 0.0))
    {
        const double fundamentalHz = 60.0 * std::pow(150.0, build);
        for (std::size_t n = 0; n < resonatorG.size(); ++n)
        {
            const double harmonicHz = static_cast<double>(n + 1) * fundamentalHz;
            resonatorG[n] = prewarpedGain(harmonicHz, sampleRate);
            resonatorDenominator[n] = StateVariableFilter::denominator(resonatorG[n], resonatorDamping);
            // Harmonics fade out between 0.32 and 0.4 of the rate instead of piling up at the
            // corner limit.
            const double t = std::clamp((harmonicHz - 0.32 * sampleRate) / (0.08 * sampleRate), 0.0, 1.0);
            resonatorFade[n] = 1.0 - smoothstep(t);
        }
    }

    toneAmount = smoothstep(std::clamp(4.0 * (build - 0.75), 0.0, 1.0));
}

LUMETTO_PER_SAMPLE void BuildStage::glideHarmonicMix(bool harmonicMode) noexcept
{
    const double target = harmonicMode ? 1.0 : 0.0;
    if (harmonicMix != target)
        harmonicMix += std::clamp(target - harmonicMix, -harmonicStep, harmonicStep);
    if (harmonicMix == 0.0 && harmonicWasActive)
        resonatorState = {};
    harmonicWasActive = harmonicMix > 0.0;
}

LUMETTO_PER_SAMPLE void BuildStage::updateHeavyActivity(double appliedDrive, double heavyWeight) noexcept
{
    if (appliedDrive > 0.0 && heavyWeight > 0.0)
    {
        heavyActive = true;
    }
    else if (heavyActive)
    {
        for (auto& model : heavy)
            model.reset();
        heavyActive = false;
    }
}

LUMETTO_PER_SAMPLE double BuildStage::drive(int channel, double x,
                                            std::span<const double, 3> characterWeights, double appliedDrive,
                                            const CallConstants& constants) noexcept
{
    const double w = warm(channel, x, constants);
    const double g = grit(channel, x, constants);
    const double h = heavyActive ? heavyMakeup * heavy[static_cast<std::size_t>(channel)].process(x) : x;
    const double shaped = characterWeights[1] * g + characterWeights[0] * w + characterWeights[2] * h;
    return x + (shaped - x) * appliedDrive;
}

LUMETTO_PER_SAMPLE double BuildStage::warm(int channel, double x, const CallConstants& constants) noexcept
{
    const auto c = static_cast<std::size_t>(channel);
    const double u = x * constants.warmGain;
    const double y = driveShapers::antialiased(u, adaaPrevious[c][0], adaaPreviousAntiderivative[c][0],
                                               driveShapers::warm, driveShapers::warmAntiderivative);
    // The bias leaves a level-dependent offset that the blocker takes out.
    const double w = dcPole * warmDc[c] + (y - warmPrevious[c]);
    warmPrevious[c] = y;
    warmDc[c] = w;
    return w;
}

LUMETTO_PER_SAMPLE double BuildStage::grit(int channel, double x, const CallConstants& constants) noexcept
{
    const auto c = static_cast<std::size_t>(channel);
    double& e = emphasisState[c];
    e += (x - e) * emphasisCoefficient;
    const double v = (x + constants.emphasisAmount * (x - e)) * constants.gritGain;
    return driveShapers::antialiased(v, adaaPrevious[c][1], adaaPreviousAntiderivative[c][1],
                                     driveShapers::grit, driveShapers::gritAntiderivative);
}

LUMETTO_PER_SAMPLE void BuildStage::updateAutoGain(double inputSumOfSquares,
                                                   double outputSumOfSquares) noexcept
{
    inputPower += (inputSumOfSquares - inputPower) * powerCoefficient;
    outputPower += (outputSumOfSquares - outputPower) * powerCoefficient;
    const double target =
        outputPower > 1e-14 ? std::clamp(std::sqrt(inputPower / outputPower), minimumGain, maximumGain) : 1.0;
    if (autoGainPending && inputSumOfSquares > 1e-10)
    {
        autoGain = target;
        autoGainPending = false;
    }
    else
    {
        autoGain += (target - autoGain) * gainCoefficient;
    }
}

LUMETTO_PER_SAMPLE double BuildStage::filter(int channel, double v, std::span<const double, 3> filterWeights,
                                             double fade, const CallConstants& constants) noexcept
{
    auto& states = svfState[static_cast<std::size_t>(channel)];

    const double low = states[0].process(v, filterG[0], sqrt2, filterDenominator[0]).low;
    const double lowPath = low + (v - low) * fade;
    const double high = states[1].process(v, filterG[1], sqrt2, filterDenominator[1]).high;
    const double highPath = high + (v - high) * fade;
    const double peak =
        peakDamping * states[2].process(v, filterG[2], peakDamping, filterDenominator[2]).band;

    const double harmonics = filterWeights[2] > 0.0 && harmonicMix > 0.0 ? resonatorSum(channel, v) : 0.0;
    const double peakPath = v + constants.peakScale * peak + constants.harmonicScale * harmonics;

    return filterWeights[0] * lowPath + filterWeights[1] * highPath + filterWeights[2] * peakPath;
}

double BuildStage::resonatorSum(int channel, double v) noexcept
{
    auto& states = resonatorState[static_cast<std::size_t>(channel)];
    double sum = 0.0;
    for (std::size_t n = 0; n < states.size(); ++n)
    {
        const double band =
            states[n].process(v, resonatorG[n], resonatorDamping, resonatorDenominator[n]).band;
        sum += harmonicWeight[n] * resonatorFade[n] * resonatorDamping * band;
    }
    return sum;
}

LUMETTO_PER_SAMPLE double BuildStage::finalTone(int channel, double y,
                                                std::span<const double, 3> filterWeights,
                                                const CallConstants& constants) noexcept
{
    auto& state = toneState[static_cast<std::size_t>(channel)];
    state[0] += (y - state[0]) * toneLowCoefficient;
    const double lo = state[0];
    state[1] += (y - state[1]) * toneHighCoefficient;
    const double hi = y - state[1];
    const double shelf = constants.lowShelfHigh * hi + filterWeights[1] * (plus6dB * lo + plus4dB * hi) +
                         constants.peakShelfHigh * hi;
    return y + toneAmount * shelf;
}
