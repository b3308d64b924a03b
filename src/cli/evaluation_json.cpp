#include "evaluation_json.h"

#include "cli_support.h"
#include "gt/conversions.h"

namespace qlr::cli {

nlohmann::ordered_json StepsJson(const GtResult& result) {
    nlohmann::ordered_json steps = nlohmann::ordered_json::object();
    for (const GtStep& step : result.steps) {
        steps[StepName(step.id)] = DoubleJson(step.value);
    }
    return steps;
}

nlohmann::ordered_json GasesJson(const std::optional<GasJudgement>& gases) {
    if (!gases) {
        return nullptr;
    }
    const GasJudgement& g = *gases;
    return {{"model", GasJudgement::kModel},
            {"pressure_hpa", DoubleJson(g.pressureHpa)},
            {"temperature_c", DoubleJson(g.temperatureC)},
            {"water_vapour_gm3", DoubleJson(g.waterVapourGm3)},
            {"specific_db_per_km",
             {{"oxygen", DoubleJson(g.specific.oxygenDbPerKm)},
              {"water_vapour", DoubleJson(g.specific.waterVapourDbPerKm)},
              {"total", DoubleJson(g.specific.TotalDbPerKm())}}},
            {"slant_db", DoubleJson(g.slantDb)},
            {"fixed_loss_db", DoubleJson(g.fixedLossDb)},
            {"gt", FloatJson(g.gt)},
            {"difference_db", DoubleJson(g.differenceDb)}};
}

nlohmann::ordered_json ConformityJson(const std::optional<Conformity>& conformity) {
    if (!conformity) {
        return nullptr;
    }
    return {{"required_gt", DoubleJson(conformity->requiredGt)},
            {"decision", DecisionWords(conformity->decision)},
            {"rule", kDecisionRule}};
}

void AddJudgement(nlohmann::ordered_json& out, const Judged& judged) {
    nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
    for (const std::string& warning : judged.warnings) {
        warnings.push_back(warning);
    }
    out["warnings"] = warnings;
    if (judged.published) {
        out["published"] = {{"model", judged.published->model},
                            {"gt", FloatJson(judged.published->gt)},
                            {"gt_display", ShowDecimal(judged.published->gt)},
                            {"difference_db", DoubleJson(judged.published->differenceDb)}};
    }
    const UncertaintyBudget& b = judged.budget;
    nlohmann::ordered_json readings = nlohmann::ordered_json::array();
    for (const float reading : b.readings) {
        readings.push_back(FloatJson(reading));
    }
    // The terms beyond the readings and the source's flux (null nu: infinite freedom).
    nlohmann::ordered_json terms = nlohmann::ordered_json::array();
    for (const BudgetTerm& term : b.otherTerms) {
        terms.push_back({{"name", term.name},
                         {"description", term.description},
                         {"u_db", DoubleJson(term.uDb)}});
    }
    out["uncertainty"] = {{"readings", readings},
                          {"type_a_db", DoubleJson(b.typeADb)},
                          {"source_flux_percent", DoubleJson(b.sourceFluxPercent)},
                          {"type_b_db", DoubleJson(b.typeBDb)},
                          {"terms", terms},
                          {"combined_db", DoubleJson(b.combinedDb)},
                          {"nu_eff", DoubleJson(b.nuEff)},
                          {"k", DoubleJson(b.k)},
                          {"expanded_db", DoubleJson(b.expandedDb)}};
}

} // namespace qlr::cli
