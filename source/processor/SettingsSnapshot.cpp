// The settings snapshot: every parameter but bypass read once, decoded for the engine and the
// editor.
#include "SettingsSnapshot.h"

#include "Processor.h"

RateCodes rateCodesForDial(float rawRateDial)
{
    // The engine's grid predates the single dial: the three plain rates 1/4, 1/8 and 1/16
    // are rateIndex 0..2, every other rate is an extraRate code that takes precedence.
    const int dial = juce::jlimit(0, 7, static_cast<int>(rawRateDial));
    RateCodes codes;
    codes.rateIndex = (dial >= 4 && dial <= 6) ? dial - 4 : 1;
    codes.extraRate = dial < 4 ? dial + 1 : (dial == 7 ? 5 : 0);
    return codes;
}

namespace
{
bool isOn(float rawValue)
{
    return rawValue >= 0.5f;
}
int asIndex(float rawValue)
{
    return static_cast<int>(rawValue);
}
} // namespace

EngineSettings Processor::getEngineSettings() const
{
    EngineSettings s;
    const auto rate = rateCodesForDial(raw(rawRateDial));
    s.rateIndex = rate.rateIndex;
    s.attackMs = raw(rawAttack);
    s.releaseMs = raw(rawRelease);
    s.lengthPct = raw(rawLength);
    s.depthPct = raw(rawDepth);
    s.outputDb = raw(rawOutput);
    s.buildEnabled = isOn(raw(rawBuildEnabled));
    s.buildPct = raw(rawBuild);
    s.drivePct = raw(rawDrive);
    s.driveModel = driveModel.load(std::memory_order_acquire);
    s.extraRate = rate.extraRate;
    s.timing = asIndex(raw(rawTiming));
    s.stereoMode = asIndex(raw(rawStereoMode));
    s.filterType = asIndex(raw(rawFilterType));
    s.driveCharacter = asIndex(raw(rawDriveCharacter));
    s.stereoPhase = raw(rawStereoPhase);
    s.driveLink = isOn(raw(rawDriveLink));
    s.soundRevision = soundRevision.load(std::memory_order_acquire);
    s.harmonicMode = isOn(raw(rawHarmonicMode));
    s.snapRate = isOn(raw(rawSnapRate));
    s.independentPan = independentPan.load(std::memory_order_acquire);
    s.runWhileStopped = isOn(raw(rawRunWhileStopped));
    s.rateModeHz = isOn(raw(rawRateMode));
    s.rateHz = raw(rawRateHz);
    return s;
}
