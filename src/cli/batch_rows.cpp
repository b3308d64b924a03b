/*
 * Turns one campaign row into options for the gt calculation, and its result into a line of
 * output. FromHeader runs once per file and fixes where each column stands; Options and Time then
 * read each row's cells through that map. Options writes into an object the caller reuses from row
 * to row, so whatever a row can change must be set again or given its default back. AppendCsvLine
 * and JsonLine take a finished BatchRow, computed or failed, and keep the columns or keys in place
 * when there is no evaluation. Bad cells and headers leave as UsageError.
 */
#include "batch_rows.h"

#include "cli_support.h"
#include "evaluation_json.h"
#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"
#include "gt/utf8_text.h"
#include "gt_option_table.h"
#include "sky_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qlr::cli {
namespace {

// A comma, a quote or a line end: the field is quoted. One pass (find_first_of looks each
// character up in the set with a call).
bool NeedsQuotes(std::string_view text) {
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

// A quote inside a quoted field is doubled, so a"b goes out as "a""b". Text without special
// characters is copied as it stands, an empty field as nothing at all.
void AppendCsvField(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// The warnings as one field, joined by "; ".
void AppendWarnings(std::string& out, const std::vector<std::string>& warnings) {
    // Testing each warning alone is enough, since the "; " between them never calls for quotes.
    // The usual case can then be appended straight to the line without building a joined string
    // first.
    bool quoted = false;
    for (const std::string& warning : warnings) {
        quoted = quoted || NeedsQuotes(warning);
    }
    if (!quoted) {
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            if (i) {
                out += "; ";
            }
            out += warnings[i];
        }
        return;
    }
    std::string joined;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        if (i) {
            joined += "; ";
        }
        joined += warnings[i];
    }
    AppendCsvField(out, joined);
}

// At most a few names of a header, shown escaped, and how many more.
std::string SomeNames(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 5;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) {
        text += (i ? ", '" : "'") + Printable(names[i]) + "'";
    }
    if (names.size() > kShown) {
        text += " and " + std::to_string(names.size() - kShown) + " more";
    }
    return text;
}

// The gt option each column sets as it stands, if any (the rest are read otherwise): from
// gt's option table.
constexpr std::array<std::string GtOptions::*, kColumnCount> kOptionOf = [] {
    std::array<std::string GtOptions::*, kColumnCount> of{};
    for (const GtOptionSpec& spec : kGtOptionSpecs) {
        if (spec.column) {
            const auto at =
                std::find_if(kColumnNames.begin(), kColumnNames.end(), [&spec](const char* name) {
                    return std::string_view(name) == spec.column;
                });
            if (at == kColumnNames.end()) {
                throw "a column of gt's option table is not among the batch columns";
            }
            of[static_cast<std::size_t>(at - kColumnNames.begin())] = spec.field;
        }
    }
    return of;
}();

} // namespace

// Names must match exactly, case and blanks included. A doubled name is refused at once, while
// unknown names are gathered so that one message can list several. Columns the header leaves out
// stay at -1, which Cell and Has read as absent.
BatchColumns BatchColumns::FromHeader(const std::vector<std::string_view>& header) {
    BatchColumns columns;
    columns.at_.fill(-1);
    columns.width_ = header.size();
    std::vector<std::string> unknown;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const auto found = std::find(kColumnNames.begin(), kColumnNames.end(), header[i]);
        if (found == kColumnNames.end()) {
            unknown.emplace_back(header[i]);
            continue;
        }
        const auto column = static_cast<std::size_t>(found - kColumnNames.begin());
        if (columns.at_[column] >= 0) {
            throw UsageError("batch: the header names the column '" + std::string(header[i]) +
                             "' twice");
        }
        columns.at_[column] = static_cast<int>(i);
        // Only columns that map straight to an option go into this list, so Options loops over
        // what the header really has and not over every known column.
        if (std::string GtOptions::*const field = kOptionOf[column]) {
            columns.optionCells_.emplace_back(i, field);
        }
    }
    if (!unknown.empty()) {
        throw UsageError("batch: unknown column " + SomeNames(unknown) +
                         " (columns: the gt option names "
                         "with _ for -, flux_1415 ... flux_15400, time, id)");
    }
    return columns;
}

// Expects options to hold the defaults or the outcome of an earlier row. The order matters: plain
// cells are copied first, then checked and rewritten, and the site and flux are put together last
// from several cells. After a UsageError options may be half written, but the next call sets the
// row's values again.
void BatchColumns::Options(const std::vector<std::string_view>& cells, const GtOptions& defaults,
                           GtOptions& options) const {
    // Only the header's columns change from row to row; the rest keep their defaults.
    for (const auto& [at, field] : optionCells_) {
        // A row shorter than the header counts as having empty cells at its end, so those options
        // fall back to their defaults.
        const std::string_view cell = at < cells.size() ? cells[at] : std::string_view();
        if (cell.empty()) {
            options.*field = defaults.*field;
        } else {
            // Cleared and appended: assign takes the general replace path, several times
            // slower for a short cell.
            (options.*field).clear();
            (options.*field).append(cell);
        }
    }
    if (options.source.empty()) {
        throw UsageError("source: missing (sun, moon or cass-a)");
    }
    if (options.delta.empty()) {
        throw UsageError("delta: missing");
    }
    // Several readings in one cell are separated by ";", where gt takes ",". A comma here
    // is a decimal comma from a spreadsheet, never a second reading.
    for (const auto& [name, cell] : {std::pair{"delta", &options.delta},
                                     std::pair{"delta_readings", &options.deltaReadings}}) {
        // The comma test has to come before the replacement below: "5.1;5.2" becomes "5.1,5.2",
        // which the test would refuse. For "5,1" the message suggests "5.1".
        if (cell->find(',') != std::string::npos) {
            std::string suggested = *cell;
            std::replace(suggested.begin(), suggested.end(), ',', '.');
            throw UsageError(std::string(name) + ": '" + Excerpt(*cell) +
                             "' has a comma: write the decimal point (" + Excerpt(suggested) +
                             "); several readings are separated by ';'");
        }
        std::replace(cell->begin(), cell->end(), ';', ',');
    }
    // These flags follow the row's own cell, not the option text, which may have come from the
    // defaults.
    options.elevationGiven = !Cell(cells, kElevation).empty();
    options.moonFractionGiven = !Cell(cells, kMoonFraction).empty();
    // Reset for each row, so that a row without coordinates does not inherit the place of the row
    // before it.
    options.site = defaults.site;
    const std::string_view latitude = Cell(cells, kLatitude);
    const std::string_view longitude = Cell(cells, kLongitude);
    const std::string_view height = Cell(cells, kHeight);
    // Any one of the three cells asks for a place, so a height alone is refused too. Height itself
    // may stay empty.
    if (!latitude.empty() || !longitude.empty() || !height.empty()) {
        if (latitude.empty() || longitude.empty()) {
            throw UsageError("latitude, longitude: both are needed for the sky");
        }
        // The parts are joined by commas further down, so a decimal comma would shift them: "51,5"
        // and "7" would read as latitude 51, longitude 5, height 7.
        if (latitude.find(',') != std::string_view::npos ||
            longitude.find(',') != std::string_view::npos ||
            height.find(',') != std::string_view::npos) {
            throw UsageError("latitude, longitude, height: write the decimal point, not a comma");
        }
        // Each column named in its own words, not as the --site it becomes.
        for (const std::size_t part : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
            const std::string_view cell = part == 0 ? latitude : part == 1 ? longitude : height;
            double value = 0;
            // from_chars ignores the locale and skips neither blanks nor a plus sign, so " 51.5"
            // and "+51.5" are refused. It stops at the first character it cannot use, hence the
            // test on end for "51.5N", and it accepts "inf" and "nan", hence the test for finite
            // values. Only height can be empty here, and its result is then dropped.
            const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
            if (cell.empty()) {
                continue;
            }
            if (ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value)) {
                throw UsageError(std::string(kSiteParts[part]) + ": '" + Excerpt(cell) +
                                 "' is not a number");
            }
            if (const char* outside = SiteValueOutside(part, value)) {
                throw UsageError(std::string(kSiteParts[part]) + ": '" + Excerpt(cell) + "' is " +
                                 outside);
            }
        }
        // The cell's own text is passed on, not the parsed value, so no digit is lost: "51.5",
        // "7.1" and "120" give "51.5,7.1,120".
        options.site = latitude;
        options.site += ',';
        options.site += longitude;
        if (!height.empty()) {
            options.site += ',';
            options.site += height;
        }
    }
    // One filled flux cell makes the row's list replace the default flux as a whole; the empty
    // cells are not filled from the defaults.
    bool anyFlux = false;
    for (int c = kFlux1415; c <= kFlux15400; ++c) {
        anyFlux = anyFlux || !Cell(cells, static_cast<Column>(c)).empty();
    }
    if (!anyFlux) {
        options.flux = defaults.flux;
        return;
    }
    // The cells joined by commas; a campaign's typed flux seldom changes from row to row,
    // and the list of the last row then stands.
    std::string_view last = options.flux;
    bool same = true;
    for (int c = kFlux1415; c <= kFlux15400 && same; ++c) {
        const std::string_view cell = Cell(cells, static_cast<Column>(c));
        if (c != kFlux1415) {
            same = !last.empty() && last.front() == ',';
            last.remove_prefix(same ? 1 : 0);
        }
        same = same && last.substr(0, cell.size()) == cell;
        last.remove_prefix(same ? cell.size() : 0);
    }
    // Both tests are needed: with a last cell "90" against a list ending in "905" every piece
    // matches, but "5" is left over and the list is rebuilt.
    if (same && last.empty()) {
        return;
    }
    // Empty cells still get their comma, so a value's position tells its frequency: 60 at 1415 and
    // 90 at 15400 give "60,,,,,90".
    options.flux.clear();
    for (int c = kFlux1415; c <= kFlux15400; ++c) {
        if (c != kFlux1415) {
            options.flux += ',';
        }
        options.flux += Cell(cells, static_cast<Column>(c));
    }
}

// An absent column, a short row and an empty cell all give no time, which is not an error; only
// text that fails to parse is.
std::optional<std::int64_t> BatchColumns::Time(const std::vector<std::string_view>& cells) const {
    const std::string text(Cell(cells, kTime));
    if (text.empty()) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> seconds = ParseUtcTime(text);
    if (!seconds) {
        throw UsageError("time: '" + text + "' is not a UTC time such as 2026-12-16T14:05:00Z");
    }
    return seconds;
}

namespace {

// flux_day, flux_station, flux_age_h: empty where not known.
void AppendFluxSource(std::string& line, const Evaluation& e) {
    const std::optional<FluxSource>& source = e.input.fluxSource;
    if (source && source->dayNumber) {
        line += DayText(*source->dayNumber);
    }
    line += ',';
    if (source) {
        line += words::kStations[static_cast<std::size_t>(source->station)];
    }
    line += ',';
    if (e.fluxAgeHours) {
        AppendFixed(line, *e.fluxAgeHours, 1);
    }
}

// The same three as JSON, and the whole "flux_source" object of gt --json.
void AddFluxSource(nlohmann::ordered_json& out, const Evaluation* e) {
    const bool fromFile = e && e->input.fluxSource;
    out["flux_day"] =
        fromFile && e->input.fluxSource->dayNumber ? DayText(*e->input.fluxSource->dayNumber) : "";
    out["flux_station"] =
        fromFile ? words::kStations[static_cast<std::size_t>(e->input.fluxSource->station)] : "";
    out["flux_age_h"] = e && e->fluxAgeHours ? DoubleJson(*e->fluxAgeHours) : nullptr;
    if (fromFile) {
        out["flux_source"] = JsonOf([&](JsonSink& j) { WriteFluxSource(j, *e); });
    }
}

} // namespace

// The order and number of fields must match kCsvHeader, or kCsvHeaderWithFlux when fluxColumns is
// set. A change to one needs the same change to the other and to the comma runs for failed rows.
void AppendCsvLine(std::string& line, const BatchRow& row) {
    // Room for the 20 digits of the largest 64-bit number; to_chars writes no closing NUL, so the
    // returned end sets the length.
    char number[24];
    line.append(number, std::to_chars(number, number + sizeof number, row.number).ptr);
    line += ',';
    AppendCsvField(line, row.id);
    line += ',';
    const Evaluation* e = row.evaluation ? &row.evaluation->evaluation : nullptr;
    AppendCsvField(line, e ? SourceOption(e->input.setup.m_source) : row.source);
    line += ',';
    if (e) {
        // The same value twice: nine significant digits bring back the identical 32-bit float, six
        // are for reading.
        AppendGeneral(line, e->gt, 9);
        line += ',';
        AppendGeneral(line, e->gt, 6);
        line += ',';
        AppendGeneral(line, e->result.beamFactor, 9);
        line += ',';
        // Other sources leave this field empty, so that a number here always belongs to a solar
        // row.
        if (e->input.setup.m_source == kSourceSolar) {
            line.append(number, std::to_chars(number, number + sizeof number, e->fluxInterval).ptr);
        }
        line += ',';
        AppendWarnings(line, e->judged.warnings);
        line += ',';
        if (const auto& published = e->judged.published) {
            AppendGeneral(line, published->gt, 6);
            line += ',';
            AppendFixed(line, published->differenceDb, 2); // printf's "%.2f"
        } else {
            // Stands for the comma between the two published fields, both left empty.
            line += ',';
        }
        line += ',';
        AppendFixed(line, e->judged.budget.expandedDb, 2);
        if (row.fluxColumns) {
            line += ',';
            AppendFluxSource(line, *e);
        }
    } else {
        // Eight empty fields from gt to expanded_uncertainty_db need seven commas between them,
        // and the three flux columns make it ten. The commas before and after the run are written
        // by the shared lines.
        line += row.fluxColumns ? ",,,,,,,,,," : ",,,,,,,";
    }
    line += ',';
    AppendCsvField(line, row.error);
    line += '\n';
}

// Keys come out in the order they are set here. A failed row keeps the basic keys with null or
// empty values, but has no "atmosphere", "conformity", "sefd" or "sky".
std::string JsonLine(const BatchRow& row) {
    const Evaluation* e = row.evaluation ? &row.evaluation->evaluation : nullptr;
    nlohmann::ordered_json out;
    out["row"] = row.number;
    out["id"] = Utf8Text(row.id);
    out["source"] = e ? SourceOption(e->input.setup.m_source) : Utf8Text(row.source);
    out["gt"] = e ? FloatJson(e->gt) : nullptr;
    out["gt_display"] = e ? ShowDecimal(e->gt) : "";
    out["beam_factor"] = e ? FloatJson(e->result.beamFactor) : nullptr;
    // Both branches are spelled out as JSON because an integer and nullptr have no common type;
    // the default-constructed value is null.
    out["flux_interval"] = e && e->input.setup.m_source == kSourceSolar
                               ? nlohmann::ordered_json(e->fluxInterval)
                               : nlohmann::ordered_json();
    if (e) {
        out["atmosphere"] = JsonOf([&](JsonSink& j) { WriteGases(j, e->gases); });
        out["conformity"] = JsonOf([&](JsonSink& j) { WriteConformity(j, e->conformity); });
        out["sefd"] = JsonOf([&](JsonSink& j) { WriteSefd(j, e->sefd); });
        if (e->input.setup.m_source == kSourceSolar) {
            out["flux_pair_rule"] =
                kFluxPairRuleNames[static_cast<std::size_t>(e->input.fluxPairRule)];
            out["flux_bracketing"] =
                JsonOf([&](JsonSink& j) { WriteFluxBracketing(j, e->fluxBracketing); });
        }
        AddJudgement(out, e->judged);
    } else {
        out["warnings"] = nlohmann::ordered_json::array();
    }
    if (row.fluxColumns) {
        AddFluxSource(out, e);
    }
    if (e && e->input.sky) {
        out["sky"] = JsonOf([&](JsonSink& j) { WriteSky(j, *e->input.sky, e->moonDayDiameterGt); });
    }
    out["error"] = Utf8Text(row.error);
    out["steps"] = e ? JsonOf([&](JsonSink& j) { WriteSteps(j, e->result); })
                     : nlohmann::ordered_json::object();
    // JsonText and not the library's dump, which would write the values made by FloatJson as byte
    // arrays.
    return JsonText(out) + '\n';
}

} // namespace qlr::cli
