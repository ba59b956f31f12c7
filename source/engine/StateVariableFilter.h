#pragma once

// Trapezoidal (topology-preserving) state-variable filter: pre-warped gain g = tan(pi f / sr),
// damping k = 1 / Q. k times the band output is the band-pass of unity gain at the centre.
struct StateVariableFilter
{
    struct Outputs
    {
        double low;
        double band;
        double high;
    };

    double s1 = 0.0;
    double s2 = 0.0;

    static double denominator(double g, double k) noexcept { return 1.0 + g * (g + k); }

    Outputs process(double v, double g, double k) noexcept { return process(v, g, k, denominator(g, k)); }

    // With denominator(g, k) computed once for many samples.
    Outputs process(double v, double g, double k, double gDenominator) noexcept
    {
        const double band = (g * (v - s2) + s1) / gDenominator;
        const double low = s2 + g * band;
        s1 = 2.0 * band - s1;
        s2 = 2.0 * low - s2;
        return {low, band, v - k * band - low};
    }
};
