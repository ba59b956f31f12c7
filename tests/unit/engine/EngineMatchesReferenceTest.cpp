#include "Engine.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// A seeded host session: settings turned between blocks, the host playing, stopping, looping
// and losing its position, odd tempos and metres, bypass, block sizes from 0 to 700 samples.
// A calm session turns each knob `calm` times less often, so that the settings come to rest
// for stretches of many blocks.
class RandomSession
{
public:
    explicit RandomSession(unsigned seed, int calm = 1) : random(seed), calm(calm) {}

    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random);
    }
    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool oneIn(int n) { return integer(1, n) == 1; }
    bool turn(int n) { return oneIn(n * calm); }

    void turnKnobs(EngineSettings& s)
    {
        if (turn(15))
            s.rateIndex = integer(-1, 3);
        if (turn(20))
            s.extraRate = integer(0, 6);
        if (turn(25))
            s.timing = integer(0, 3);
        if (turn(15))
            s.snapRate = oneIn(2);
        if (turn(20))
            s.stereoMode = integer(0, 1);
        if (turn(20))
            s.stereoPhase = oneIn(4) ? 0.0 : uniform(-10.0, 200.0);
        if (turn(20))
            s.independentPan = oneIn(2);
        if (turn(20))
            s.depthPct = uniform(0.0, 110.0);
        if (turn(20))
            s.outputDb = oneIn(3) ? 0.0 : uniform(-30.0, 8.0);
        if (turn(20))
            s.attackMs = uniform(0.0, 300.0);
        if (turn(20))
            s.releaseMs = uniform(0.0, 600.0);
        if (turn(20))
            s.lengthPct = uniform(0.0, 110.0);
        if (turn(30))
            s.rateModeHz = oneIn(2);
        if (turn(20))
            s.rateHz = uniform(0.0, 50.0);
        if (turn(30))
            s.runWhileStopped = oneIn(2);
        if (turn(20))
            s.soundRevision = oneIn(2);
        if (turn(12))
            s.buildEnabled = !oneIn(3);
        if (turn(20))
            s.buildPct = uniform(-5.0, 110.0);
        if (turn(20))
            s.drivePct = uniform(-5.0, 110.0);
        if (turn(20))
            s.driveLink = oneIn(2);
        if (turn(20))
            s.driveCharacter = integer(0, 2);
        if (turn(20))
            s.filterType = integer(0, 2);
        if (turn(30))
            s.driveModel = oneIn(2);
        if (turn(30))
            s.harmonicMode = oneIn(2);
    }

    // The host's transport for the next block; hostPosition is where its playhead is. Now and
    // then a short episode: play tapped for a few samples around the start, stop and return to
    // the start, perhaps to the free rate meanwhile, then play synchronised from the start.
    void moveHost(TransportInfo& t, double& hostPosition, EngineSettings& s)
    {
        const TapStage stage = tapStage;
        tapStage = TapStage::none;
        if (stage == TapStage::tapped)
        {
            t.isPlaying = false;
            hostPosition = 0.0;
            s.rateModeHz = s.rateModeHz || oneIn(2);
            tapStage = TapStage::stopped;
        }
        else if (stage == TapStage::stopped)
        {
            s.rateModeHz = s.rateModeHz && oneIn(4);
            t.isPlaying = true;
            t.ppqValid = true;
        }
        else if (turn(25))
        {
            t.isPlaying = true;
            t.ppqValid = true;
            hostPosition = uniform(-1e-4, 1e-4);
            tapStage = TapStage::tapped;
        }
        else if (turn(30))
            t.isPlaying = oneIn(2);
        const bool inEpisode = stage != TapStage::none || tapStage != TapStage::none;
        if (turn(40) && !inEpisode)
            t.ppqValid = !oneIn(5);
        if (turn(40))
        {
            // Round tempos put samples within rounding of the beats, where Snap's tolerance counts.
            const std::array<double, 8> tempos{0.0, notANumber, -60.0, 90.0, 120.0, 120.0, 128.0, 140.0};
            t.bpm = oneIn(2) ? tempos[static_cast<std::size_t>(integer(0, 7))] : uniform(40.0, 240.0);
        }
        if (turn(40))
        {
            t.timeSigNumerator = integer(0, 70);
            t.timeSigDenominator = oneIn(8) ? integer(-1, 70) : 1 << integer(0, 4);
        }
        if (turn(30) && !inEpisode)
            hostPosition = oneIn(2) ? integer(-2, 40) : uniform(-2.0, 40.0); // a loop or a jump
        t.ppqPosition = t.ppqValid ? hostPosition : 0.0;
        if (turn(200))
            t.ppqPosition = notANumber;
    }

    int blockLength()
    {
        if (tapStage == TapStage::tapped)
            return integer(1, 4);
        return oneIn(10) ? 0 : integer(1, 700);
    }

    std::vector<float> input(int numSamples, bool allowInfinity)
    {
        std::vector<float> samples(static_cast<std::size_t>(numSamples));
        for (auto& x : samples)
        {
            x = static_cast<float>(uniform(-1.0, 1.0));
            if (oneIn(20))
                x = -0.0f;
            if (allowInfinity && oneIn(50))
                x = oneIn(2) ? infinity : -infinity;
        }
        // The legacy path's filters follow the last dry sample; keep them finite for later.
        if (allowInfinity && !samples.empty())
            samples.back() = 0.25f;
        return samples;
    }

private:
    std::mt19937 random;
    int calm;
    enum class TapStage
    {
        none,
        tapped,
        stopped
    };
    TapStage tapStage = TapStage::none;
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Runs seeded sessions through both engines; the first difference fails the test.
void expectSameOutput(int sessions, int blocksPerSession, int calm)
{
    const auto engine = std::make_unique<Engine>();
    const auto reference = std::make_unique<ReferenceEngine>();

    for (int seed = 1; seed <= sessions; ++seed)
    {
        RandomSession session(static_cast<unsigned>(seed), calm);
        const std::array<double, 3> rates{44100.0, 48000.0, 96000.0};
        const double sampleRate = rates[static_cast<std::size_t>(session.integer(0, 2))];
        engine->prepare(sampleRate);
        reference->prepare(sampleRate);

        EngineSettings settings;
        settings.soundRevision = session.oneIn(2);
        if (calm > 1)
        {
            // Build on from the start, in the current sound, at rest for long stretches.
            settings.soundRevision = !session.oneIn(6);
            settings.buildEnabled = true;
            settings.buildPct = session.uniform(0.0, 100.0);
            settings.driveCharacter = session.integer(0, 2);
            settings.filterType = session.integer(0, 2);
            settings.harmonicMode = session.oneIn(3);
        }
        TransportInfo transport;
        transport.isPlaying = true;
        transport.ppqValid = true;
        double hostPosition = session.uniform(-2.0, 40.0);
        bool bypass = false;
        double buildOffSamples = 0.0; // how long Build has been switched off

        for (int block = 0; block < blocksPerSession; ++block)
        {
            session.turnKnobs(settings);
            session.moveHost(transport, hostPosition, settings);
            if (session.turn(30))
                bypass = session.oneIn(2);
            const int numChannels = session.oneIn(8) ? 1 : 2;
            const int numSamples = session.blockLength();

            // Infinite samples only where Build has long faded out, so the tone stage never sees them.
            buildOffSamples = settings.buildEnabled ? 0.0 : buildOffSamples;
            const bool allowInfinity = buildOffSamples > 0.02 * sampleRate;
            std::array<std::vector<float>, 2> viaEngine{session.input(numSamples, allowInfinity),
                                                        session.input(numSamples, allowInfinity)};
            auto viaReference = viaEngine;
            float* engineChannels[] = {viaEngine[0].data(), viaEngine[1].data()};
            float* referenceChannels[] = {viaReference[0].data(), viaReference[1].data()};
            engine->process(engineChannels, numChannels, numSamples, settings, transport, bypass);
            reference->process(referenceChannels, numChannels, numSamples, settings, transport, bypass);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                {
                    const float fromEngine =
                        viaEngine[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
                    const float fromReference =
                        viaReference[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
                    if (!sameBits(fromEngine, fromReference))
                    {
                        ADD_FAILURE()
                            << "seed " << seed << ", block " << block << ", channel " << c << ", sample " << i
                            << ": engine " << fromEngine << ", reference " << fromReference;
                        return;
                    }
                }

            if (!settings.buildEnabled)
                buildOffSamples += numSamples;
            if (transport.isPlaying && std::isfinite(transport.bpm) && transport.bpm > 0.0)
                hostPosition += numSamples * transport.bpm / (sampleRate * 60.0);
        }
    }
}
TEST(EngineMatchesReference, BitForBitOverRandomSessions)
{
    expectSameOutput(150, 120, 1);
}

// The steady run with Build in takes over once everything has come to rest.
TEST(EngineMatchesReference, BitForBitWithBuildOnAndSettingsAtRest)
{
    expectSameOutput(40, 80, 10);
}
} // namespace
