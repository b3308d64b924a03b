/*
 * Maps each intermediate quantity to the text that users and JSON readers see. It holds no state,
 * and the strings are literals that remain valid for the whole run.
 */
#include "gt_result.h"

namespace qlr {

// The text is mostly the enumerator's own name, but SolarfluxDb and WavelengthSqrdDb are shown
// with hyphens, so it can't be derived from the identifier.
const char* StepName(Step step) {
    // There is no default branch, which lets compilers that check enum switches point out an
    // enumerator added without a name.
    switch (step) {
    case Step::Wavelength:
        return "Wavelength";
    case Step::Halfpowerbeamwidth:
        return "Halfpowerbeamwidth";
    case Step::A1:
        return "A1";
    case Step::Aperaturecorrection:
        return "Aperaturecorrection";
    case Step::Atmosphericatten:
        return "Atmosphericatten";
    case Step::GTconstants:
        return "GTconstants";
    case Step::S1:
        return "S1";
    case Step::S2:
        return "S2";
    case Step::S3:
        return "S3";
    case Step::Solarflux:
        return "Solarflux";
    case Step::SolarfluxDb:
        return "Solarflux-dB";
    case Step::WavelengthSqrdDb:
        return "Wavelength-Sqrd-dB";
    case Step::Yfactor:
        return "Yfactor";
    case Step::g:
        return "g";
    case Step::HPBW:
        return "HPBW";
    case Step::hpbw533:
        return "hpbw533";
    case Step::A2:
        return "A2";
    case Step::N10:
        return "N10";
    case Step::Sum:
        return "Sum";
    case Step::T0:
        return "T0";
    case Step::T10:
        return "T10";
    case Step::Theta:
        return "Theta";
    case Step::Psi:
        return "Psi";
    case Step::Moontemp:
        return "Moontemp";
    case Step::Bw1:
        return "Bw1";
    case Step::A3:
        return "A3";
    case Step::F1:
        return "F1";
    case Step::CassAflux:
        return "CassAflux";
    case Step::G1:
        return "G1";
    case Step::S1980Jy:
        return "S1980Jy";
    case Step::Declinepercent:
        return "Declinepercent";
    case Step::CassAfluxJy:
        return "CassAfluxJy";
    }
    // Reached only for a value that is no enumerator; callers get an empty string rather than
    // null.
    return "";
}

} // namespace qlr
