#pragma once

#include "HeavyModel.h"
#include "StateVariableFilter.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>

// The tone stage of the current sound revision: drive characters with automatic gain, the
// filters that sweep with Build, harmonic resonators and a final tone shelf. Called once per
// sample for all channels together.
class BuildStage
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int numResonators = 6;

    BuildStage() { resetRunningState(); }

    void prepare(double sampleRate);
    void resetRunningState() noexcept;
    // Once per block: resets the running state when a NaN, an infinity or an absurd value
    // has got into it (see StateLimits.h).
    void resetIfUnusable() noexcept;

    // dry: the input samples (read only); wet: receives the output of channels 0..numChannels-1.
    // characterWeights: Warm, Grit, Heavy; filterWeights: Low-pass, High-pass, Peak.
    void process(std::span<const double, maxChannels> dry, std::span<double, maxChannels> wet,
                 int numChannels, std::span<const double, 3> characterWeights,
                 std::span<const double, 3> filterWeights, bool harmonicMode, double build,
                 double appliedDrive) noexcept;

    // process() for numSamples samples in a row with the same arguments: dry[c][n] in,
    // wet[c][n] out, for the channels below numChannels.
    void processBlock(std::array<const float*, maxChannels> dry, std::array<double*, maxChannels> wet,
                      int numChannels, int numSamples, std::span<const double, 3> characterWeights,
                      std::span<const double, 3> filterWeights, bool harmonicMode, double build,
                      double appliedDrive) noexcept;

    bool isActive() const noexcept { return active; }
    bool isHeavyActive() const noexcept { return heavyActive; }
    double getAutoGain() const noexcept { return autoGain; }
    double getHarmonicMix() const noexcept { return harmonicMix; }
    double getToneAmount() const noexcept { return toneAmount; }
    double getFilterG(int filter) const noexcept { return filterG[static_cast<std::size_t>(filter)]; }
    double getResonatorFade(int n) const noexcept { return resonatorFade[static_cast<std::size_t>(n)]; }
    std::int32_t getRefreshCounter() const noexcept { return refreshCounter; }

private:
    // Values that stay the same for every channel of one call.
    struct CallConstants
    {
        double warmGain;
        double emphasisAmount;
        double gritGain;
        double peakScale;
        double harmonicScale;
        double lowShelfHigh;
        double peakShelfHigh;
    };

    template <std::size_t channels>
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    void
    processSample(std::span<const double, maxChannels> dry, std::span<double, maxChannels> wet,
                  const std::array<double, 3>& characterWeights, const std::array<double, 3>& filterWeights,
                  bool harmonicMode, double build, double appliedDrive) noexcept;
    template <std::size_t channels>
    void processSamples(std::array<const float*, maxChannels> dry, std::array<double*, maxChannels> wet,
                        int numSamples, const std::array<double, 3>& characterWeights,
                        const std::array<double, 3>& filterWeights, bool harmonicMode, double build,
                        double appliedDrive) noexcept;
    template <std::size_t channels>
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    void
    processChannels(std::span<const double, maxChannels> dry, std::span<double, maxChannels> wet,
                    std::span<const double, 3> characterWeights, std::span<const double, 3> filterWeights,
                    double build, double appliedDrive, const CallConstants& constants) noexcept;
    void refreshCoefficients(std::span<const double, 3> filterWeights, bool harmonicMode,
                             double build) noexcept;
    void refreshLanes() noexcept;
    bool hasUsableState() const noexcept;
    void glideHarmonicMix(bool harmonicMode) noexcept;
    void updateHeavyActivity(double appliedDrive, double heavyWeight) noexcept;
    double drive(int channel, double x, std::span<const double, 3> characterWeights, double appliedDrive,
                 const CallConstants& constants) noexcept;
    double warm(int channel, double x, const CallConstants& constants) noexcept;
    double grit(int channel, double x, const CallConstants& constants) noexcept;
    void updateAutoGain(double inputSumOfSquares, double outputSumOfSquares) noexcept;
    double filter(int channel, double v, std::span<const double, 3> filterWeights, double fade,
                  const CallConstants& constants) noexcept;
    double resonatorSum(int channel, double v) noexcept;
    void driveStereo(std::span<const double, maxChannels> dry, std::array<double, maxChannels>& driven,
                     std::span<const double, 3> characterWeights, double appliedDrive,
                     const CallConstants& constants) noexcept;
    void filterAndToneStereo(const std::array<double, maxChannels>& driven,
                             std::array<double, maxChannels>& out, std::span<const double, 3> filterWeights,
                             double fade, const CallConstants& constants) noexcept;
    double finalTone(int channel, double y, std::span<const double, 3> filterWeights,
                     const CallConstants& constants) noexcept;

    std::array<std::array<StateVariableFilter, 3>, maxChannels> svfState{};
    std::array<std::array<StateVariableFilter, numResonators>, maxChannels> resonatorState{};
    std::array<HeavyModel, maxChannels> heavy{};
    double sampleRate = 48000.0;
    double powerCoefficient = 0.0;
    double gainCoefficient = 0.0;
    double inputPower = 0.0;
    double outputPower = 0.0;
    double autoGain = 1.0;
    std::array<double, 3> filterG{};
    std::array<double, 3> filterDenominator{1.0, 1.0, 1.0};
    std::array<double, numResonators> resonatorG{};
    std::array<double, numResonators> resonatorDenominator{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    std::array<double, numResonators> harmonicWeight{};
    std::array<double, numResonators> resonatorFade{};
    double harmonicMix = 0.0;
    std::array<std::array<double, 2>, maxChannels> adaaPrevious{};
    std::array<std::array<double, 2>, maxChannels> adaaPreviousAntiderivative{};
    std::array<double, maxChannels> warmPrevious{};
    std::array<double, maxChannels> warmDc{};
    double dcPole = 0.0;
    std::array<double, maxChannels> emphasisState{};
    double emphasisCoefficient = 0.0;
    double toneLowCoefficient = 0.0;
    double toneHighCoefficient = 0.0;
    std::array<std::array<double, 2>, maxChannels> toneState{};
    double toneAmount = 0.0;
    // The coefficients above that change only on a refresh, once for each lane of the
    // two-channel path, so that it need not spread them on every sample.
    struct alignas(16) BothLanes
    {
        double left = 0.0;
        double right = 0.0;
    };
    std::array<BothLanes, 3> filterGLanes{};
    std::array<BothLanes, 3> filterDenominatorLanes{BothLanes{1.0, 1.0}, BothLanes{1.0, 1.0},
                                                    BothLanes{1.0, 1.0}};
    BothLanes toneLowLanes{};
    BothLanes toneHighLanes{};
    BothLanes toneAmountLanes{};
    // The Build values the coefficients and the resonator values were last refreshed for;
    // NaN: not since preparation.
    double coefficientsBuild = std::numeric_limits<double>::quiet_NaN();
    double resonatorsBuild = std::numeric_limits<double>::quiet_NaN();
    // The low-pass and high-pass fade of the last Build value seen; NaN: none yet.
    double fadeBuild = std::numeric_limits<double>::quiet_NaN();
    double fadeOfBuild = 0.0;
    std::int32_t refreshCounter = 0;
    bool active = false;
    bool heavyActive = false;
    bool autoGainPending = true;
    bool harmonicWasActive = false;
    double harmonicStep = 1.0 / (0.02 * 48000.0); // largest change of harmonicMix per call: a 20 ms ramp
};
