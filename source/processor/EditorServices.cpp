// What the processor offers the editor besides the snapshot: the Depth tap, the depth it brings
// back, and the dice. The tap and the dice write parameters as host gestures, so hosts record
// them like any knob movement.
#include "ParameterIds.h"
#include "Processor.h"

void Processor::parameterChanged(const juce::String& parameterID, float newValue)
{
    if (parameterID == ParameterIds::depthPct && newValue > 0.0f)
        lastActiveDepth.store(newValue);
}

void Processor::toggleDepth()
{
    auto* depth = parameters.getParameter(ParameterIds::depthPct);
    const float target = raw(rawDepth) > 0.0f ? 0.0f : lastActiveDepth.load();
    depth->beginChangeGesture();
    depth->setValueNotifyingHost(depth->convertTo0to1(target));
    depth->endChangeGesture();
}

void Processor::setDepthToRestore(float depth)
{
    if (depth > 0.0f)
        lastActiveDepth.store(depth);
}

void Processor::randomizeParameters(juce::Random& random)
{
    using namespace ParameterIds;
    // Output, bypass and the free-rate settings are left alone: a dice roll should change
    // the groove, not the level or the clock source.
    constexpr std::array randomised{
        attackMs,    releaseMs,  lengthPct,  depthPct,       buildEnabled, buildPct,     drivePct, timing,
        stereoPhase, stereoMode, filterType, driveCharacter, driveLink,    harmonicMode, snapRate, rateDial};
    for (const auto* identifier : randomised)
    {
        auto* parameter = parameters.getParameter(identifier);
        const int steps = parameter->getNumSteps();
        const float value = parameter->isDiscrete()
                                ? static_cast<float>(random.nextInt(steps)) / static_cast<float>(steps - 1)
                                : random.nextFloat();
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(value);
        parameter->endChangeGesture();
    }
}
