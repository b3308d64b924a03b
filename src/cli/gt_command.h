#pragma once

#include "gt/conversions.h"
#include "gt/test_setup.h"
#include "gt/words.h"
#include "gt_evaluation.h"

#include <nlohmann/json.hpp>
#include <string>

namespace qlr::cli {

// The options of "quillary-cli gt" as typed; converted and checked when it runs.
struct GtOptions {
    std::string source;
    std::string delta;
    // Readings measured beside --delta (an instrument's per-pair rises): type A only.
    std::string deltaReadings;
    // The form's defaults, in the options' words: one setup holds them.
    std::string antenna = words::kAntennas[static_cast<std::size_t>(TestSetup{}.m_antennaType)];
    std::string size = ShowDecimal(TestSetup{}.m_antennaSize);
    std::string elevation = std::to_string(TestSetup{}.m_elevation);
    std::string frequency = std::to_string(TestSetup{}.m_frequency);
    std::string moonFraction = ShowDecimal(TestSetup{}.m_moonFraction);
    std::string bfPrime = ShowDecimal(TestSetup{}.m_beamFactorPrime);
    std::string bfCass = ShowDecimal(TestSetup{}.m_beamFactorCass);
    std::string flux;
    std::string fluxFile;
    std::string station = words::kStations[static_cast<std::size_t>(TestSetup{}.m_station)];
    // ... or "nearest" (solar radio data)
    std::string fluxDay; // YYYY-MM-DD; default: the day of the test's time
    std::string time;    // the test's UTC time, ISO 8601; default: now
    std::string year;
    bool json = false;
    std::string report;
    std::string antennaId;
    std::string groundStation; // the station the antenna belongs to: the record's
    std::string polarization;
    std::string transmitter;
    std::string fluxUncertainty; // percent; empty: the source's default
    std::string site;            // LAT,LON[,HEIGHT]: the sky fills what is not given
    // The site's surface air as measured; empty: the standard atmosphere at its height.
    std::string pressureHpa;
    std::string temperatureC;
    std::string waterVapourGm3;
    std::string requiredGt; // dB/K: the decision against it, with U as guard band
    std::string fluxPair;   // table or bracketing; empty: the table's
    bool elevationGiven = false;
    bool moonFractionGiven = false;
};

// Prints the result; throws UsageError or FileError.
int RunGt(const GtOptions& options);

// gt's parts, for commands that measure the rise themselves (auto): the context of the
// options (the test's time, the flux's uncertainty), the report entry with its record when
// --report is given, and the result as JSON or text.
EvaluationContext GtContext(const GtOptions& options);
void ReportGt(const GtOptions& options, const Evaluation& evaluation);
nlohmann::ordered_json GtJson(const GtEvaluation& evaluated);
std::string GtText(const GtEvaluation& evaluated);
// Appends the formula appendix to the report.
int RunCloseOut(const std::string& file);

} // namespace qlr::cli
