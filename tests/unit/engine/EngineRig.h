#pragma once

#include "Engine.h"
#include "GateShape.h"

#include <cmath>
#include <functional>
#include <vector>

// An engine driven block by block by a scripted host. The input is a constant 1.0, so every
// output sample is the gain the engine applied to it.
class EngineRig
{
public:
    static constexpr double sampleRate = 48000.0;

    struct Trace
    {
        std::vector<double> position; // where the test's host says each sample is, in quarter notes
        std::vector<float> left;
        std::vector<float> right;

        std::size_t size() const { return left.size(); }
        void append(const Trace& more)
        {
            position.insert(position.end(), more.position.begin(), more.position.end());
            left.insert(left.end(), more.left.begin(), more.left.end());
            right.insert(right.end(), more.right.begin(), more.right.end());
        }
    };

    // Called before each block with the block's first position; may change the settings.
    using BlockScript = std::function<void(double blockStart, EngineSettings&)>;

    explicit EngineRig(int channelCount = 2) : numChannels(channelCount)
    {
        settings.soundRevision = true;
        engine.prepare(sampleRate);
    }

    static double advancePerSample(double bpm) { return bpm / (sampleRate * 60.0); }
    static int samplesFor(double quarters, double bpm = 120.0)
    {
        return static_cast<int>(std::lround(quarters / advancePerSample(bpm)));
    }

    // The host plays from `from` at the transport's tempo; its position is reported per block.
    Trace play(double from, int numSamples, int blockSize = 64, const BlockScript& script = {})
    {
        transport.isPlaying = true;
        transport.ppqValid = true;
        return run(from, numSamples, blockSize, script);
    }

    // The host is stopped and reports `hostPosition` (valid or not) with every block. The trace's
    // positions count on from `clockStart`, where the test expects the engine's own clock to begin.
    Trace stop(double hostPosition, bool positionValid, double clockStart, int numSamples, int blockSize = 64)
    {
        transport.isPlaying = false;
        transport.ppqValid = positionValid;
        return run(clockStart, numSamples, blockSize,
                   [&](double, EngineSettings&) { transport.ppqPosition = hostPosition; });
    }

    // One block of constant 1.0 with the transport as it is.
    Trace renderBlock(int numSamples)
    {
        Trace trace;
        trace.left.assign(static_cast<std::size_t>(numSamples), 1.0f);
        trace.right.assign(static_cast<std::size_t>(numSamples), 1.0f);
        float* channels[] = {trace.left.data(), trace.right.data()};
        engine.process(channels, numChannels, numSamples, settings, transport, bypass);
        return trace;
    }

    Engine engine;
    EngineSettings settings;
    TransportInfo transport;
    bool bypass = false;
    int numChannels = 2;

private:
    // Renders numSamples in blocks; the trace's positions count on from `from` at the tempo.
    // Playing hosts report the block's start; the script may override that or the settings.
    Trace run(double from, int numSamples, int blockSize, const BlockScript& script)
    {
        Trace trace;
        const double advance = advancePerSample(transport.bpm);
        for (int done = 0; done < numSamples; done += blockSize)
        {
            const double blockStart = from + done * advance;
            transport.ppqPosition = blockStart;
            if (script)
                script(blockStart, settings);
            const int n = std::min(blockSize, numSamples - done);
            const Trace block = renderBlock(n);
            for (int i = 0; i < n; ++i)
                trace.position.push_back(blockStart + i * advance);
            trace.left.insert(trace.left.end(), block.left.begin(), block.left.end());
            trace.right.insert(trace.right.end(), block.right.begin(), block.right.end());
        }
        return trace;
    }
};

// The gate the engine should apply with default Attack (5 ms) and Release (40 ms), Depth 100,
// at `steps` steps into the grid.
inline double defaultGate(double steps, double stepMs, double lengthPct = 65.0)
{
    return gateShape(steps - std::floor(steps), stepMs, 5.0, 40.0, lengthPct);
}

// Largest difference between a channel and the expected gain, ignoring the first `settle`
// samples (the applied gain glides for up to a millisecond after a jump of its target).
inline double worstDeviation(const std::vector<float>& channel, const std::vector<double>& position,
                             const std::function<double(double)>& expected, std::size_t settle = 96)
{
    double worst = 0.0;
    for (std::size_t i = settle; i < channel.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<double>(channel[i]) - expected(position[i])));
    return worst;
}

inline constexpr double gainTolerance = 1e-6; // the output is a float
