#include "report_record.h"

#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"
#include "gt/utf8_text.h"
#include "gt/words.h"
#include "version.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qlr {
namespace {

// JSON is written here by hand (the core takes no JSON library): strings as valid UTF-8
// with every control character escaped, numbers in the C locale, null for inf and NaN.
std::string Str(std::string_view text) {
    std::string out = "\"";
    // Most texts are plain printable ASCII (names, numbers, stamps): taken as they are; a
    // campaign writes a few dozen of them a row.
    if (std::all_of(text.begin(), text.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x20 && u < 0x7f && c != '"' && c != '\\';
        })) {
        out.reserve(text.size() + 2);
        out.append(text);
        return out + '"';
    }
    for (const char c : Utf8Text(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            out += FormatC("\\u%04x", u);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Num(double value, int precision = 17) {
    if (!std::isfinite(value)) {
        return "null";
    }
    std::string out;
    AppendGeneral(out, value, precision);
    return out;
}

std::string Float(float value) {
    return Num(value, 9);
}

std::string Int(long long value) {
    return std::to_string(value);
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

// {"a": 1, ...} from key/value texts; the keys are this file's own names (nothing to
// escape). Sized once: a campaign writes a few dozen of these a row.
std::string Object(std::initializer_list<std::pair<const char*, std::string>> members) {
    std::size_t size = 2;
    for (const auto& [key, value] : members) {
        size += std::strlen(key) + value.size() + 4;
    }
    std::string out;
    out.reserve(size);
    out += '{';
    for (const auto& [key, value] : members) {
        if (out.size() > 1) {
            out += ',';
        }
        out += '"';
        out += key;
        out += "\":";
        out += value;
    }
    out += '}';
    return out;
}

template <class T, class F> std::string Array(const T& items, F&& each) {
    std::string out = "[";
    for (const auto& item : items) {
        if (out.size() > 1) {
            out += ',';
        }
        out += each(item);
    }
    out += ']';
    return out;
}

template <std::size_t N>
std::string Word(const std::array<const char*, N>& words, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? Str(words[index]) : "null";
}

std::string Inputs(const Evaluation& e) {
    const TestSetup& s = e.input.setup;
    return Object({
        {"source", Word(words::kSources, s.m_source)},
        {"antenna", Word(words::kAntennas, s.m_antennaType)},
        {"antenna_id", Str(s.m_antennaId)},
        {"polarization", s.m_polarizationSet ? Str(s.m_polarization ? "lhcp" : "rhcp") : "null"},
        {"transmitter", s.m_transmitterSet ? Word(words::kTransmitters, s.m_transmitter) : "null"},
        {"size_m", Float(s.m_antennaSize)},
        {"elevation_deg", Int(s.m_elevation)},
        {"frequency_mhz", Int(s.m_frequency)},
        {"noise_delta_db", Float(s.m_noiseDelta)},
        {"readings_db", Array(e.input.noiseDeltasDb, Float)},
        {"measured_readings_db", Array(e.input.uncertaintyDeltasDb, Float)},
        {"moon_fraction", Float(s.m_moonFraction)},
        {"bf_prime", Float(s.m_beamFactorPrime)},
        {"bf_cass", Float(s.m_beamFactorCass)},
        {"station", Word(words::kStations, s.m_station)},
        {"flux_sfu", Array(e.input.fluxSfu, [](std::int32_t v) { return Int(v); })},
        {"flux_text", Array(s.m_fluxText, [](const std::string& t) { return Str(t); })},
        {"flux_file_time", Str(e.input.fluxFileTime)},
        {"year", Int(e.input.year)},
        {"flux_uncertainty_percent", Num(e.judged.budget.sourceFluxPercent)},
    });
}

std::string Published(const Evaluation& e) {
    if (!e.judged.published) {
        return "null";
    }
    const PublishedOpinion& p = *e.judged.published;
    return Object({{"model", Str(p.model)},
                   {"gt", Float(p.gt)},
                   {"gt_display", Str(ShowDecimal(p.gt))},
                   {"difference_db", Num(p.differenceDb)}});
}

std::string Uncertainty(const Evaluation& e) {
    const UncertaintyBudget& b = e.judged.budget;
    return Object({{"readings", Array(b.readings, Float)},
                   {"type_a_db", Num(b.typeADb)},
                   {"source_flux_percent", Num(b.sourceFluxPercent)},
                   {"type_b_db", Num(b.typeBDb)},
                   {"terms", Array(b.otherTerms,
                                   [](const BudgetTerm& t) {
                                       return Object({{"name", Str(t.name)},
                                                      {"description", Str(t.description)},
                                                      {"u_db", Num(t.uDb)}});
                                   })},
                   {"combined_db", Num(b.combinedDb)},
                   {"nu_eff", Num(b.nuEff)},
                   {"k", Num(b.k)},
                   {"expanded_db", Num(b.expandedDb)},
                   {"confidence", Str("about 95 %")}});
}

std::string Flux(const Evaluation& e) {
    if (e.input.setup.m_source != kSourceSolar) {
        return "null";
    }
    std::string source = "null";
    if (e.input.fluxSource) {
        const FluxSource& f = *e.input.fluxSource;
        source = Object(
            {{"product", Str(f.product)},
             {"issued", Str(f.issued)},
             {"day", f.dayNumber ? Str(DayText(*f.dayNumber)) : "null"},
             {"station", Word(words::kStations, f.station)},
             {"observed_utc", f.observedUtc ? Str(UtcMinuteText(*f.observedUtc)) : "null"},
             {"pair_mhz", "[" + Int(e.fluxPair.lowMHz) + "," + Int(e.fluxPair.highMHz) + "]"},
             {"age_h", e.fluxAgeHours ? Num(*e.fluxAgeHours) : "null"},
             {"provided_by", Str("NOAA")}});
    }
    return source;
}

std::string Gases(const Evaluation& e) {
    if (!e.gases) {
        return "null";
    }
    const GasJudgement& g = *e.gases;
    return Object(
        {{"model", Str(GasJudgement::kModel)},
         {"pressure_hpa", Num(g.pressureHpa)},
         {"temperature_c", Num(g.temperatureC)},
         {"water_vapour_gm3", Num(g.waterVapourGm3)},
         {"specific_db_per_km", Object({{"oxygen", Num(g.specific.oxygenDbPerKm)},
                                        {"water_vapour", Num(g.specific.waterVapourDbPerKm)},
                                        {"total", Num(g.specific.TotalDbPerKm())}})},
         {"slant_db", Num(g.slantDb)},
         {"fixed_loss_db", Num(g.fixedLossDb)},
         {"gt", Float(g.gt)},
         {"difference_db", Num(g.differenceDb)}});
}

std::string ConformityOf(const Evaluation& e) {
    if (!e.conformity) {
        return "null";
    }
    return Object({{"required_gt", Num(e.conformity->requiredGt)},
                   {"decision", Str(DecisionWords(e.conformity->decision))},
                   {"rule", Str(kDecisionRule)}});
}

std::string Sky(const Evaluation& e) {
    if (!e.input.sky) {
        return "null";
    }
    const SkyFigures& s = *e.input.sky;
    return Object(
        {{"azimuth_deg", Num(s.azimuthDeg)},
         {"elevation_deg", Num(s.elevationDeg)},
         {"elevation_refracted_deg", Num(s.elevationRefractedDeg)},
         {"moon_fraction", Num(s.moonFraction)},
         {"moon_distance_km", Num(s.moonDistanceKm)},
         {"moon_diameter_deg", Num(s.moonDiameterDeg)},
         {"sun_separation_deg", Num(s.sunSeparationDeg)},
         {"computed", Array(s.computed, [](const std::string& c) { return Str(c); })},
         {"moon_day_diameter_gt", e.moonDayDiameterGt ? Float(*e.moonDayDiameterGt) : "null"}});
}

std::string PointedJson(const Pointed& p) {
    return Object({{"az_deg", Num(p.azimuthDeg)}, {"el_deg", Num(p.elevationDeg)}});
}

std::string Site(const Evaluation& e) {
    if (!e.input.site) {
        return "null";
    }
    const TestSite& s = *e.input.site;
    return Object({{"name", s.name.empty() ? "null" : Str(s.name)},
                   {"latitude_deg", Num(s.latitudeDeg)},
                   {"longitude_deg", Num(s.longitudeDeg)},
                   {"height_m", Num(s.heightM)}});
}

} // namespace

std::filesystem::path RecordPathFor(const std::filesystem::path& report) {
    std::filesystem::path record = report;
    record += ".jsonl";
    return record;
}

std::string TestRecordLine(const Evaluation& e, const std::string& utc, int entryIndex,
                           std::int64_t writtenUtc) {
    return Object(
               {{"kind", Str("test")},
                {"utc", Str(utc)},
                {"test_utc",
                 e.input.testTimeUtc ? Str(UtcSecondText(*e.input.testTimeUtc)) : "null"},
                {"written_utc", Str(UtcSecondText(writtenUtc))},
                {"site", Site(e)},
                {"instrument", e.input.instrument.empty() ? "null" : Str(e.input.instrument)},
                {"entry", Int(entryIndex)},
                {"inputs", Inputs(e)},
                {"gt", Float(e.gt)},
                {"gt_display", Str(ShowDecimal(e.gt))},
                {"gt_as_written",
                 Str(FormatC("%6.4f",
                             static_cast<double>(ReadDecimal(ShowDecimal(e.gt)).value_or(e.gt))))},
                {"low_elevation", Bool(e.lowElevation)},
                {"published", Published(e)},
                {"warnings", Array(e.judged.warnings, [](const std::string& w) { return Str(w); })},
                {"uncertainty", Uncertainty(e)},
                {"flux_source", Flux(e)},
                {"sky", Sky(e)},
                {"atmosphere", Gases(e)},
                {"conformity", ConformityOf(e)},
                {"cycles", e.input.cycles.empty() ? "null" : CyclesJson(e.input.cycles)},
                {"version", Str(QLR_VERSION)}}) +
           "\n";
}

std::string CyclesJson(const std::vector<OnOffCycle>& cycles) {
    return Array(cycles, [](const OnOffCycle& c) {
        return Object({{"utc", Str(UtcSecondText(c.utc))},
                       {"source_az_deg", Num(c.source.azimuthDeg)},
                       {"source_el_deg", Num(c.source.elevationDeg)},
                       {"on_asked", PointedJson(c.onAsked)},
                       {"on_reached", PointedJson(c.onReached)},
                       {"off_asked", PointedJson(c.offAsked)},
                       {"off_reached", PointedJson(c.offReached)},
                       {"on_dbm", Num(c.onDbm)},
                       {"off_dbm", Num(c.offDbm)},
                       {"off_side", Str(c.offSide)},
                       {"rise_db", Num(c.riseDb)}});
    });
}

std::string CloseOutRecordLine(const std::string& utc) {
    return Object({{"kind", Str("close-out")}, {"utc", Str(utc)}, {"version", Str(QLR_VERSION)}}) +
           "\n";
}

} // namespace qlr
