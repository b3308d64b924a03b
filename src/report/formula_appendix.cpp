/*
 * Supplies two fixed descriptions of the G/T formulas as text; nothing is calculated here. One
 * joins a table of lines with CR LF for the end of a closed report, the other returns a single
 * block with LF line ends and one phrase chosen by the caller. The two share no text and no state,
 * so an edit to one does not reach the other, and neither follows a change in the computations:
 * whoever changes a formula there has to update the wording here by hand.
 */
#include "formula_appendix.h"

namespace qlr {
namespace {

// The appendix every closed report ends with: the formulas in the words reports have
// always used (the computations themselves are in src/gt). Non-empty lines are 76
// characters, blanks included, except the fourth.
constexpr const char* kLines[] = {
    "Mathematical algorithms for calculation of Figure of Merit (G/T)************",
    "",
    "SOLAR CALCULATIONS: ********************************************************",
    "Wavelength = 3E+8 m/sec / RF frequency in Hz ",
    "Halfpowerbeamwidth = Beamwidthcorrection * Wavelength / Antenna-size(meters)",
    "S1 = LOG10(RF (MHz) / Flux Low Frequency)             **partial equ 1**     ",
    "S2 = LOG10(Flux Low Frequency / Flux High Frequency)  **partial equ 2**     ",
    "S3 = (Flux Low / Flux High) ^ (S1 / S2)               **partial equ 3**     ",
    "Solarflux = Flux High * S3 * 1E-22                                          ",
    "A1 = (0.533 / Halfpowerbeamwidth ) ^ 2)               **partial equ 4**     ",
    "Aperaturecorrection = 10 * LOG10(1 + .18 * A1) ^ 2)                         ",
    "Yfactor = 10 * LOG10(10 ^ (Delta-Noise / 10)) - 1                           ",
    "Wavelength-Sqrd-dB = 10 * LOG10(Wavelength ^ 2)                             ",
    "Onewayatten = 0.032 for Prime Focus, = 0.05 for Cassegrain                  ",
    "Atmosphericatten = Onewayatten / SIN(AntennaEL * PI / 180)                  ",
    "GTconstants = 10 * LOG10(8 * PI * 1.38E-23)           ** boltzman, etc      ",
    "Gt1 = 10 * LOG10(Solarflux)- Wavelength-Sqrd-dB + Yfactor                   ",
    "GT = GTconstants + Aperaturecorrection + Atmosphericatten - Gt1             ",
    "",
    "",
    "MOON CALCULATIONS: *********************************************************",
    "HPBW = Beamwidthcorrection * .29968026 / Antenna-size(m) * rf (GHz)         ",
    "hpbw533 = .553 / HPBW                                 **partial equ 1**     ",
    "A1 = 1 - ln(-.6441 * (hpbw533 ^ 2))                   **partial equ 2**     ",
    "Aperaturecorrection = .6441 * (hpbw533 ^ 2) / A1                            ",
    "T0 = 207.7 + 24.43 / rf (GHz)                         **partial equ 3**     ",
    "T10 = .004212 * rf (GHz) * ln(1.224)                  **partial equ 4**     ",
    "Theta = 180 * ACOS(1 - 2 * Moon-fraction) / PI        **partial equ 5**     ",
    "Psi = 43.83 / (1 - .0109 * rf (GHz))                  **partial equ 6**     ",
    "Moontemp = T0 * (1 - T10 * COS((Theta - Psi) * PI / 180))                   ",
    "N10 = Delta-Noise / 10                                **partial equ 7**     ",
    "A2 = 4.343 * SIN(AntennaEL * PI / 180)                **partial equ 8**     ",
    "Onewayatten = 0.032 for Prime Focus, = 0.05 for Cassegrain                  ",
    "Atmosphericatten = ln(Onewayatten / A2)                                     ",
    "G1 = 10 * LOG10(Atmospericatten)                      **partial equ 9**     ",
    "G2 = 10 * LOG10(Aperaturecorrection)                  **partial equ 10**    ",
    "G3 = 10 * LOG10(Moontemp)                             **partial equ 11**    ",
    "G4 = 10 * LOG10(0.533)                                **partial equ 12**    ",
    "GT = 47.204 + 10 * LOG10((10 ^ N10) - 1) + G1 + G2 - G3 - G4                ",
    "",
    "",
    "CASS-A CALCULATIONS: *******************************************************",
    "HPBW = Beamwidthcorrection * 299.68026 / Antenna-size(m) * rf (MHz)         ",
    "Bw1 = HPBW * 60                                       **partial equ 1**     ",
    "A1 = 10.673775 / (Bw1 ^ 3)                            **partial equ 2**     ",
    "A2 = 41.662351 / (Bw1 ^ 4)                            **partial equ 3**     ",
    "A3 = 8.00685 / (Bw1 ^ 2)                              **partial equ 4**     ",
    "Aperaturecorrection = 1 - (.041025 / Bw1) + A3 - A1 + A2                    ",
    "F1 = ln(-.0097 * (Current Year - 1965))               **partial equ 5**     ",
    "CassAflux = 0.3154 * (rf (GHz) ^ -.792)                                     ",
    "N10 = Delta-Noise / 10                                **partial equ 6**     ",
    "G1 = Aperaturecorrection / 25894.4 / CassAflux        **partial equ 7**     ",
    "GT = 10 * LOG10((rf ^ 2) * ((10 ^ N10) - 1) * G1                            ",
    "",
    "",
    "End of TEST REPORT *********************************************************",
    "",
    "",
};

} // namespace

// Builds a new string on each call from the table, in the table's order. No line of the table may
// begin with "Start of Test ": the entry counter takes such a line as a new test, and the indices
// of later entries would shift.
std::string FormulaAppendix() {
    std::string text;
    for (const char* line : kLines) {
        text += line;
        // Added to each line, the empty ones too, so an empty entry in the table becomes a blank
        // line. The two empty entries at the table's end make the text finish with three CR LF in
        // a row: one ends the "End of TEST REPORT" line, two are the blank lines after it.
        text += "\r\n";
    }
    return text;
}

// pairRule goes unchanged between the parentheses that end the Sun's flux line, so the default
// reads "(the flux pair f_L, f_H around f)". It should be a short phrase without a line break, and
// an empty one leaves "()". The flux formula can be checked at its ends: with f = f_L the exponent
// is 1 and S is S_L, with f = f_H it is 0 and S is S_H, each times 1e-22.
std::string FormulasAsComputed(const std::string& pairRule) {
    // Neighbouring literals are joined by the compiler before any + is applied, so this is one
    // literal, pairRule and a second literal. The + works only because pairRule is a std::string;
    // two literals cannot be added. Some figures to check the wording against: L / sin(El) for
    // prime focus at 30 degrees is 0.032 / 0.5 = 0.064 dB; readings of 3 and 5 dB average as
    // powers, 1.995 and 3.162, to 2.579 or about 4.11 dB, not 4; a relative term p of 0.05 becomes
    // 4.343 x 0.05, about 0.217 dB.
    return "Sun:\n"
           "  lambda = 3e8 / (f x 1e6) m; HPBW = BF x lambda / D degrees\n"
           "  A1 = (0.553 / HPBW)^2; aperture correction = 10 log10((1 + 0.18 A1)^2) dB\n"
           "  S = S_H x (S_L / S_H)^(log10(f / f_H) / log10(f_L / f_H)) x 1e-22 W m^-2 Hz^-1 "
           "(" +
           pairRule +
           ")\n"
           "  atmosphere = L / sin(El) dB, L = 0.032 dB (prime focus) or 0.05 dB (Cassegrain)\n"
           "  G/T = aperture correction + atmosphere + 10 log10(8 pi k) - 10 log10(S) - "
           "10 log10(lambda^2) + 10 log10(10^(Y/10) - 1), k = 1.38e-23 J/K\n"
           "Moon:\n"
           "  HPBW = BF x 0.29968026 / (D x g); r = 0.553 / HPBW (0.553 degrees: the disc)\n"
           "  aperture correction = 0.6441 r^2 / (1 - exp(-0.6441 r^2))\n"
           "  atmosphere = exp(L / (4.343 sin(El)))\n"
           "  T = (207.7 + 24.43 / g) x (1 - 0.004212 g e^1.224 cos(Theta - Psi)), "
           "Theta = acos(1 - 2 x fraction), Psi = 43.83 / (1 - 0.0109 g)\n"
           "  G/T = 10 log10(atmosphere) + 10 log10(aperture correction) + "
           "10 log10(10^(Y/10) - 1) + 47.204 - 10 log10(T) - 20 log10(0.553)\n"
           "Cas A:\n"
           "  HPBW = BF x 299.68026 / (D x f); B = 60 HPBW arcminutes\n"
           "  aperture correction = 1 - 0.041025 / B + 8.00685 / B^2 - 10.673775 / B^3 + "
           "41.662351 / B^4\n"
           "  S = 0.3154 x g^-0.792 x exp(-0.0097 (year - 1965)), in units of 1e-22 W m^-2 "
           "Hz^-1\n"
           "  G/T = 10 log10(aperture correction / S x (10^(Y/10) - 1) x f^2 / 25894.4)\n"
           "Several readings: Y = 10 log10(mean of 10^(Y_i/10)).\n"
           "Uncertainty (GUM): type A s / sqrt(n) of the readings' G/T (n - 1 degrees of "
           "freedom);\n"
           "  type B terms relative p into dB as 10 / ln 10 x p;\n"
           "  U = k u_c, k Student's t (95.45 %) at Welch-Satterthwaite's nu_eff.\n";
}

} // namespace qlr
