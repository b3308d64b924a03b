/*
 * Turns the parts of an evaluation into JSON by calling an abstract sink, so the same calls serve
 * every encoding. Each function outside the unnamed namespace writes exactly one value, so a
 * caller that wants it as an object's member gives the key first. Within an object, j["name"]
 * writes the key and hands back the sink for the typed call that supplies the value; a bare Key is
 * used where the value is nested or chosen by a branch. Commas and nesting are the sink's state,
 * so each Begin must meet its End on every path.
 */
#include "evaluation_json.h"

#include "gt/civil_time.h"
#include "gt/conversions.h"
#include "gt/words.h"

namespace qlr {
namespace {

// Used for the asked and reached positions of a cycle, so that the four of them keep the same two
// keys.
void WritePointed(JsonSink& j, const Pointed& p) {
    j.BeginObject();
    j["az_deg"].Double(p.azimuthDeg);
    j["el_deg"].Double(p.elevationDeg);
    j.End();
}

} // namespace

void WriteSteps(JsonSink& j, const GtResult& result) {
    j.BeginObject();
    for (const GtStep& step : result.steps) {
        // Nothing here merges repeated ids: a step listed twice would give the object the same key
        // twice.
        j[StepName(step.id)].Double(step.value);
    }
    j.End();
}

// An empty list gives [], not null, so a reader can loop over it without a check.
void WriteStrings(JsonSink& j, const std::vector<std::string>& texts) {
    j.BeginArray();
    for (const std::string& text : texts) {
        j.String(text);
    }
    j.End();
}

void WritePublished(JsonSink& j, const PublishedOpinion& p) {
    j.BeginObject();
    j["model"].String(p.model);
    // Float rather than Double, because widening would show digits a float never held: the text
    // sink writes 31.4f with nine significant digits, 31.3999996, which reads back to the same
    // float. The display text beside it is for people, not for computing.
    j["gt"].Float(p.gt);
    j["gt_display"].String(ShowDecimal(p.gt));
    j["difference_db"].Double(p.differenceDb);
    j.End();
}

void WriteUncertainty(JsonSink& j, const UncertaintyBudget& b) {
    j.BeginObject();
    j.Key("readings");
    // Takes the place of the value that Key("readings") announced; another key before it would
    // leave "readings" without a value.
    j.BeginArray();
    for (const float reading : b.readings) {
        j.Float(reading);
    }
    j.End();
    j["type_a_db"].Double(b.typeADb);
    j["source_flux_percent"].Double(b.sourceFluxPercent);
    j["type_b_db"].Double(b.typeBDb);
    // The terms beyond the readings and the source's flux.
    j.Key("terms");
    j.BeginArray();
    for (const BudgetTerm& term : b.otherTerms) {
        j.BeginObject();
        j["name"].String(term.name);
        j["description"].String(term.description);
        j["u_db"].Double(term.uDb);
        j.End();
    }
    j.End();
    j["combined_db"].Double(b.combinedDb);
    j["nu_eff"].Double(b.nuEff); // null: infinite freedom
    j["k"].Double(b.k);
    j["expanded_db"].Double(b.expandedDb);
    // A fixed text that does not follow k or nu_eff; if the coverage behind k changes, this must
    // change with it.
    j["confidence"].String("about 95 %");
    j.End();
}

void WriteGases(JsonSink& j, const std::optional<GasJudgement>& gases) {
    // The null is written before any Begin, so returning here leaves no level open, and the key
    // the caller wrote still gets its value.
    if (!gases) {
        j.Null();
        return;
    }
    const GasJudgement& g = *gases;
    j.BeginObject();
    j["model"].String(GasJudgement::kModel);
    j["pressure_hpa"].Double(g.pressureHpa);
    j["temperature_c"].Double(g.temperatureC);
    j["water_vapour_gm3"].Double(g.waterVapourGm3);
    j.Key("given"); // the rest: the standard atmosphere at the site's height
    j.BeginArray();
    // The three pairs must deduce to one type for the braced list to compile; the names decay to
    // pointers, so their different lengths do not matter. With pressure and water vapour given but
    // not temperature, the array is ["pressure","water_vapour"]; with none given it is [].
    for (const auto& [given, name] : {std::pair{g.pressureGiven, "pressure"},
                                      {g.temperatureGiven, "temperature"},
                                      {g.waterVapourGiven, "water_vapour"}}) {
        if (given) {
            j.String(name);
        }
    }
    j.End();
    j.Key("specific_db_per_km");
    j.BeginObject();
    j["oxygen"].Double(g.specific.oxygenDbPerKm);
    j["water_vapour"].Double(g.specific.waterVapourDbPerKm);
    j["total"].Double(g.specific.TotalDbPerKm());
    j.End();
    j["elevation_deg"].Double(g.elevationDeg);
    j["slant_db"].Double(g.slantDb);
    j["fixed_loss_db"].Double(g.fixedLossDb);
    j["gt"].Float(g.gt);
    j["difference_db"].Double(g.differenceDb);
    j.End();
}

void WriteFluxBracketing(JsonSink& j, const std::optional<FluxBracketing>& bracketing) {
    if (!bracketing) {
        j.Null();
        return;
    }
    const FluxBracketing& b = *bracketing;
    j.BeginObject();
    j.Key("pair_mhz");
    j.BeginArray();
    // Low before high: readers tell the two apart by position alone.
    j.Int(b.pair.lowMHz);
    j.Int(b.pair.highMHz);
    j.End();
    j["flux_sfu"].Double(b.fluxSfu);
    j["gt"].Float(b.gt);
    j["difference_db"].Double(b.differenceDb);
    j.End();
}

void WriteSefd(JsonSink& j, const std::optional<Sefd>& sefd) {
    if (!sefd) {
        j.Null();
        return;
    }
    j.BeginObject();
    j["jy"].Double(sefd->jy);
    j["dbjy"].Double(sefd->dbJy);
    j["expanded_db"].Double(sefd->expandedDb);
    j.End();
}

void WriteConformity(JsonSink& j, const std::optional<Conformity>& conformity) {
    if (!conformity) {
        j.Null();
        return;
    }
    j.BeginObject();
    j["required_gt"].Double(conformity->requiredGt);
    j["decision"].String(DecisionWords(conformity->decision));
    j["rule"].String(kDecisionRule);
    j.End();
}

void WriteSky(JsonSink& j, const SkyFigures& s, const std::optional<float>& moonDayDiameterGt) {
    j.BeginObject();
    j["azimuth_deg"].Double(s.azimuthDeg);
    j["elevation_deg"].Double(s.elevationDeg);
    j["elevation_refracted_deg"].Double(s.elevationRefractedDeg);
    j["moon_fraction"].Double(s.moonFraction);
    j["moon_distance_km"].Double(s.moonDistanceKm);
    j["moon_diameter_deg"].Double(s.moonDiameterDeg);
    j["sun_separation_deg"].Double(s.sunSeparationDeg);
    j.Key("computed");
    // The array WriteStrings writes is the one value this key needs.
    WriteStrings(j, s.computed);
    j.Key("moon_day_diameter_gt");
    // The key is written either way, so a missing figure shows as null and the object's shape
    // stays the same.
    if (moonDayDiameterGt) {
        j.Float(*moonDayDiameterGt);
    } else {
        j.Null();
    }
    j.End();
}

// Dereferences fluxSource without a check, so the caller must test it first; an empty optional
// here is undefined behaviour. The pair and the age come from the evaluation, the rest from the
// source itself. Absent values follow two conventions: "day" and "observed_utc" are left out,
// while "station" and "age_h" stay as null.
void WriteFluxSource(JsonSink& j, const Evaluation& e) {
    const FluxSource& f = *e.input.fluxSource;
    j.BeginObject();
    j["product"].String(f.product);
    j["issued"].String(f.issued);
    if (f.dayNumber) { // a radio data file's day and the observation's time
        j["day"].String(DayText(*f.dayNumber));
    }
    j.Key("station");
    // The index is checked at both ends before the table is read: -1 or an index equal to the
    // table's size gives null, 0 the first name. The sign is tested first because the cast would
    // turn a negative index into a huge one.
    if (f.station >= 0 && static_cast<std::size_t>(f.station) < words::kStations.size()) {
        j.String(words::kStations[static_cast<std::size_t>(f.station)]);
    } else {
        j.Null();
    }
    if (f.observedUtc) {
        j["observed_utc"].String(UtcMinuteText(*f.observedUtc));
    }
    j.Key("pair_mhz");
    j.BeginArray();
    j.Int(e.fluxPair.lowMHz);
    j.Int(e.fluxPair.highMHz);
    j.End();
    j.Key("age_h");
    if (e.fluxAgeHours) {
        j.Double(*e.fluxAgeHours);
    } else {
        j.Null();
    }
    j["provided_by"].String("NOAA");
    j.End();
}

// Cycles keep the order of the vector, and none gives []. A position sits three levels below the
// caller's (array, cycle, position), which counts towards the 16 levels the text sink holds before
// it throws.
void WriteCycles(JsonSink& j, const std::vector<OnOffCycle>& cycles) {
    j.BeginArray();
    for (const OnOffCycle& c : cycles) {
        j.BeginObject();
        j["utc"].String(UtcSecondText(c.utc));
        j["source_az_deg"].Double(c.source.azimuthDeg);
        j["source_el_deg"].Double(c.source.elevationDeg);
        j.Key("on_asked");
        WritePointed(j, c.onAsked);
        j.Key("on_reached");
        WritePointed(j, c.onReached);
        j["on_error_max_deg"].Double(c.onErrorMaxDeg);
        j["repoints"].Int(c.repoints);
        j.Key("off_asked");
        WritePointed(j, c.offAsked);
        j.Key("off_reached");
        WritePointed(j, c.offReached);
        j["on_dbm"].Double(c.onDbm);
        j["off_dbm"].Double(c.offDbm);
        j["off_side"].String(c.offSide);
        j["rise_db"].Double(c.riseDb);
        j.End();
    }
    j.End();
}

} // namespace qlr
