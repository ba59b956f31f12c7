#pragma once

#include <cmath>

// What the running state of a tone stage may hold. Filters, shapers and level trackers keep
// what the signal left behind, so a NaN, an infinity or an absurd sample from the host (a
// broken plug-in before this one, a damaged file) would stay in them for good. Each stage
// checks its state once per block against these bounds and starts clean when it fails.
namespace stateLimits
{
// 200 dB above full scale: beyond anything a signal reaches, far below any overflow.
inline constexpr double largestMagnitude = 1e10;

// False for NaN and infinities too.
inline bool isUsable(double value) noexcept
{
    return std::abs(value) <= largestMagnitude;
}

// For smoothed sums of squares.
inline bool isUsablePower(double power) noexcept
{
    return power <= largestMagnitude * largestMagnitude;
}
} // namespace stateLimits
