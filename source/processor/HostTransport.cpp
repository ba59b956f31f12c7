/*
 * Turns one block's play-head position into engine transport values and a status-line state. It
 * starts from the remembered tempo and metre and overwrites each only with what the host reports
 * usably, and the reported flags tell the caller which values to remember.
 */
#include "HostTransport.h"

#include <cmath>

namespace
{
constexpr int minTimeSigValue = 1;
constexpr int maxTimeSigValue = 64;

bool isUsableTempo(const juce::Optional<double>& bpm)
{
    return bpm.hasValue() && std::isfinite(*bpm) && *bpm > 0.0;
}

TransportState stateFor(bool ppqValid, bool playing)
{
    if (ppqValid)
        return playing ? TransportState::playing : TransportState::stopped;
    return playing ? TransportState::playingWithoutPosition : TransportState::noPosition;
}
} // namespace

BlockTransport readBlockTransport(juce::AudioPlayHead* playHead, const RememberedTransport& remembered)
{
    BlockTransport block;
    block.info.bpm = remembered.bpm;
    block.info.timeSigNumerator = remembered.timeSigNumerator;
    block.info.timeSigDenominator = remembered.timeSigDenominator;

    const auto position =
        playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>{};
    if (position.hasValue())
    {
        const auto bpm = position->getBpm();
        const auto ppq = position->getPpqPosition();
        const bool tempoUsable = isUsableTempo(bpm);
        // A position is valid only with a usable tempo too: ppq 8 with bpm 0 gives ppqValid false,
        // so the state becomes playingWithoutPosition or noPosition.
        const bool ppqValid = tempoUsable && ppq.hasValue() && std::isfinite(*ppq);

        if (const auto timeSig = position->getTimeSignature())
        {
            // Each part is clamped to 1..64, so a reported denominator of 0 becomes 1 and 128
            // becomes 64.
            block.info.timeSigNumerator = juce::jlimit(minTimeSigValue, maxTimeSigValue, timeSig->numerator);
            block.info.timeSigDenominator =
                juce::jlimit(minTimeSigValue, maxTimeSigValue, timeSig->denominator);
            block.timeSigReported = true;
        }

        block.info.isPlaying = position->getIsPlaying();
        if (tempoUsable)
        {
            block.info.bpm = *bpm;
            block.tempoReported = true;
        }
        block.info.ppqValid = ppqValid;
        block.info.ppqPosition = ppqValid ? *ppq : 0.0;
    }

    block.state = stateFor(block.info.ppqValid, block.info.isPlaying);
    return block;
}
