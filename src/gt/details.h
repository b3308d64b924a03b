#pragma once

// The "Calculation details" of an evaluation, as text: every step, the flux pair and
// interval for the Sun, the published model, the warnings and the uncertainty budget.

#include "evaluation.h"

#include <string>
#include <vector>

namespace qlr {

// Where the solar flux came from, one line each (none for typed flux): the product and its
// issue, the day, observatory and observation time, the age at the test, and each
// observatory's flux at the test frequency when there are several.
std::vector<std::string> FluxSourceLines(const Evaluation& evaluation);

// The sky at the test, when known: the source's place, the Moon's phase, distance and
// size, the Sun's separation, which inputs came from the sky, and the lunar figure with
// the Moon's diameter on the day.
std::vector<std::string> SkyLines(const Evaluation& evaluation);

// The decision against the required G/T, when one was given.
std::vector<std::string> ConformityLines(const Evaluation& evaluation);

// The figure with the gases of ITU-R P.676 and the air it took, when judged.
std::vector<std::string> GasLines(const Evaluation& evaluation);

// The figure with the flux pair around the frequency beside the table's, when it differs:
// "G/T with the flux pair around f (8800 and 15400 MHz) = 32.9 dB/K (-1.07 dB)"; and, with
// the bracketing rule, which pair the reported figure took.
std::vector<std::string> FluxPairLines(const Evaluation& evaluation);

// "SEFD = 12320 Jy (40.91 dBJy) ± 0.87 dB"
std::string SefdLine(const Sefd& sefd);

// Lines end with LF.
std::string CalculationDetailsText(const Evaluation& evaluation);

} // namespace qlr
