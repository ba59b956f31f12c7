/*
 * Reports a host transport to a plug-in from a fixed Transport script and a running sample count.
 * advance adds each block's length only while playing, and getPosition derives beats, bar start,
 * seconds and samples from that count on every call, so a stopped transport stays at startPpq.
 */
#include "ScriptedPlayHead.h"

#include <cmath>

namespace host
{
ScriptedPlayHead::ScriptedPlayHead(const Transport& transportToFollow, double rate)
    : transport(transportToFollow), sampleRate(rate)
{
}

double ScriptedPlayHead::ppqPosition() const
{
    const auto secondsPlayed = static_cast<double>(samplesPlayed) / sampleRate;
    return transport.startPpq + secondsPlayed * transport.bpm / 60.0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    if (transport.mode == Transport::Mode::none)
        return {};

    const auto ppq = ppqPosition();
    const auto seconds = ppq * 60.0 / transport.bpm;
    // In 6/8, quartersPerBar is 4 * 6 / 8 = 3, so a ppq of 7.5 gives a last bar start of
    // floor(2.5) * 3 = 6.
    const auto quartersPerBar = 4.0 * transport.numerator / transport.denominator;

    PositionInfo info;
    info.setBpm(transport.bpm);
    info.setTimeSignature(TimeSignature{transport.numerator, transport.denominator});
    info.setPpqPosition(ppq);
    info.setPpqPositionOfLastBarStart(std::floor(ppq / quartersPerBar) * quartersPerBar);
    info.setTimeInSeconds(seconds);
    // Seconds come back from ppq rather than from samplesPlayed, so a nonzero startPpq shifts the
    // reported time and sample position too.
    info.setTimeInSamples(static_cast<juce::int64>(std::llround(seconds * sampleRate)));
    info.setIsPlaying(transport.mode == Transport::Mode::playing);
    return info;
}

void ScriptedPlayHead::advance(int numSamples)
{
    if (transport.mode == Transport::Mode::playing)
        samplesPlayed += numSamples;
}
} // namespace host
