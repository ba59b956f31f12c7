// Proves that Engine::process allocates nothing: the allocation counter replaces every global
// allocation function of this test program and counts while a block is being processed.

#include "AllocationCounter.h"
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// One engine configuration to check: `apply` alters the settings, transport and bypass flag that
// the test has just set to a playing, current-sound default.
struct Mode
{
    const char* what;
    void (*apply)(EngineSettings&, TransportInfo&, bool& bypass);
};

// Each entry reaches a different processing path: stereo and pan variants, bar-long steps with
// snap, free rate, Build, legacy sound, stopped transport and bypass.
const Mode modes[] = {
    {"pulse", [](EngineSettings&, TransportInfo&, bool&) {}},
    {"stereo phase 90", [](EngineSettings& s, TransportInfo&, bool&) { s.stereoPhase = 90.0; }},
    {"pan",
     [](EngineSettings& s, TransportInfo&, bool&)
     {
         s.stereoMode = 1;
         s.stereoPhase = 180.0;
     }},
    {"4 bars with snap",
     [](EngineSettings& s, TransportInfo&, bool&)
     {
         s.extraRate = 1;
         s.snapRate = true;
     }},
    {"free rate",
     [](EngineSettings& s, TransportInfo&, bool&)
     {
         s.rateModeHz = true;
         s.rateHz = 7.0;
     }},
    {"legacy pan",
     [](EngineSettings& s, TransportInfo&, bool&)
     {
         s.soundRevision = false;
         s.stereoMode = 1;
         s.stereoPhase = 120.0;
     }},
    {"build, heavy",
     [](EngineSettings& s, TransportInfo&, bool&)
     {
         s.buildEnabled = true;
         s.buildPct = 70.0;
         s.harmonicMode = true;
         s.filterType = 2;
     }},
    {"legacy build, heavy model",
     [](EngineSettings& s, TransportInfo&, bool&)
     {
         s.soundRevision = false;
         s.buildEnabled = true;
         s.buildPct = 90.0;
         s.driveModel = true;
     }},
    {"run while stopped",
     [](EngineSettings& s, TransportInfo& t, bool&)
     {
         s.runWhileStopped = true;
         t.isPlaying = false;
     }},
    {"stopped", [](EngineSettings&, TransportInfo& t, bool&) { t.isPlaying = false; }},
    {"bypass with build",
     [](EngineSettings& s, TransportInfo&, bool& b)
     {
         s.buildEnabled = true;
         s.buildPct = 50.0;
         b = true;
     }},
};

TEST(EngineAllocation, ProcessAllocatesNothingInAnyMode)
{
    EngineRig rig;
    std::vector<float> left(512, 0.25f), right(512, -0.25f);
    float* channels[] = {left.data(), right.data()};

    // One rig serves every mode, so engine state left by one mode carries into the next, and its
    // allocations would count too.
    for (const auto& mode : modes)
    {
        EngineSettings settings;
        settings.soundRevision = true;
        TransportInfo transport;
        transport.isPlaying = true;
        transport.ppqValid = true;
        bool bypass = false;
        mode.apply(settings, transport, bypass);

        // The counter is cumulative; the difference over all 200 blocks must be zero.
        const long before = AllocationCounter::allocationsSoFar();
        for (int block = 0; block < 200; ++block)
        {
            // Alternate the rate now and then so that the grid changes and snaps too.
            settings.rateIndex = (block / 50) % 2 == 0 ? 1 : 2;
            // process writes into the buffers, so the left channel is refilled each block while
            // the right keeps the previous output as its input.
            for (auto& s : left)
                s = 0.25f;
            // Only allocations made while this watch exists are counted, which covers just the
            // process call below.
            const AllocationCounter::WatchAllocations watch;
            rig.engine.process(channels, 2, 512, settings, transport, bypass);
            // The position advances 512/24000 ≈ 0.0213 quarters per block, so the 200 blocks span
            // about 4.27 quarters and the rate switches every 50 blocks fall mid-play.
            transport.ppqPosition += 512.0 / 24000.0;
        }
        const long during = AllocationCounter::allocationsSoFar() - before;
        EXPECT_EQ(during, 0) << mode.what;
    }
}

// This guards the test above: if the counter missed malloc or operator new, a count of zero would
// prove nothing.
TEST(EngineAllocation, TheCounterSeesAnAllocation)
{
    const long before = AllocationCounter::allocationsSoFar();
    {
        // Kept in a volatile sink so the compiler cannot elide the allocations.
        static void* volatile sink = nullptr;
        const AllocationCounter::WatchAllocations watch;
        sink = std::malloc(64);
        std::free(sink);
        auto owned = std::make_unique<int>(3);
        sink = owned.get();
    }
    // There must be at least two: the malloc and the operator new behind make_unique. More are
    // allowed.
    EXPECT_GE(AllocationCounter::allocationsSoFar() - before, 2);
}
} // namespace
