#include "gases.h"

#include "standard_atmosphere.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

namespace qlr::air {
namespace {

// Annex 1, Table 1: f0 (GHz), a1 .. a6.
constexpr double kOxygenLines[][7] = {
#include "lines_oxygen.inc"
};
// Annex 1, Table 2: f0 (GHz), b1 .. b6.
constexpr double kWaterVapourLines[][7] = {
#include "lines_water_vapour.inc"
};
// Annex 2, Table 1: f (GHz), a0, b0, c0, d0.
constexpr double kOxygenHeight[][5] = {
#include "oxygen_equivalent_height_coefficients.inc"
};

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// The line shape factor with its interference correction delta.
double Shape(double f, double fi, double width, double delta) {
    return f / fi *
           ((width - delta * (fi - f)) / ((fi - f) * (fi - f) + width * width) +
            (width - delta * (fi + f)) / ((fi + f) * (fi + f) + width * width));
}

} // namespace

namespace {

struct Line {
    double fi = 0, strength = 0, width = 0, delta = 0;
};

// What the lines are in a given air (dry pressure, temperature, vapour pressure), whatever
// the frequency: each line's strength, width and interference, and the continuum's factors.
// Kept for the last air: a campaign's rows at one site share it, and these powers are most
// of the work of a row.
struct AirLines {
    double p = std::numeric_limits<double>::quiet_NaN(), T = 0, e = 0;
    std::array<Line, std::size(kOxygenLines)> oxygen{};
    std::array<Line, std::size(kWaterVapourLines)> water{};
    double theta = 0, d = 0, continuum = 0;
    // The last results in this air by frequency (a campaign has a few test frequencies).
    struct Known {
        double f = std::numeric_limits<double>::quiet_NaN();
        SpecificAttenuation value;
    };
    std::array<Known, 256> known{};
};

AirLines& LinesIn(double p, double T, double e) {
    thread_local AirLines air;
    if (air.p == p && air.T == T && air.e == e) {
        return air;
    }
    air.p = p;
    air.T = T;
    air.e = e;
    air.known.fill({});
    const double theta = 300.0 / T;
    air.theta = theta;
    for (std::size_t i = 0; i < std::size(kOxygenLines); ++i) {
        const auto& line = kOxygenLines[i];
        Line& l = air.oxygen[i];
        l.fi = line[0];
        l.strength = line[1] * 1e-7 * p * std::pow(theta, 3) * std::exp(line[2] * (1 - theta));
        const double width =
            line[3] * 1e-4 * (p * std::pow(theta, 0.8 - line[4]) + 1.1 * e * theta);
        l.width = std::sqrt(width * width + 2.25e-6); // Zeeman splitting
        l.delta = (line[5] + line[6] * theta) * 1e-4 * (p + e) * std::pow(theta, 0.8);
    }
    // The dry continuum: oxygen's Debye spectrum and nitrogen's pressure-induced absorption.
    air.d = 5.6e-4 * (p + e) * std::pow(theta, 0.8);
    air.continuum = 1.4e-12 * p * std::pow(theta, 1.5);
    for (std::size_t i = 0; i < std::size(kWaterVapourLines); ++i) {
        const auto& line = kWaterVapourLines[i];
        Line& l = air.water[i];
        l.fi = line[0];
        l.strength = line[1] * 1e-1 * e * std::pow(theta, 3.5) * std::exp(line[2] * (1 - theta));
        const double width =
            line[3] * 1e-4 *
            (p * std::pow(theta, line[4]) + line[5] * e * std::pow(theta, line[6]));
        // Doppler broadening.
        l.width =
            0.535 * width + std::sqrt(0.217 * width * width + 2.1316e-12 * l.fi * l.fi / theta);
    }
    return air;
}

} // namespace

SpecificAttenuation SpecificAttenuationAt(double f, double p, double T, double e) {
    AirLines& air = LinesIn(p, T, e);
    AirLines::Known& known = air.known[std::hash<double>{}(f) % air.known.size()];
    if (known.f == f) {
        return known.value;
    }
    double oxygen = 0.0;
    for (const Line& l : air.oxygen) {
        oxygen += l.strength * Shape(f, l.fi, l.width, l.delta);
    }
    const double theta = air.theta;
    const double d = air.d;
    oxygen +=
        f * p * theta * theta *
        (6.14e-5 / (d * (1 + (f / d) * (f / d))) + air.continuum / (1 + 1.9e-5 * std::pow(f, 1.5)));
    double water = 0.0;
    for (const Line& l : air.water) {
        water += l.strength * Shape(f, l.fi, l.width, 0.0);
    }
    known = {f, {0.1820 * f * oxygen, 0.1820 * f * water}};
    return known.value;
}

double OxygenEquivalentHeightKm(double f, double p, double T, double rho) {
    // The table steps by 0.5 GHz from 1 GHz: its coefficients interpolated linearly.
    const std::size_t rows = std::size(kOxygenHeight);
    const double at =
        std::clamp((f - kOxygenHeight[0][0]) / 0.5, 0.0, static_cast<double>(rows - 1));
    const std::size_t i = std::min(static_cast<std::size_t>(at), rows - 2);
    const double w = at - static_cast<double>(i);
    std::array<double, 4> c{};
    for (std::size_t k = 0; k < 4; ++k) {
        c[k] = kOxygenHeight[i][k + 1] * (1 - w) + kOxygenHeight[i + 1][k + 1] * w;
    }
    return c[0] + c[1] * T + c[2] * p + c[3] * rho;
}

double WaterVapourEquivalentHeightKm(double f) {
    // Annex 2, Table 2: the three lines that shape it.
    constexpr double kLines[3][3] = {
        {22.235080, 2.6846, 2.7649}, {183.310087, 5.8905, 4.9219}, {325.152888, 2.9810, 3.0748}};
    double h = 5.6585e-5 * f + 1.8348;
    for (const auto& line : kLines) {
        h += line[1] / ((f - line[0]) * (f - line[0]) + line[2]);
    }
    return h;
}

SlantPath GasAttenuation(double f, double elevationDeg, double P, double T, double rho) {
    SlantPath path;
    const double e = WaterVapourPressureHpa(rho, T);
    const double p = P - e; // Annex 1 takes the dry air's pressure
    path.specific = SpecificAttenuationAt(f, p, T, e);
    const double ho = OxygenEquivalentHeightKm(f, P, T, rho); // total: the validation rows
    const double hw = WaterVapourEquivalentHeightKm(f);
    const double go = path.specific.oxygenDbPerKm;
    const double gw = path.specific.waterVapourDbPerKm;
    path.zenithDb = go * ho + gw * hw;
    const double phi = elevationDeg * kDegToRad;
    if (elevationDeg >= 5.0) {
        path.slantDb = path.zenithDb / std::sin(phi);
        return path;
    }
    // Low elevations: the Earth's curvature (effective radius 8500 km).
    constexpr double kRe = 8500.0;
    const auto F = [](double x) { return 1.0 / (0.661 * x + 0.339 * std::sqrt(x * x + 5.51)); };
    path.slantDb = std::sqrt(kRe) / std::cos(phi) *
                   (go * std::sqrt(ho) * F(std::tan(phi) * std::sqrt(kRe / ho)) +
                    gw * std::sqrt(hw) * F(std::tan(phi) * std::sqrt(kRe / hw)));
    return path;
}

} // namespace qlr::air
