#pragma once

#include <cmath>

// The memoryless curves of the Warm and Grit characters and their antiderivatives, for
// first-order antiderivative anti-aliasing.
namespace driveShapers
{
inline constexpr double warmBias = 0.25;
inline constexpr double warmOffset = 0.24253562503633297; // 1/sqrt(17): the Warm curve passes through 0
inline constexpr double adaaThreshold = 1e-5;

// The bias makes the curve asymmetric: it saturates at 1 - warmOffset upward and
// -1 - warmOffset downward.
inline double warm(double u) noexcept
{
    const double biased = u + warmBias;
    return biased / std::sqrt(biased * biased + 1.0) - warmOffset;
}

inline double warmAntiderivative(double u) noexcept
{
    const double biased = u + warmBias;
    return std::sqrt(biased * biased + 1.0) - warmOffset * u;
}

inline double grit(double v) noexcept
{
    return std::abs(v) < 1.0 ? v - v * v * v / 3.0 : std::copysign(2.0 / 3.0, v);
}

inline double gritAntiderivative(double v) noexcept
{
    const double v2 = v * v;
    return std::abs(v) < 1.0 ? v2 / 2.0 - v2 * v2 / 12.0 : 2.0 * std::abs(v) / 3.0 - 0.25;
}

// The mean of the curve between the previous input and this one. Near-equal inputs take the
// curve at their midpoint, which the difference quotient would reach only through cancellation.
template <typename Curve, typename Antiderivative>
double antialiased(double u, double& previous, Curve f, Antiderivative F) noexcept
{
    const double p = previous;
    previous = u;
    if (std::abs(u - p) > adaaThreshold)
        return (F(u) - F(p)) / (u - p);
    return f((u + p) / 2.0);
}

// The same, keeping F of the previous input from the call before instead of computing it again.
template <typename Curve, typename Antiderivative>
double antialiased(double u, double& previous, double& previousAntiderivative, Curve f,
                   Antiderivative F) noexcept
{
    const double p = previous;
    const double Fp = previousAntiderivative;
    const double Fu = F(u);
    previous = u;
    previousAntiderivative = Fu;
    if (std::abs(u - p) > adaaThreshold)
        return (Fu - Fp) / (u - p);
    return f((u + p) / 2.0);
}
} // namespace driveShapers
