#pragma once

#include "TransportInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What the editor's status line knows of the host's transport.
enum class TransportState : int
{
    noPosition = 0,
    stopped = 1,
    playing = 2,
    playingWithoutPosition = 3
};

// The transport values that persist from block to block when the host omits them.
struct RememberedTransport
{
    double bpm = 120.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
};

struct BlockTransport
{
    TransportInfo info;
    TransportState state = TransportState::noPosition;
    bool tempoReported = false; // a finite tempo above 0 came with this block
    bool timeSigReported = false;
};

// Reads one block's position from the play head (which may be null), falling back on the
// remembered tempo and metre for whatever the host leaves out or reports nonsensically.
BlockTransport readBlockTransport(juce::AudioPlayHead* playHead, const RememberedTransport& remembered);
