// The Build tone stage of the current sound revision: drive characters and automatic gain,
// the sweeping filters and harmonic resonators, and the final tone shelf.
#include "BuildStage.h"

#include "DriveShapers.h"
#include "StateLimits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The per-sample helpers are inlined into the call, so that the channel's values stay in
// registers from the drive to the final tone.
#if defined(__GNUC__)
#define LUMETTO_PER_SAMPLE [[gnu::always_inline]] inline
#else
#define LUMETTO_PER_SAMPLE inline
#endif

namespace
{
// Equal to 10^(9/20); it scales the Heavy model's output in both drive and driveStereo.
constexpr double heavyMakeup = 2.8183829312644537; // +9 dB
constexpr double sqrt2 = 1.4142135623730951;
constexpr double peakDamping = 1.1;
constexpr double resonatorDamping = 0.04;     // Q = 25
// Stored as the gain minus one: 10^(8/20) = 2.5119, less 1. That way v + peakLift * peak adds the
// peak on top of the unfiltered signal.
constexpr double peakLift = 1.51188643150958; // +8 dB
constexpr double resonatorGain = 2.8;
// The same form as peakLift: 10^(10/20) - 1 = 2.1623. Below it, 10^(6/20) - 1 = 0.9953 and
// 10^(4/20) - 1 = 0.5849. Each is added to the signal through the tone shelf.
constexpr double plus10dB = 2.16227766016838;
constexpr double plus6dB = 0.9952623149688795;
constexpr double plus4dB = 0.5848931924611136;
// The bounds of the automatic gain: 1/128 (about -42 dB) up to 2 (about +6 dB).
constexpr double minimumGain = 0.0078125;
constexpr double maximumGain = 2.0;

// Runs from 0 at t = 0 to 1 at t = 1, with flat ends; t = 0.5 gives 0.5. Callers clamp t to [0, 1]
// first, because outside that range the curve leaves [0, 1].
double smoothstep(double t) noexcept
{
    return t * t * (3.0 - 2.0 * t);
}

// The coefficient of a one-pole low-pass, state += (x - state) * coefficient. At 1600 Hz and a
// 48000 Hz rate it is 1 - exp(-0.2094) ≈ 0.189.
double onePoleCoefficient(double frequency, double sampleRate) noexcept
{
    return 1.0 - std::exp(-2.0 * std::numbers::pi * frequency / sampleRate);
}

double prewarpedGain(double frequency, double sampleRate) noexcept
{
    return std::tan(std::numbers::pi * std::min(0.4 * sampleRate, frequency) / sampleRate);
}

// A local copy of three weights: the compiler need not fear that the stage's own state writes
// change them.
std::array<double, 3> localCopy(std::span<const double, 3> weights) noexcept
{
    return {weights[0], weights[1], weights[2]};
}
} // namespace

void BuildStage::prepare(double newSampleRate)
{
    // Back to the construction values field by field: a whole fresh stage would be a large
    // temporary on the caller's stack. The models are reset by their own preparation.
    resetRunningState();
    // Until the first refresh, the filters and resonators run with a gain of zero and denominators
    // of 1.0.
    filterG = {};
    filterDenominator.fill(1.0);
    resonatorG = {};
    resonatorDenominator.fill(1.0);
    resonatorFade = {};
    harmonicMix = 0.0;
    harmonicWasActive = false;
    toneAmount = 0.0;
    // NaN compares unequal to every Build value, so the first refreshCoefficients after prepare
    // recomputes both the filters and the resonators.
    coefficientsBuild = std::numeric_limits<double>::quiet_NaN();
    resonatorsBuild = std::numeric_limits<double>::quiet_NaN();

    // sampleRate must be set before refreshCoefficients runs. The refreshLanes call at the end
    // copies the cleared gains and the denominators of 1.0 into the lanes.
    sampleRate = newSampleRate;
    // The harmonic mix glides between 0 and 1 over 20 ms; at 48000 Hz that is a step of 1/960 per
    // sample.
    harmonicStep = 1.0 / (0.02 * newSampleRate);
    // Power is smoothed with a 40 ms time constant and gain with an 8 ms one. At 48000 Hz the gain
    // coefficient is 1 - exp(-1/384) ≈ 0.0026.
    powerCoefficient = 1.0 - std::exp(-1.0 / (0.04 * newSampleRate));
    gainCoefficient = 1.0 - std::exp(-1.0 / (0.008 * newSampleRate));
    for (auto& model : heavy)
        model.prepare(newSampleRate);
    // Harmonic n, counted from 1, gets a weight of 1 / n^1.3: the fundamental 1, the second about
    // 0.406, the fourth about 0.165.
    for (std::size_t n = 1; n <= harmonicWeight.size(); ++n)
        harmonicWeight[n - 1] = 1.0 / std::pow(static_cast<double>(n), 1.3);
    // The pole of the warm path's DC blocker, a high-pass near 12 Hz; about 0.99843 at 48000 Hz.
    dcPole = std::exp(-2.0 * std::numbers::pi * 12.0 / newSampleRate);
    emphasisCoefficient = onePoleCoefficient(1600.0, newSampleRate);
    // The tone corners sit at 150 Hz and 2500 Hz, each capped at 0.4 of the rate as in
    // prewarpedGain.
    toneLowCoefficient = onePoleCoefficient(std::min(0.4 * newSampleRate, 150.0), newSampleRate);
    toneHighCoefficient = onePoleCoefficient(std::min(0.4 * newSampleRate, 2500.0), newSampleRate);
    refreshLanes();
}

void BuildStage::resetRunningState() noexcept
{
    svfState = {};
    resonatorState = {};
    toneState = {};
    adaaPrevious = {};
    // The antialiasing pairs restart from an input of 0 with the antiderivatives at 0 to match.
    // The first difference quotient after a reset is therefore taken against a consistent previous
    // point.
    for (auto& antiderivatives : adaaPreviousAntiderivative)
        antiderivatives = {driveShapers::warmAntiderivative(0.0), driveShapers::gritAntiderivative(0.0)};
    warmPrevious = {};
    warmDc = {};
    emphasisState = {};
    inputPower = 0.0;
    outputPower = 0.0;
    // The gain stays at unity until a sample with signal arrives. autoGainPending lets that first
    // sample set the gain at once instead of gliding up from 1.
    autoGain = 1.0;
    // A zero counter makes the next sample refresh the coefficients.
    refreshCounter = 0;
    heavyActive = false;
    autoGainPending = true;
    for (auto& model : heavy)
        model.reset();
    // Cleared so that resetIfUnusable skips its check until the stage processes again.
    active = false;
}

// Processes one frame across all channels. numChannels is clamped to [0, maxChannels]. A count of
// 2 or 1 picks the matching version. Any other count picks the zero-channel version, which still
// advances the coefficient counter, the mix glide and the automatic gain but reads and writes no
// channel.
void BuildStage::process(std::span<const double, maxChannels> dry, std::span<double, maxChannels> wet,
                         int numChannels, std::span<const double, 3> characterWeightsIn,
                         std::span<const double, 3> filterWeightsIn, bool harmonicMode, double build,
                         double appliedDrive) noexcept
{
    const auto characterWeights = localCopy(characterWeightsIn);
    const auto filterWeights = localCopy(filterWeightsIn);

    // A fixed channel count lets the compiler lay the channels out without a loop.
    switch (std::clamp(numChannels, 0, maxChannels))
    {
    case 2:
        processSample<2>(dry, wet, characterWeights, filterWeights, harmonicMode, build, appliedDrive);
        break;
    case 1:
        processSample<1>(dry, wet, characterWeights, filterWeights, harmonicMode, build, appliedDrive);
        break;
    default:
        processSample<0>(dry, wet, characterWeights, filterWeights, harmonicMode, build, appliedDrive);
        break;
    }
}

// The same over numSamples frames, reading float input and writing double output. Each channel's
// pointers must cover numSamples values.
void BuildStage::processBlock(std::array<const float*, maxChannels> dry, std::array<double*, maxChannels> wet,
                              int numChannels, int numSamples, std::span<const double, 3> characterWeightsIn,
                              std::span<const double, 3> filterWeightsIn, bool harmonicMode, double build,
                              double appliedDrive) noexcept
{
    const auto characterWeights = localCopy(characterWeightsIn);
    const auto filterWeights = localCopy(filterWeightsIn);
    switch (std::clamp(numChannels, 0, maxChannels))
    {
    case 2:
        processSamples<2>(dry, wet, numSamples, characterWeights, filterWeights, harmonicMode, build,
                          appliedDrive);
        break;
    case 1:
        processSamples<1>(dry, wet, numSamples, characterWeights, filterWeights, harmonicMode, build,
                          appliedDrive);
        break;
    default:
        processSamples<0>(dry, wet, numSamples, characterWeights, filterWeights, harmonicMode, build,
                          appliedDrive);
        break;
    }
}

template <std::size_t channels>
void BuildStage::processSamples(std::array<const float*, maxChannels> dry,
                                std::array<double*, maxChannels> wet, int numSamples,
                                const std::array<double, 3>& characterWeights,
                                const std::array<double, 3>& filterWeights, bool harmonicMode, double build,
                                double appliedDrive) noexcept
{
    // With numSamples at zero or below, nothing is written. Channels past the count stay zero in
    // the frame and are never written back.
    for (int n = 0; n < numSamples; ++n)
    {
        std::array<double, maxChannels> dryOfSample{};
        for (std::size_t c = 0; c < channels; ++c)
            dryOfSample[c] = dry[c][n];
        std::array<double, maxChannels> wetOfSample{};
        processSample<channels>(dryOfSample, wetOfSample, characterWeights, filterWeights, harmonicMode,
                                build, appliedDrive);
        for (std::size_t c = 0; c < channels; ++c)
            wet[c][n] = wetOfSample[c];
    }
}

template <std::size_t channels>
LUMETTO_PER_SAMPLE void
BuildStage::processSample(std::span<const double, maxChannels> dry, std::span<double, maxChannels> wet,
                          const std::array<double, 3>& characterWeights,
                          const std::array<double, 3>& filterWeights, bool harmonicMode, double build,
                          double appliedDrive) noexcept
{
    active = true;
    // Coefficients are refreshed on every 32nd sample counting from a reset: samples 0, 32, 64 and
    // so on. A Build change therefore takes effect up to 31 samples late.
    if (refreshCounter == 0)
        refreshCoefficients(filterWeights, harmonicMode, build);
    refreshCounter = (refreshCounter + 1) & 31; // never negative: the same as % 32, without the sign fix-up
    // The glide runs before the constants are built, because peakScale and harmonicScale read
    // harmonicMix. Likewise, heavyActive must be settled before drive reads it.
    glideHarmonicMix(harmonicMode);
    updateHeavyActivity(appliedDrive, characterWeights[2]);

    // At full drive the warm gain is 29 and the grit gain 41. At zero drive both are 1 and the
    // emphasis is off.
    const CallConstants constants{.warmGain = 1.0 + 28.0 * appliedDrive,
                                  .emphasisAmount = 0.5 * appliedDrive,
                                  .gritGain = 1.0 + 40.0 * appliedDrive,
                                  .peakScale = (1.0 - harmonicMix) * peakLift,
                                  .harmonicScale = harmonicMix * resonatorGain,
                                  .lowShelfHigh = filterWeights[0] * plus10dB,
                                  .peakShelfHigh = filterWeights[2] * plus4dB};
    processChannels<channels>(dry, wet, characterWeights, filterWeights, build, appliedDrive, constants);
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
#if defined(__SSE2__)
    if constexpr (channels == 2)
        driveStereo(dry, driven, characterWeights, appliedDrive, constants);
    else
#endif
        for (std::size_t c = 0; c < channels; ++c)
            driven[c] = drive(static_cast<int>(c), dry[c], characterWeights, appliedDrive, constants);
    // Input power is measured on the dry samples and output power on the driven ones, summed over
    // the channels and taken before the filters. The automatic gain thus undoes only the level
    // change caused by the drive.
    for (std::size_t c = 0; c < channels; ++c)
    {
        const double x = dry[c];
        inputSumOfSquares += x * x;
        outputSumOfSquares += driven[c] * driven[c];
    }
    // Updated before the filters, so this sample's filter input already uses the new gain.
    updateAutoGain(inputSumOfSquares, outputSumOfSquares);

    // Between b = 0.55 and 0.78 the low-pass and high-pass fade into the unfiltered signal.
    // Build seldom changes from one sample to the next.
    if (build != fadeBuild)
    {
        // For example, build 0.665 gives t = 0.5 and a fade of 0.5. At 0.55 or below the filters
        // pass their own output; from 0.78 up they pass the unfiltered signal.
        fadeOfBuild = smoothstep(std::clamp((build - 0.55) / 0.23, 0.0, 1.0));
        fadeBuild = build;
    }
    const double filterFade = fadeOfBuild;
    // Gathered locally and written at the end: a store through wet could otherwise be any of
    // the stage's own values, which would then be read again.
    std::array<double, maxChannels> out{};
#if defined(__SSE2__)
    // The stereo path filters and tones both channels in one pass and writes wet itself.
    if constexpr (channels == 2)
    {
        filterAndToneStereo(driven, out, filterWeights, filterFade, constants);
        wet[0] = out[0];
        wet[1] = out[1];
        return;
    }
#endif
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
    // Everything below follows from the Build value and the rate: the same value as last time
    // would give the same coefficients again.
    const bool resonatorsWanted = filterWeights[2] > 0.0 && (harmonicMode || harmonicMix > 0.0);
    // While the resonators are not wanted, resonatorsBuild is left behind as Build moves. When
    // they are wanted again, the mismatch forces their recomputation even if the filters are
    // current.
    if (build == coefficientsBuild && (!resonatorsWanted || build == resonatorsBuild))
        return;
    coefficientsBuild = build;

    // Low-pass and high-pass finish their sweeps at b = 0.78, where the filter fade has
    // taken them out anyway.
    const double sweep = std::clamp(build / 0.78, 0.0, 1.0);
    // Both sweeps are exponential. The low-pass runs from 180 Hz to 18000 Hz, or 0.4 of the rate
    // if that is lower; the high-pass runs from 12000 Hz down to 60 Hz. At 48000 Hz and a sweep of
    // 0.5, the low-pass sits at 1800 Hz and the high-pass at about 849 Hz.
    const double lowPassHz = 180.0 * std::pow(std::min(0.4 * sampleRate, 18000.0) / 180.0, sweep);
    const double highPassHz = 12000.0 * std::pow(0.005, sweep);
    // The peak runs from 100 Hz at build 0 to 9000 Hz at build 1, and build 0.5 gives about 949
    // Hz. Build is not clamped here; prewarpedGain caps the frequency at 0.4 of the rate.
    const double peakHz = 100.0 * std::pow(90.0, build);
    filterG[0] = prewarpedGain(lowPassHz, sampleRate);
    filterG[1] = prewarpedGain(highPassHz, sampleRate);
    filterG[2] = prewarpedGain(peakHz, sampleRate);
    // The low-pass and high-pass use a damping of sqrt2, a Butterworth response, while the peak
    // uses peakDamping.
    filterDenominator[0] = StateVariableFilter::denominator(filterG[0], sqrt2);
    filterDenominator[1] = StateVariableFilter::denominator(filterG[1], sqrt2);
    filterDenominator[2] = StateVariableFilter::denominator(filterG[2], peakDamping);

    if (resonatorsWanted)
    {
        resonatorsBuild = build;
        // The fundamental runs from 60 Hz at build 0 to 9000 Hz at build 1, and harmonic n sits at
        // n times it.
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

    // The tone shelf is off up to build 0.75 and full at 1.0; 0.875 gives 0.5.
    toneAmount = smoothstep(std::clamp(4.0 * (build - 0.75), 0.0, 1.0));
    // Any change to the coefficients must also reach the lanes, or the stereo path would run on
    // stale values.
    refreshLanes();
}

// Builds duplicated pairs for the stereo path, which reads them with _mm_load_pd and so needs
// 16-byte aligned addresses. This must follow every change of filterG, filterDenominator, the tone
// coefficients or toneAmount.
void BuildStage::refreshLanes() noexcept
{
    for (std::size_t n = 0; n < filterG.size(); ++n)
    {
        filterGLanes[n] = {filterG[n], filterG[n]};
        filterDenominatorLanes[n] = {filterDenominator[n], filterDenominator[n]};
    }
    toneLowLanes = {toneLowCoefficient, toneLowCoefficient};
    toneHighLanes = {toneHighCoefficient, toneHighCoefficient};
    toneAmountLanes = {toneAmount, toneAmount};
}

LUMETTO_PER_SAMPLE void BuildStage::glideHarmonicMix(bool harmonicMode) noexcept
{
    const double target = harmonicMode ? 1.0 : 0.0;
    // The mix moves at most harmonicStep toward the target. Within one step the remaining
    // difference is added, so the mix lands exactly on 0 or 1.
    if (harmonicMix != target)
        harmonicMix += std::clamp(target - harmonicMix, -harmonicStep, harmonicStep);
    // On the sample where the mix reaches 0 after being above it, the resonators are cleared, so
    // they start from rest when harmonic mode returns.
    if (harmonicMix == 0.0 && harmonicWasActive)
        resonatorState = {};
    harmonicWasActive = harmonicMix > 0.0;
}

LUMETTO_PER_SAMPLE void BuildStage::updateHeavyActivity(double appliedDrive, double heavyWeight) noexcept
{
    // The Heavy models run only while both the drive and the heavy weight are positive. On the
    // first sample after that ends they are reset once, not on every idle sample.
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
    // warm and grit run on every sample whatever their weights, so their state stays current when
    // a weight rises. The result blends from x at appliedDrive 0 to the weighted shapes at 1; with
    // Heavy inactive, h is x itself.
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
    // e follows x through a 1600 Hz one-pole low-pass, so x - e is the part above that corner.
    // That part is boosted by emphasisAmount before the gain: at full drive, v = (x + 0.5 (x - e))
    // * 41.
    e += (x - e) * emphasisCoefficient;
    const double v = (x + constants.emphasisAmount * (x - e)) * constants.gritGain;
    return driveShapers::antialiased(v, adaaPrevious[c][1], adaaPreviousAntiderivative[c][1],
                                     driveShapers::grit, driveShapers::gritAntiderivative);
}

LUMETTO_PER_SAMPLE void BuildStage::updateAutoGain(double inputSumOfSquares,
                                                   double outputSumOfSquares) noexcept
{
    // Both powers use the same coefficient and start from zero after a reset, so on the first step
    // their ratio equals the ratio of the instant sums.
    inputPower += (inputSumOfSquares - inputPower) * powerCoefficient;
    outputPower += (outputSumOfSquares - outputPower) * powerCoefficient;
    // For example, an input power of 0.01 and an output power of 0.04 give sqrt(0.25) = 0.5. An
    // output power at or below 1e-14 gives unity gain instead of dividing by nearly zero.
    const double target =
        outputPower > 1e-14 ? std::clamp(std::sqrt(inputPower / outputPower), minimumGain, maximumGain) : 1.0;
    // Only a sample with input above 1e-10 ends the pending state. Silent samples after a reset
    // glide instead of fixing the gain at its first level.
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
    // Each channel has three filters in svfState, in the order low-pass, high-pass, peak. All
    // three run on every sample whatever the weights, so their states stay current.
    auto& states = svfState[static_cast<std::size_t>(channel)];

    const double low = states[0].process(v, filterG[0], sqrt2, filterDenominator[0]).low;
    const double lowPath = low + (v - low) * fade;
    const double high = states[1].process(v, filterG[1], sqrt2, filterDenominator[1]).high;
    const double highPath = high + (v - high) * fade;
    const double peak =
        peakDamping * states[2].process(v, filterG[2], peakDamping, filterDenominator[2]).band;

    // The resonators run only when the peak weight and the mix are both positive; otherwise their
    // state is left untouched.
    const double harmonics = filterWeights[2] > 0.0 && harmonicMix > 0.0 ? resonatorSum(channel, v) : 0.0;
    const double peakPath = v + constants.peakScale * peak + constants.harmonicScale * harmonics;

    return filterWeights[0] * lowPath + filterWeights[1] * highPath + filterWeights[2] * peakPath;
}

#if defined(__SSE2__)
namespace
{
// Both channels in the two lanes of one register. Every lane sees the same operations in the
// same order as the one-channel code, so the results are the same to the bit.
struct StereoFilterOutputs
{
    __m128d low;
    __m128d band;
};

// Each filter stores s1 and s2 side by side, as the static_assert requires, so one load holds a
// channel's pair. Unpacking turns the two pairs into a pair of s1 lanes and a pair of s2 lanes,
// and the new states are unpacked back the same way.
[[gnu::always_inline]] inline StereoFilterOutputs processStereo(StateVariableFilter& left,
                                                                StateVariableFilter& right, __m128d v,
                                                                const double* gLanes,
                                                                const double* gDenominatorLanes) noexcept
{
    static_assert(sizeof(StateVariableFilter) == 2 * sizeof(double));
    const __m128d leftState = _mm_loadu_pd(&left.s1);
    const __m128d rightState = _mm_loadu_pd(&right.s1);
    const __m128d s1 = _mm_unpacklo_pd(leftState, rightState);
    const __m128d s2 = _mm_unpackhi_pd(leftState, rightState);
    const __m128d gain = _mm_load_pd(gLanes);
    // band = (g (v - s2) + s1) / denominator and low = s2 + g band. Each new state is then twice
    // its output minus the old state.
    const __m128d band =
        _mm_div_pd(_mm_add_pd(_mm_mul_pd(gain, _mm_sub_pd(v, s2)), s1), _mm_load_pd(gDenominatorLanes));
    const __m128d low = _mm_add_pd(s2, _mm_mul_pd(gain, band));
    const __m128d two = _mm_set1_pd(2.0);
    const __m128d newS1 = _mm_sub_pd(_mm_mul_pd(two, band), s1);
    const __m128d newS2 = _mm_sub_pd(_mm_mul_pd(two, low), s2);
    _mm_storeu_pd(&left.s1, _mm_unpacklo_pd(newS1, newS2));
    _mm_storeu_pd(&right.s1, _mm_unpackhi_pd(newS1, newS2));
    return {low, band};
}

[[gnu::always_inline]] inline __m128d mul(double a, __m128d b) noexcept
{
    return _mm_mul_pd(_mm_set1_pd(a), b);
}
} // namespace

namespace
{
[[gnu::always_inline]] inline __m128d absolute(__m128d x) noexcept
{
    // Clears the sign bit of both lanes by using -0.0 as the mask.
    return _mm_andnot_pd(_mm_set1_pd(-0.0), x);
}

// The difference quotient in both lanes; a lane whose inputs are near-equal takes the
// one-channel midpoint fallback instead.
template <typename Curve>
[[gnu::always_inline]] inline __m128d antialiasedStereo(__m128d u, __m128d p, __m128d Fu, __m128d Fp,
                                                        Curve f) noexcept
{
    const __m128d d = _mm_sub_pd(u, p);
    const __m128d far = _mm_cmpgt_pd(absolute(d), _mm_set1_pd(driveShapers::adaaThreshold));
    // A movemask of 3 means both lanes are far apart, and one vector division handles both.
    // Otherwise each lane is redone as a scalar; NaN lanes land here too, since comparisons with
    // NaN are false.
    if (_mm_movemask_pd(far) == 3)
        return _mm_div_pd(_mm_sub_pd(Fu, Fp), d);
    alignas(16) double us[2], ps[2], Fus[2], Fps[2], ys[2];
    _mm_store_pd(us, u);
    _mm_store_pd(ps, p);
    _mm_store_pd(Fus, Fu);
    _mm_store_pd(Fps, Fp);
    for (int lane = 0; lane < 2; ++lane)
        ys[lane] = std::abs(us[lane] - ps[lane]) > driveShapers::adaaThreshold
                       ? (Fus[lane] - Fps[lane]) / (us[lane] - ps[lane])
                       : f((us[lane] + ps[lane]) / 2.0);
    return _mm_load_pd(ys);
}
} // namespace

LUMETTO_PER_SAMPLE void BuildStage::driveStereo(std::span<const double, maxChannels> dry,
                                                std::array<double, maxChannels>& driven,
                                                std::span<const double, 3> characterWeights,
                                                double appliedDrive, const CallConstants& constants) noexcept
{
    // _mm_set_pd takes the high lane first, so the left channel goes into lane 0.
    const __m128d x = _mm_set_pd(dry[1], dry[0]);
    const __m128d one = _mm_set1_pd(1.0);

    // Per channel: warm then grit previous values, next to each other.
    const __m128d leftPrevious = _mm_loadu_pd(adaaPrevious[0].data());
    const __m128d rightPrevious = _mm_loadu_pd(adaaPrevious[1].data());
    const __m128d leftPreviousF = _mm_loadu_pd(adaaPreviousAntiderivative[0].data());
    const __m128d rightPreviousF = _mm_loadu_pd(adaaPreviousAntiderivative[1].data());

    const __m128d u = _mm_mul_pd(x, _mm_set1_pd(constants.warmGain));
    const __m128d biased = _mm_add_pd(u, _mm_set1_pd(driveShapers::warmBias));
    // The warm antiderivative written out in lanes: sqrt((u + warmBias)^2 + 1) - warmOffset u.
    const __m128d warmF = _mm_sub_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(biased, biased), one)),
                                     mul(driveShapers::warmOffset, u));
    const __m128d warmY =
        antialiasedStereo(u, _mm_unpacklo_pd(leftPrevious, rightPrevious), warmF,
                          _mm_unpacklo_pd(leftPreviousF, rightPreviousF), driveShapers::warm);
    const __m128d warmPreviousLanes = _mm_loadu_pd(warmPrevious.data());
    const __m128d w =
        _mm_add_pd(mul(dcPole, _mm_loadu_pd(warmDc.data())), _mm_sub_pd(warmY, warmPreviousLanes));
    _mm_storeu_pd(warmPrevious.data(), warmY);
    _mm_storeu_pd(warmDc.data(), w);

    __m128d e = _mm_loadu_pd(emphasisState.data());
    e = _mm_add_pd(e, mul(emphasisCoefficient, _mm_sub_pd(x, e)));
    _mm_storeu_pd(emphasisState.data(), e);
    const __m128d v = _mm_mul_pd(_mm_add_pd(x, mul(constants.emphasisAmount, _mm_sub_pd(x, e))),
                                 _mm_set1_pd(constants.gritGain));
    const __m128d v2 = _mm_mul_pd(v, v);
    const __m128d absV = absolute(v);
    // The grit antiderivative in two pieces: v^2/2 - v^4/12 for |v| < 1 and 2|v|/3 - 1/4 beyond.
    // Both give 5/12 at |v| = 1, and the mask picks each lane's piece.
    const __m128d inside =
        _mm_sub_pd(_mm_div_pd(v2, _mm_set1_pd(2.0)), _mm_div_pd(_mm_mul_pd(v2, v2), _mm_set1_pd(12.0)));
    const __m128d outside = _mm_sub_pd(_mm_div_pd(mul(2.0, absV), _mm_set1_pd(3.0)), _mm_set1_pd(0.25));
    const __m128d isInside = _mm_cmplt_pd(absV, one);
    const __m128d gritF = _mm_or_pd(_mm_and_pd(isInside, inside), _mm_andnot_pd(isInside, outside));
    const __m128d g = antialiasedStereo(v, _mm_unpackhi_pd(leftPrevious, rightPrevious), gritF,
                                        _mm_unpackhi_pd(leftPreviousF, rightPreviousF), driveShapers::grit);

    // Written back per channel as {warm, grit}, the layout the loads above expect.
    _mm_storeu_pd(adaaPrevious[0].data(), _mm_unpacklo_pd(u, v));
    _mm_storeu_pd(adaaPrevious[1].data(), _mm_unpackhi_pd(u, v));
    _mm_storeu_pd(adaaPreviousAntiderivative[0].data(), _mm_unpacklo_pd(warmF, gritF));
    _mm_storeu_pd(adaaPreviousAntiderivative[1].data(), _mm_unpackhi_pd(warmF, gritF));

    __m128d h = x;
    // The Heavy models stay scalar and process one channel after the other.
    if (heavyActive)
    {
        const double left = heavyMakeup * heavy[0].process(dry[0]);
        const double right = heavyMakeup * heavy[1].process(dry[1]);
        h = _mm_set_pd(right, left);
    }
    const __m128d shaped = _mm_add_pd(_mm_add_pd(mul(characterWeights[1], g), mul(characterWeights[0], w)),
                                      mul(characterWeights[2], h));
    _mm_storeu_pd(driven.data(), _mm_add_pd(x, mul(appliedDrive, _mm_sub_pd(shaped, x))));
}

LUMETTO_PER_SAMPLE void BuildStage::filterAndToneStereo(const std::array<double, maxChannels>& driven,
                                                        std::array<double, maxChannels>& out,
                                                        std::span<const double, 3> filterWeights, double fade,
                                                        const CallConstants& constants) noexcept
{
    // The automatic gain is applied to both lanes before the filters, as in the one-channel path.
    const __m128d v = _mm_mul_pd(_mm_loadu_pd(driven.data()), _mm_set1_pd(autoGain));
    const __m128d fadeLanes = _mm_set1_pd(fade);

    const auto lowFilter = processStereo(svfState[0][0], svfState[1][0], v, &filterGLanes[0].left,
                                         &filterDenominatorLanes[0].left);
    const __m128d low = lowFilter.low;
    const __m128d lowPath = _mm_add_pd(low, _mm_mul_pd(_mm_sub_pd(v, low), fadeLanes));
    const auto highFilter = processStereo(svfState[0][1], svfState[1][1], v, &filterGLanes[1].left,
                                          &filterDenominatorLanes[1].left);
    // The high-pass output is formed as v - sqrt2 band - low from the same filter's outputs.
    const __m128d high = _mm_sub_pd(_mm_sub_pd(v, mul(sqrt2, highFilter.band)), highFilter.low);
    const __m128d highPath = _mm_add_pd(high, _mm_mul_pd(_mm_sub_pd(v, high), fadeLanes));
    const auto peakFilter = processStereo(svfState[0][2], svfState[1][2], v, &filterGLanes[2].left,
                                          &filterDenominatorLanes[2].left);
    const __m128d peak = mul(peakDamping, peakFilter.band);

    __m128d harmonics = _mm_setzero_pd();
    if (filterWeights[2] > 0.0 && harmonicMix > 0.0)
    {
        const double left = resonatorSum(0, _mm_cvtsd_f64(v));
        const double right = resonatorSum(1, _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
        harmonics = _mm_set_pd(right, left);
    }
    const __m128d peakPath =
        _mm_add_pd(_mm_add_pd(v, mul(constants.peakScale, peak)), mul(constants.harmonicScale, harmonics));
    const __m128d y = _mm_add_pd(_mm_add_pd(mul(filterWeights[0], lowPath), mul(filterWeights[1], highPath)),
                                 mul(filterWeights[2], peakPath));

    // Each channel's tone state is {low, high}; as with the filters, unpacking groups the lanes by
    // role.
    const __m128d leftTone = _mm_loadu_pd(toneState[0].data());
    const __m128d rightTone = _mm_loadu_pd(toneState[1].data());
    __m128d lowState = _mm_unpacklo_pd(leftTone, rightTone);
    __m128d highState = _mm_unpackhi_pd(leftTone, rightTone);
    lowState = _mm_add_pd(lowState, _mm_mul_pd(_mm_load_pd(&toneLowLanes.left), _mm_sub_pd(y, lowState)));
    highState = _mm_add_pd(highState, _mm_mul_pd(_mm_load_pd(&toneHighLanes.left), _mm_sub_pd(y, highState)));
    _mm_storeu_pd(toneState[0].data(), _mm_unpacklo_pd(lowState, highState));
    _mm_storeu_pd(toneState[1].data(), _mm_unpackhi_pd(lowState, highState));
    const __m128d lo = lowState;
    const __m128d hi = _mm_sub_pd(y, highState);
    const __m128d shelf =
        _mm_add_pd(_mm_add_pd(mul(constants.lowShelfHigh, hi),
                              mul(filterWeights[1], _mm_add_pd(mul(plus6dB, lo), mul(plus4dB, hi)))),
                   mul(constants.peakShelfHigh, hi));
    _mm_storeu_pd(out.data(), _mm_add_pd(y, _mm_mul_pd(_mm_load_pd(&toneAmountLanes.left), shelf)));
}
#endif

double BuildStage::resonatorSum(int channel, double v) noexcept
{
    auto& states = resonatorState[static_cast<std::size_t>(channel)];
    double sum = 0.0;
    for (std::size_t n = 0; n < states.size(); ++n)
    {
        const double band =
            states[n].process(v, resonatorG[n], resonatorDamping, resonatorDenominator[n]).band;
        // Each band is weighted by its harmonic weight, its fade and resonatorDamping. A fade of
        // zero silences a harmonic, but its filter still runs.
        sum += harmonicWeight[n] * resonatorFade[n] * resonatorDamping * band;
    }
    return sum;
}

LUMETTO_PER_SAMPLE double BuildStage::finalTone(int channel, double y,
                                                std::span<const double, 3> filterWeights,
                                                const CallConstants& constants) noexcept
{
    auto& state = toneState[static_cast<std::size_t>(channel)];
    // state[0] follows y through the 150 Hz low-pass and state[1] through the 2500 Hz one, so hi
    // is the part of y above 2500 Hz.
    state[0] += (y - state[0]) * toneLowCoefficient;
    const double lo = state[0];
    state[1] += (y - state[1]) * toneHighCoefficient;
    const double hi = y - state[1];
    const double shelf = constants.lowShelfHigh * hi + filterWeights[1] * (plus6dB * lo + plus4dB * hi) +
                         constants.peakShelfHigh * hi;
    // With toneAmount at 0 (build up to 0.75), y passes unchanged while the tone states keep
    // following it.
    return y + toneAmount * shelf;
}

void BuildStage::resetIfUnusable() noexcept
{
    // The check runs only after the stage has processed since its last reset. Unusable state is
    // then cleared as a whole.
    if (active && !hasUsableState())
        resetRunningState();
}

bool BuildStage::hasUsableState() const noexcept
{
    using stateLimits::isUsable;
    const auto filtersUsable = [](const auto& filters)
    {
        return std::all_of(filters.begin(), filters.end(),
                           [](const StateVariableFilter& f) { return isUsable(f.s1) && isUsable(f.s2); });
    };
    const auto pairUsable = [](const std::array<double, 2>& pair)
    { return isUsable(pair[0]) && isUsable(pair[1]); };
    // All maxChannels channels are checked, including those never processed, which keep their
    // reset values.
    for (std::size_t c = 0; c < maxChannels; ++c)
    {
        if (!filtersUsable(svfState[c]) || !filtersUsable(resonatorState[c]) || !pairUsable(toneState[c]) ||
            !pairUsable(adaaPrevious[c]) || !pairUsable(adaaPreviousAntiderivative[c]) ||
            !isUsable(warmPrevious[c]) || !isUsable(warmDc[c]) || !isUsable(emphasisState[c]))
            return false;
    }
    // The powers have their own test in stateLimits::isUsablePower, and the Heavy models check
    // their own state.
    return stateLimits::isUsablePower(inputPower) && stateLimits::isUsablePower(outputPower) &&
           isUsable(autoGain) &&
           std::all_of(heavy.begin(), heavy.end(),
                       [](const HeavyModel& model) { return model.hasUsableState(); });
}
