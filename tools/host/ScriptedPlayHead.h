#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace host
{
// What the host's transport does for a whole render.
struct Transport
{
    enum class Mode
    {
        playing, // plays from startPpq, advancing with every block
        stopped, // reports a position at startPpq that never moves
        none     // reports no position at all
    };

    Mode mode = Mode::playing;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    double startPpq = 0.0;
};

// A play head that follows a Transport script. The renderer advances it after each block, so
// the plug-in sees the position of each block's first sample.
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    ScriptedPlayHead(const Transport& transport, double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override;

    void advance(int numSamples);
    double ppqPosition() const;

private:
    Transport transport;
    double sampleRate;
    juce::int64 samplesPlayed = 0;
};
} // namespace host
