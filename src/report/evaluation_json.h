#pragma once

// An evaluation's parts as JSON, each shape written once here for every output that
// carries it: gt --json, batch's JSON Lines, auto --json and the report's record.

#include "gt/evaluation.h"
#include "json_sink.h"

#include <optional>
#include <string>
#include <vector>

namespace qlr {

// {"Wavelength": ..., ...}: the steps in the order computed.
void WriteSteps(JsonSink& j, const GtResult& result);

// Arrays of strings.
void WriteStrings(JsonSink& j, const std::vector<std::string>& texts);

// {"model", "gt", "gt_display", "difference_db"}
void WritePublished(JsonSink& j, const PublishedOpinion& published);

// {"readings", "type_a_db", ..., "k", "expanded_db", "confidence"}
void WriteUncertainty(JsonSink& j, const UncertaintyBudget& budget);

// The figure with the gases of ITU-R P.676 and the air it took; null when not judged.
void WriteGases(JsonSink& j, const std::optional<GasJudgement>& gases);

// {"pair_mhz": [low, high], "flux_sfu", "gt", "difference_db"}; null when there is none.
void WriteFluxBracketing(JsonSink& j, const std::optional<FluxBracketing>& bracketing);

// {"jy", "dbjy", "expanded_db"}; null when there is none.
void WriteSefd(JsonSink& j, const std::optional<Sefd>& sefd);

// {"required_gt", "decision", "rule"}; null without a required G/T.
void WriteConformity(JsonSink& j, const std::optional<Conformity>& conformity);

// The sky's own figures, unrounded, and the Moon's G/T with the day's diameter.
void WriteSky(JsonSink& j, const SkyFigures& sky, const std::optional<float>& moonDayDiameterGt);

// Where the flux of a file came from; needs evaluation.input.fluxSource.
void WriteFluxSource(JsonSink& j, const Evaluation& evaluation);

// A hands-free test's cycles.
void WriteCycles(JsonSink& j, const std::vector<OnOffCycle>& cycles);

} // namespace qlr
