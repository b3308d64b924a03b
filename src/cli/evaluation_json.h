#pragma once

// An evaluation's parts as JSON, written once for gt and batch.

#include "gt/evaluation.h"

#include <nlohmann/json.hpp>

namespace qlr::cli {

// {"Wavelength": ..., ...}: the steps in the order computed.
nlohmann::ordered_json StepsJson(const GtResult& result);

// The figure with the gases of ITU-R P.676 and the air it took; null when not judged.
nlohmann::ordered_json GasesJson(const std::optional<GasJudgement>& gases);

// {"required_gt", "decision", "rule"}; null without a required G/T.
nlohmann::ordered_json ConformityJson(const std::optional<Conformity>& conformity);

// Adds "warnings" (array), "published" (Moon and Cas-A) and "uncertainty".
void AddJudgement(nlohmann::ordered_json& out, const Judged& judged);

} // namespace qlr::cli
