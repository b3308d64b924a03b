#pragma once

// What a G/T computation yields: the value to store, its intermediate quantities in the
// order computed (to show how the result came about), and as fields the quantities that
// other code builds on (the published models, the warnings).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qlr {

// Every intermediate quantity any computation shows, named as the formulas name them.
enum class Step : std::uint8_t {
    Wavelength,
    Halfpowerbeamwidth,
    A1,
    Aperaturecorrection,
    Atmosphericatten,
    GTconstants,
    S1,
    S2,
    S3,
    Solarflux,
    SolarfluxDb,
    WavelengthSqrdDb,
    Yfactor,
    g,
    HPBW,
    hpbw533,
    A2,
    N10,
    Sum,
    T0,
    T10,
    Theta,
    Psi,
    Moontemp,
    Bw1,
    A3,
    F1,
    CassAflux,
    G1,
    S1980Jy,
    Declinepercent,
    CassAfluxJy,
};
inline constexpr std::size_t kStepCount = static_cast<std::size_t>(Step::CassAfluxJy) + 1;

// The name shown for a step on the command line, in the details and in JSON.
const char* StepName(Step step);

struct GtStep {
    Step id = Step::Wavelength;
    double value = 0.0;
};

class GtSteps {
public:
    static constexpr std::size_t kCapacity = 16;

    void Add(Step id, double value) {
        if (count_ < kCapacity) {
            items_[count_++] = GtStep{id, value};
        }
    }
    void Clear() { count_ = 0; }
    // The step's value, when the computation has it.
    std::optional<double> Value(Step id) const {
        for (const GtStep& step : *this) {
            if (step.id == id) {
                return step.value;
            }
        }
        return std::nullopt;
    }
    std::size_t size() const { return count_; }
    const GtStep* begin() const { return items_.data(); }
    const GtStep* end() const { return items_.data() + count_; }

private:
    std::array<GtStep, kCapacity> items_{};
    std::size_t count_ = 0;
};

struct GtResult {
    double gtExact = 0.0;    // dB/K, before narrowing
    float gt = 0.0f;         // dB/K, the stored value
    float beamFactor = 0.0f; // the beam factor the computation used
    // The aperture (source size) correction as the source's formula has it (dB for the
    // Sun, a power ratio for the Moon and Cas-A), and in dB.
    double apertureCorrection = 0.0;
    double apertureCorrectionDb = 0.0;
    // The fixed atmospheric loss the formula corrects for, dB (none in Cas-A's).
    double atmosphericLossDb = 0.0;
    // Sun only: the flux interpolated to the test frequency, solar flux units.
    double solarFluxSfu = 0.0;
    // Moon only: the brightness temperature model's terms.
    double moonT0K = 0.0;          // mean disc temperature, K
    double moonThetaDeg = 0.0;     // phase angle, degrees
    double moonTemperatureK = 0.0; // the modelled brightness temperature, K
    // Cas-A only: its flux density in units of 1e-22 W m^-2 Hz^-1.
    double cassAFlux = 0.0;
    GtSteps steps;
};

} // namespace qlr
