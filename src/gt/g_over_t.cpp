/*
 * Turns a noise rise measured on the Sun, the Moon or Cas-A into a G/T figure. The three Compute
 * functions work from their arguments alone: they pick the antenna's constants, evaluate one
 * closed formula in double precision, record the intermediate values in the order shown to the
 * user, and let Finish narrow the result to float. The wrappers SolarGt, LunarGt and CassAGt run
 * the same computations and keep just the figure and the beam factor in the shared
 * ComputationState. The solar wrapper needs the state's flux interval and flux values set
 * beforehand; the other two read nothing from the state.
 */
#include "g_over_t.h"

#include "constants.h"
#include "flux_interval.h"

#include <cmath>

namespace qlr {
namespace {

using namespace constants;

struct Antenna {
    double beamFactor;
    double oneWayAttenDb;
};

// Any antenna type other than Cassegrain takes the prime focus values. The beam factor comes from
// the setup, the one-way attenuation from the constants.
Antenna AntennaOf(const TestSetup& setup) {
    if (setup.m_antennaType == kAntennaCassegrain) {
        return {setup.m_beamFactorCass, kOneWayAttenCassDb};
    }
    return {setup.m_beamFactorPrime, kOneWayAttenPrimeDb};
}

// The power law through two flux points, in the published steps.
struct PowerLaw {
    double S1;
    double S2;
    double S3;
};

PowerLaw SolarPowerLaw(double f, double fL, double fH, double SL, double SH) {
    const double S1 = std::log10(f / fH);
    const double S2 = std::log10(fL / fH);
    return {S1, S2, std::pow(SL / SH, S1 / S2)};
}

// The aperture correction as the formula has it, and in dB.
GtResult Finish(GtResult result, double gt, double beamFactor, double apertureCorrection,
                double apertureCorrectionDb) {
    // The two arguments differ for the Moon and Cas-A, whose formulas work with a power ratio; the
    // Sun's correction is in dB already and is passed twice.
    result.apertureCorrection = apertureCorrection;
    result.apertureCorrectionDb = apertureCorrectionDb;
    // The double is kept beside the float because the gas and published-model comparisons continue
    // from the unrounded figure.
    result.gtExact = gt;
    result.gt = static_cast<float>(gt);
    result.beamFactor = static_cast<float>(beamFactor);
    return result;
}

void Store(const GtResult& result, ComputationState& state) {
    state.m_gt = result.gt;
    state.m_beamFactor = result.beamFactor;
}

} // namespace

double InterpolateSolarFlux(double f, double fL, double fH, double SL, double SH) {
    return SH * SolarPowerLaw(f, fL, fH, SL, SH).S3;
}

// Looks up the interval's two frequencies and hands over to the overload below. The flux values
// must be those of the same two frequencies, low one first.
GtResult ComputeSolarGt(const TestSetup& setup, std::int32_t fluxInterval, std::int32_t fluxLowSfu,
                        std::int32_t fluxHighSfu) {
    return ComputeSolarGt(setup, FluxIntervalPair(fluxInterval), fluxLowSfu, fluxHighSfu);
}

GtResult ComputeSolarGt(const TestSetup& setup, const FluxInterval& pair, std::int32_t fluxLowSfu,
                        std::int32_t fluxHighSfu) {
    GtResult r;
    const Antenna antenna = AntennaOf(setup);
    const double f = setup.m_frequency;
    const double D = setup.m_antennaSize;
    const double el = setup.m_elevation;
    const double deltaN = setup.m_noiseDelta;

    // The frequency is in MHz, hence the 1e6.
    const double Wavelength = kSpeedOfLightSolar / (f * 1e6);
    const double Halfpowerbeamwidth = antenna.beamFactor * Wavelength / D;
    const double ratio = kDiscDiameterDeg / Halfpowerbeamwidth;
    const double A1 = ratio * ratio;
    const double disc = 1 + 0.18 * A1;
    // Squaring the bracket makes this 20 log10(1 + 0.18 A1). A beam as wide as the disc (A1 = 1)
    // gives 1.44 dB; a much wider beam tends to 0 dB.
    const double Aperaturecorrection = 10 * std::log10(disc * disc);
    // The path through the air grows as 1 / sin(elevation): at 30 degrees the loss is twice the
    // zenith value, and at 0 degrees the division gives infinity.
    const double Atmosphericatten = antenna.oneWayAttenDb / std::sin(el * kDegToRad);
    const double GTconstants = 10 * std::log10(kEightPiK);

    const double fL = pair.lowMHz;
    const double fH = pair.highMHz;
    const double SL = fluxLowSfu;
    const double SH = fluxHighSfu;
    const PowerLaw law = SolarPowerLaw(f, fL, fH, SL, SH);
    const double Solarflux = SH * law.S3 * kSolarFluxUnit;
    const double SolarfluxDb = 10 * std::log10(Solarflux);
    const double WavelengthSqrdDb = 10 * std::log10(Wavelength * Wavelength);
    // The rise compares source plus background with background alone, so 1 is taken off the ratio
    // to leave the source's share. A rise of 3 dB gives a ratio of 1.995 and a term of -0.02 dB; a
    // rise of 0 gives minus infinity and a negative one NaN.
    const double Yfactor = 10 * std::log10(std::pow(10.0, 0.1 * deltaN) - 1);

    const double gt = Aperaturecorrection + Atmosphericatten + GTconstants - SolarfluxDb -
                      WavelengthSqrdDb + Yfactor;

    r.steps.Add(Step::Wavelength, Wavelength);
    r.steps.Add(Step::Halfpowerbeamwidth, Halfpowerbeamwidth);
    r.steps.Add(Step::A1, A1);
    r.steps.Add(Step::Aperaturecorrection, Aperaturecorrection);
    r.steps.Add(Step::Atmosphericatten, Atmosphericatten);
    r.steps.Add(Step::GTconstants, GTconstants);
    r.steps.Add(Step::S1, law.S1);
    r.steps.Add(Step::S2, law.S2);
    r.steps.Add(Step::S3, law.S3);
    r.steps.Add(Step::Solarflux, Solarflux);
    r.steps.Add(Step::SolarfluxDb, SolarfluxDb);
    r.steps.Add(Step::WavelengthSqrdDb, WavelengthSqrdDb);
    r.steps.Add(Step::Yfactor, Yfactor);
    // Stored in solar flux units, without the kSolarFluxUnit factor that the Solarflux step
    // carries.
    r.solarFluxSfu = SH * law.S3;
    r.atmosphericLossDb = Atmosphericatten;
    return Finish(r, gt, antenna.beamFactor, Aperaturecorrection, Aperaturecorrection);
}

GtResult ComputeLunarGt(const TestSetup& setup, double discDiameterDeg) {
    GtResult r;
    const Antenna antenna = AntennaOf(setup);
    const double f = setup.m_frequency;
    const double D = setup.m_antennaSize;
    const double el = setup.m_elevation;
    const double deltaN = setup.m_noiseDelta;
    const double phi = setup.m_moonFraction;

    const double g = f * 0.001;
    const double HPBW = antenna.beamFactor * kSpeedOfLightLunarGHz / (D * g);
    const double hpbw533 = discDiameterDeg / HPBW;
    const double r2 = hpbw533 * hpbw533;
    const double A2 = 4.343 * std::sin(el * kDegToRad);
    // A power ratio here, not dB as in the solar formula: 4.343 is 10 / ln 10, so the exponential
    // undoes the decibel. A zenith loss of 0.1 dB at 30 degrees gives exp(0.1 / 2.1715) = 1.047,
    // which is 0.2 dB.
    const double Atmosphericatten = std::exp(antenna.oneWayAttenDb / A2);
    const double A1 = 1 - std::exp(-0.6441 * r2);
    // The form x / (1 - exp(-x)) tends to 1 when the beam is much wider than the disc. With beam
    // and disc equal (r2 = 1) it is 0.6441 / 0.4749 = 1.356, or 1.32 dB.
    const double Aperaturecorrection = 0.6441 * r2 / A1;
    const double N10 = 0.1 * deltaN;
    const double Sum = (std::log10(Atmosphericatten) + std::log10(Aperaturecorrection) +
                        std::log10(std::pow(10.0, N10) - 1)) *
                           10 +
                       47.204;
    // Lunar brightness temperature model: mean disc temperature and its phase swing.
    const double T0 = 207.7 + 24.43 / g;
    const double T10 = 0.004212 * g * std::exp(1.224);
    // The lit fraction becomes a phase angle: 0 gives 0 degrees, 0.5 gives 90 and 1 gives 180. A
    // fraction outside 0 to 1 makes acos return NaN, which carries through to the result.
    const double Theta = std::acos(1 - 2 * phi) * kRadToDeg;
    const double Psi = 43.83 / (1 - 0.0109 * g);
    const double Moontemp = T0 * (1 - T10 * std::cos((Theta - Psi) * kDegToRad));

    const double gt = Sum - 10 * std::log10(Moontemp) - 20 * std::log10(discDiameterDeg);

    r.steps.Add(Step::g, g);
    r.steps.Add(Step::HPBW, HPBW);
    r.steps.Add(Step::hpbw533, hpbw533);
    r.steps.Add(Step::A2, A2);
    r.steps.Add(Step::Atmosphericatten, Atmosphericatten);
    r.steps.Add(Step::A1, A1);
    r.steps.Add(Step::Aperaturecorrection, Aperaturecorrection);
    r.steps.Add(Step::N10, N10);
    r.steps.Add(Step::Sum, Sum);
    r.steps.Add(Step::T0, T0);
    r.steps.Add(Step::T10, T10);
    r.steps.Add(Step::Theta, Theta);
    r.steps.Add(Step::Psi, Psi);
    r.steps.Add(Step::Moontemp, Moontemp);
    r.moonT0K = T0;
    r.moonThetaDeg = Theta;
    r.moonTemperatureK = Moontemp;
    // Converted to dB so that the field has the same unit as the solar result's, whatever the step
    // of the same name holds.
    r.atmosphericLossDb = 10 * std::log10(Atmosphericatten);
    return Finish(r, gt, antenna.beamFactor, Aperaturecorrection,
                  10 * std::log10(Aperaturecorrection));
}

GtResult ComputeCassAGt(const TestSetup& setup, std::int32_t year) {
    GtResult r;
    const Antenna antenna = AntennaOf(setup);
    const double f = setup.m_frequency;
    const double D = setup.m_antennaSize;
    const double deltaN = setup.m_noiseDelta;

    const double HPBW = antenna.beamFactor * kSpeedOfLightCassAMHz / (D * f);
    const double Bw1 = HPBW * 60; // arcminutes
    // Source-size correction: Cass-A is a few arcminutes across.
    const double A3 = 8.00685 / (Bw1 * Bw1);
    const double A1 = 10.673775 / (Bw1 * Bw1 * Bw1);
    const double A2 = 41.662351 / (Bw1 * Bw1 * Bw1 * Bw1);
    // A series in 1 / Bw1 whose names don't follow the powers: A3 is the square term, A1 the cube
    // and A2 the fourth power. A beam of 10 arcminutes gives 1.0695, about 0.29 dB.
    const double Aperaturecorrection = 1 - 0.041025 / Bw1 + A3 - A1 + A2;
    // Flux model: 0.3154e-22 W m^-2 Hz^-1 at 1 GHz in 1965, spectral index -0.792,
    // secular decline 0.97 % per year.
    const double F1 = std::exp(-0.0097 * static_cast<double>(year - 1965));
    const double g = f * 0.001;
    // In units of 1e-22 W m^-2 Hz^-1. In 1965, 4 GHz gives 0.3336 * 0.3154 = 0.105.
    const double CassAflux = F1 * std::pow(g, -0.792) * 0.3154;
    const double N10 = 0.1 * deltaN;
    const double G1 = Aperaturecorrection / CassAflux;
    // 3.861838853188334e-05 = 1 / 25894.4 folds 8 pi k, c^2 and the unit scalings.
    const double gt =
        10 * std::log10(G1 * (std::pow(10.0, N10) - 1) * (f * f) * 3.861838853188334e-05);

    r.steps.Add(Step::HPBW, HPBW);
    r.steps.Add(Step::Bw1, Bw1);
    r.steps.Add(Step::A3, A3);
    r.steps.Add(Step::A1, A1);
    r.steps.Add(Step::A2, A2);
    r.steps.Add(Step::Aperaturecorrection, Aperaturecorrection);
    r.steps.Add(Step::F1, F1);
    r.steps.Add(Step::g, g);
    r.steps.Add(Step::CassAflux, CassAflux);
    r.steps.Add(Step::N10, N10);
    r.steps.Add(Step::G1, G1);
    // atmosphericLossDb keeps its default of 0, since this formula has no term for the air.
    r.cassAFlux = CassAflux;
    return Finish(r, gt, antenna.beamFactor, Aperaturecorrection,
                  10 * std::log10(Aperaturecorrection));
}

void SolarGt(const TestSetup& setup, ComputationState& state) {
    // The pair is fetched here for its array indices; the frequencies are looked up again inside
    // ComputeSolarGt from the same interval.
    const FluxInterval pair = FluxIntervalPair(state.m_fluxInterval);
    Store(ComputeSolarGt(setup, state.m_fluxInterval,
                         state.m_fluxValue[static_cast<std::size_t>(pair.lowIndex)],
                         state.m_fluxValue[static_cast<std::size_t>(pair.highIndex)]),
          state);
}

void LunarGt(const TestSetup& setup, ComputationState& state) {
    Store(ComputeLunarGt(setup), state);
}

void CassAGt(const TestSetup& setup, ComputationState& state, std::int32_t year) {
    Store(ComputeCassAGt(setup, year), state);
}

} // namespace qlr
