// Proves that Engine::process allocates nothing: every global allocation function of this test
// program is replaced by one that counts while a block is being processed.

#include "EngineRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

static void* rawAllocate(std::size_t size)
{
    return __libc_malloc(size);
}
static void rawFree(void* p)
{
    __libc_free(p);
}
#else
static void* rawAllocate(std::size_t size)
{
    return std::malloc(size);
}
static void rawFree(void* p)
{
    std::free(p);
}
#endif

namespace
{
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void noteAllocation()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t size)
{
    noteAllocation();
    if (void* p = rawAllocate(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

#if defined(__GLIBC__)
// glibc lets a program replace malloc and friends, so allocations that bypass operator new are
// counted too.
extern "C" void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
extern "C" void free(void* p)
{
    __libc_free(p);
}
#endif

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return rawAllocate(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return rawAllocate(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    rawFree(p);
}
void operator delete[](void* p) noexcept
{
    rawFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    rawFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    rawFree(p);
}

namespace
{
struct Mode
{
    const char* what;
    void (*apply)(EngineSettings&, TransportInfo&, bool& bypass);
};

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

    for (const auto& mode : modes)
    {
        EngineSettings settings;
        settings.soundRevision = true;
        TransportInfo transport;
        transport.isPlaying = true;
        transport.ppqValid = true;
        bool bypass = false;
        mode.apply(settings, transport, bypass);

        allocations = 0;
        counting = true;
        for (int block = 0; block < 200; ++block)
        {
            // Alternate the rate now and then so that the grid changes and snaps too.
            settings.rateIndex = (block / 50) % 2 == 0 ? 1 : 2;
            for (auto& s : left)
                s = 0.25f;
            rig.engine.process(channels, 2, 512, settings, transport, bypass);
            transport.ppqPosition += 512.0 / 24000.0;
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << mode.what;
    }
}

TEST(EngineAllocation, TheCounterSeesAnAllocation)
{
    allocations = 0;
    counting = true;
    auto* p = static_cast<volatile char*>(std::malloc(64));
    auto owned = std::make_unique<int>(3);
    counting = false;
    std::free(const_cast<char*>(p));
    EXPECT_GE(allocations.load(), 2);
}
} // namespace
