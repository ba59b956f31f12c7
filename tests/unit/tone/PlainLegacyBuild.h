#pragma once

#include "HeavyModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// The legacy Build path written out plainly: the control block and then the chain of every
// channel, one step after another, to check the fast one against. The clippers, makeups and
// one-pole cascades are spelled out here again on purpose. Where a value could be formed in
// more than one order (the squares in the clipper, the fourth roots, the square of the
// opening), it is formed in the order the fast path uses, so that the two agree to the bit.
class PlainLegacyBuild
{
public:
    explicit PlainLegacyBuild(double rate) : sr(rate), slewStep10ms(1.0 / (0.01 * rate))
    {
        for (auto& model : legacyHeavy)
            model.prepare(rate);
    }

    // One sample of every channel: the control block, then the chain unless buildMix is out.
    void process(const double* dry, double* wet, int channels, double buildMix, double b, double appliedDrive,
                 const std::array<double, 3>& characterWeights, const std::array<double, 3>& filterWeights,
                 bool driveModel)
    {
        controlBlock(buildMix, b, appliedDrive, characterWeights, filterWeights, driveModel);
        for (int c = 0; c < channels; ++c)
            wet[c] = chain(c, dry[c], buildMix, characterWeights, filterWeights, driveModel);
    }

private:
    static double limit(double u) { return std::clamp(u, -3.0, 3.0); }

    static double R(double u)
    {
        const double u2 = u * u;
        return u * (u2 + 27.0) / (9.0 * u2 + 27.0);
    }

    static double fourthRoot(double k) { return std::sqrt(std::sqrt(k)); }

    double onePoleCoefficient(double f) const { return 1.0 - std::exp(-2.0 * std::numbers::pi * f / sr); }

    void controlBlock(double buildMix, double b, double appliedDrive,
                      const std::array<double, 3>& characterWeights,
                      const std::array<double, 3>& filterWeights, bool driveModel)
    {
        if (buildMix > 0.0)
        {
            if (legacyRefreshCounter == 0)
            {
                legacyShelfG = std::tan(std::numbers::pi * std::min(0.1 * sr, 2500.0) / sr);
                legacyLpTarget = onePoleCoefficient(180.0 * std::pow(std::min(0.4 * sr, 16000.0) / 180.0, b));
                if (filterWeights[0] < 1.0)
                    legacyHpTarget = onePoleCoefficient(std::min(0.4 * sr, 8000.0 * std::pow(0.0025, b)));
            }
            legacyRefreshCounter = (legacyRefreshCounter + 1) % 32;
            legacyLpCoefficient += (legacyLpTarget - legacyLpCoefficient) * slewStep10ms;
            legacyHpCoefficient += (legacyHpTarget - legacyHpCoefficient) * slewStep10ms;
            D = appliedDrive;
            k = 1.0 + 31.0 * D;
            m = 1.0 / fourthRoot(k);
            o = std::clamp((b - 0.85) / 0.15, 0.0, 1.0);
        }
        else
        {
            legacyRefreshCounter = 0;
            D = 0.0;
            k = 1.0;
            m = 1.0;
            o = 0.0;
        }

        modelsRun = driveModel && characterWeights[2] > 0.0 && buildMix > 0.0 && D > 0.0;
        if (modelsRun)
            legacyHeavyActive = true;
        else if (legacyHeavyActive)
        {
            for (auto& model : legacyHeavy)
                model.reset();
            legacyHeavyActive = false;
        }
    }

    double chain(int c, double x, double buildMix, const std::array<double, 3>& characterWeights,
                 const std::array<double, 3>& filterWeights, bool driveModel)
    {
        if (!(buildMix > 0.0))
        {
            legacyHpState1[c] = x;
            legacyLpState1[c] = x;
            legacyLpState2[c] = x;
            legacyShelfState[c] = x;
            legacyHpState2[c] = 0.0;
            return x;
        }

        // Heavy slot
        const double h = modelsRun ? 2.8183829312644537 * legacyHeavy[c].process(x) : R(limit(k * x)) * m;

        // Drive characters
        double shaped = h;
        if (characterWeights[2] < 1.0)
        {
            const double warm = R(limit((1.0 + 3.0 * D) * x)) / std::sqrt(1.0 + 3.0 * D);
            const double grit = R(limit((1.0 + 11.0 * D) * x)) / fourthRoot(1.0 + 11.0 * D);
            shaped = characterWeights[1] * grit + characterWeights[0] * warm + characterWeights[2] * h;
        }

        // Drive amount
        const double s = x + (shaped - x) * D;

        // Low-pass
        legacyLpState1[c] += (s - legacyLpState1[c]) * legacyLpCoefficient;
        legacyLpState2[c] += (legacyLpState1[c] - legacyLpState2[c]) * legacyLpCoefficient;
        const double lp = legacyLpState2[c];
        double lowPath = lp + (s - lp) * o;

        // Shelf one-pole
        const double v = (legacyShelfState[c] + legacyShelfG * lowPath) / (1.0 + legacyShelfG);
        legacyShelfState[c] = 2.0 * v - legacyShelfState[c];

        if (!driveModel)
            lowPath = lowPath + (lowPath - v) * 2.16227766016838 * o * o;

        if (filterWeights[0] >= 1.0)
            return lowPath;

        // High-pass
        const double hp1 = s - legacyHpState1[c];
        legacyHpState1[c] += hp1 * legacyHpCoefficient;
        const double hp2 = hp1 - legacyHpState2[c];
        legacyHpState2[c] += hp2 * legacyHpCoefficient;
        const double highPath = hp2 + (s - hp2) * o;

        // Band
        const double bp = 2.0 * (legacyLpState1[c] - legacyLpState2[c]);
        const double peakPath = bp + (s - bp) * o;

        return filterWeights[1] * highPath + filterWeights[0] * lowPath + filterWeights[2] * peakPath;
    }

    double sr;
    double slewStep10ms;
    HeavyModel legacyHeavy[2];
    bool legacyHeavyActive = false;
    double legacyLpCoefficient = 0.05;
    double legacyLpTarget = 0.05;
    double legacyShelfG = 0.16;
    double legacyHpCoefficient = 0.05;
    double legacyHpTarget = 0.05;
    double legacyHpState1[2] = {};
    double legacyHpState2[2] = {};
    double legacyLpState1[2] = {};
    double legacyLpState2[2] = {};
    double legacyShelfState[2] = {};
    int legacyRefreshCounter = 0;

    // The control block's per-sample values, read by the chain.
    double D = 0.0;
    double k = 1.0;
    double m = 1.0;
    double o = 0.0;
    bool modelsRun = false;
};
