// The lanes of AsinhLanes.h over whole arrays, for tests and measurements.
#include "AsinhLanes.h"

#include "VectorVersions.h"

#include <cstring>

namespace asinhLanes
{
namespace
{
// True when any lane's flag word is non-zero; for vector lanes the flag words are ORed together
// into one word.
template <class Lanes> LUMETTO_LANES_INLINE bool anyLane(Bits<Lanes> bits) noexcept
{
    if constexpr (std::is_same_v<Lanes, double>)
        return bits != 0;
    else
    {
        std::uint64_t any = 0;
        for (int i = 0; i < static_cast<int>(sizeof(Lanes) / sizeof(double)); ++i)
            any |= bits[i];
        return any != 0;
    }
}

// Whole lanes first, single values for the rest, and the library for what the lanes leave.
template <class Lanes>
LUMETTO_LANES_INLINE void asinhInLanes(std::span<const double> x, std::span<double> result) noexcept
{
    // The number of doubles in one group: 1 for double, 2 for Double2, 4 for Double4.
    constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
    // The flags gather over all groups and only say that some value was beyond the limit, not
    // which one, so the last pass scans the whole input again.
    Bits<Lanes> beyond{};
    std::uint64_t beyondSingle = 0;
    std::size_t i = 0;
    // Whole groups first: with 7 values and width 4, indices 0 to 3 go as one group and 4 to 6 one
    // at a time.
    for (; i + width <= x.size(); i += width)
    {
        Lanes lanes;
        // Copied with memcpy because the span's doubles need not meet the vector type's alignment.
        std::memcpy(&lanes, &x[i], sizeof lanes);
        const Lanes y = asinhOf(lanes, beyond);
        std::memcpy(&result[i], &y, sizeof y);
    }
    for (; i < x.size(); ++i)
        result[i] = asinhOf(x[i], beyondSingle);
    // result must hold at least x.size() values. Only inputs with |x| >= lanesLimit, infinities
    // included, are recomputed with std::asinh; NaN fails the comparison and keeps the NaN from
    // the lanes.
    if (anyLane<Lanes>(beyond) || beyondSingle != 0)
        for (std::size_t j = 0; j < x.size(); ++j)
            if (std::abs(x[j]) >= lanesLimit)
                result[j] = std::asinh(x[j]);
}
} // namespace

void asinhOfEachInPairs(std::span<const double> x, std::span<double> result) noexcept
{
#if LUMETTO_ASINH_VECTOR_LANES
    asinhInLanes<Double2>(x, result);
#else
    asinhInLanes<double>(x, result);
#endif
}

bool hasFourLanes() noexcept
{
#if LUMETTO_AVX2_VERSION
    // Checked on the processor that is running, not at build time.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

#if LUMETTO_AVX2_VERSION
// gnu::target allows AVX2 instructions in this function alone; asinhOfEach calls it only when
// hasFourLanes is true.
[[gnu::target("avx2")]] void asinhOfEachInFours(std::span<const double> x, std::span<double> result) noexcept
{
    asinhInLanes<Double4>(x, result);
}
#else
void asinhOfEachInFours(std::span<const double> x, std::span<double> result) noexcept
{
    // Without the AVX2 version, four lanes fall back to pairs.
    asinhOfEachInPairs(x, result);
}
#endif

void asinhOfEach(std::span<const double> x, std::span<double> result) noexcept
{
    if (hasFourLanes())
        asinhOfEachInFours(x, result);
    else
        asinhOfEachInPairs(x, result);
}
} // namespace asinhLanes
