/*
 * Parses one record line into a RecordedTest and walks a record file in step with a report's
 * entries. ReadRecordedTest copies the members through typed readers that fall back to defaults,
 * after HandEdit has looked for signs of an edit. RecordAlongReport reads the file twice: the
 * constructor's pass notes where the indices start again, then For reads forward, keeping at most
 * one parsed line in pending_ between calls. For never goes back, so entries must be asked for in
 * rising order.
 */
#include "recorded_test.h"

#include "report/report_record.h"
#include "system/system.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qlr::record {
namespace {

using Json = nlohmann::json;

// A line longer than this is not one the program wrote: passed over, in flat memory.
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// A missing member, a null or another type gives the fallback. On a value that is no object find
// returns end(), so the null that Member returns can be passed in as well.
double Number(const Json& object, const char* key, double otherwise = 0) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : otherwise;
}

std::string Text(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

// The reference points into the object or to one static null, so a lookup inside a missing member
// yields null again instead of throwing. It must not outlive the object.
const Json& Member(const Json& object, const char* key) {
    static const Json none;
    const auto found = object.find(key);
    return found != object.end() ? *found : none;
}

// An item that is no number becomes 0 instead of being dropped, so the others keep their places:
// [3, "x", 5] gives 3, 0, 5. Anything but an array gives an empty list.
std::vector<double> Numbers(const Json& array) {
    std::vector<double> out;
    if (array.is_array()) {
        for (const Json& item : array) {
            out.push_back(item.is_number() ? item.get<double>() : 0.0);
        }
    }
    return out;
}

void ReadInputs(const Json& in, RecordedTest& t) {
    t.antenna = Text(in, "antenna");
    t.sizeM = Number(in, "size_m");
    t.bfPrime = Number(in, "bf_prime");
    t.bfCass = Number(in, "bf_cass");
    t.transmitter = Text(in, "transmitter");
    t.elevationDeg = static_cast<int>(Number(in, "elevation_deg"));
    t.noiseDeltaDb = Number(in, "noise_delta_db");
    t.readingsDb = Numbers(Member(in, "readings_db"));
    t.source = Text(in, "source");
    t.moonFraction = Number(in, "moon_fraction");
    t.year = static_cast<int>(Number(in, "year"));
    t.measuredReadingsDb = Numbers(Member(in, "measured_readings_db"));
    const std::vector<double> sfu = Numbers(Member(in, "flux_sfu"));
    for (std::size_t i = 0; i < sfu.size() && i < t.fluxSfu.size(); ++i) {
        t.fluxSfu[i] = static_cast<int>(sfu[i]);
    }
}

void ReadUncertainty(const Json& u, RecordedTest& t) {
    t.readingGts = Numbers(Member(u, "readings"));
    t.typeADb = Number(u, "type_a_db");
    t.sourceFluxPercent = Number(u, "source_flux_percent");
    t.typeBDb = Number(u, "type_b_db");
    if (const Json& terms = Member(u, "terms"); terms.is_array()) {
        for (const Json& term : terms) {
            if (term.is_object()) {
                t.terms.push_back(
                    {Text(term, "name"), Text(term, "description"), Number(term, "u_db")});
            }
        }
    }
    t.combinedDb = Number(u, "combined_db");
    // Records before nu_eff was written hold k = 2 alone: infinite freedom.
    if (const Json& nu = Member(u, "nu_eff"); nu.is_number()) {
        t.nuEff = nu.get<double>();
    }
    t.k = Number(u, "k", 2.0);
    t.expandedDb = Number(u, "expanded_db");
}

// What a hand edit left that the writer never writes: a member of another type, or an
// expanded uncertainty that is not k times the combined one; empty when none.
std::string HandEdit(const Json& o) {
    enum class Kind { kObject, kArray, kNumber, kString };
    struct Expected {
        const char* key;
        Kind kind;
        bool nullable;
    };
    static constexpr Expected kMembers[] = {
        {"utc", Kind::kString, false},         {"test_utc", Kind::kString, true},
        {"site", Kind::kObject, true},         {"instrument", Kind::kString, true},
        {"inputs", Kind::kObject, false},      {"gt", Kind::kNumber, false},
        {"published", Kind::kObject, true},    {"warnings", Kind::kArray, false},
        {"uncertainty", Kind::kObject, false}, {"flux_source", Kind::kObject, true},
        {"sky", Kind::kObject, true},          {"atmosphere", Kind::kObject, true},
        {"conformity", Kind::kObject, true},   {"cycles", Kind::kArray, true},
        {"test_id", Kind::kString, true},      {"ground_station", Kind::kString, true},
    };
    // Indexed by the value of Kind, so the words must keep the order of the enum.
    static constexpr const char* kKindWords[] = {"an object", "a list", "a number", "a text"};
    // The first misfit ends the search. Null passes only where the table allows it: a null "gt" is
    // reported, while a null "site" counts as absent.
    for (const Expected& m : kMembers) {
        const auto found = o.find(m.key);
        if (found == o.end() || (m.nullable && found->is_null())) {
            continue; // an older record may lack it
        }
        const bool fits = m.kind == Kind::kObject   ? found->is_object()
                          : m.kind == Kind::kArray  ? found->is_array()
                          : m.kind == Kind::kNumber ? found->is_number()
                                                    : found->is_string();
        if (!fits) {
            return std::string("\"") + m.key + "\" is not " +
                   kKindWords[static_cast<std::size_t>(m.kind)];
        }
    }
    const Json& u = Member(o, "uncertainty");
    for (const char* key : {"combined_db", "expanded_db", "k"}) {
        if (u.is_object() && u.contains(key) && !u[key].is_number()) {
            return std::string("\"uncertainty\".\"") + key + "\" is not a number";
        }
    }
    // Members that are present are known to be numbers by now, and a missing k counts as 2. The
    // tolerance is 1e-6 dB, growing in proportion above 1 dB: with combined 0.2 and k 2, an
    // expanded 0.4 passes and 0.5 is reported.
    if (u.is_object() && u.contains("expanded_db") && u.contains("combined_db")) {
        const double k = Number(u, "k", 2.0);
        const double combined = Number(u, "combined_db");
        const double expanded = Number(u, "expanded_db");
        // Written as k times the combined uncertainty, each the shortest text of its double.
        if (std::fabs(expanded - k * combined) > 1e-6 * std::max(1.0, std::fabs(expanded))) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "its expanded uncertainty %.4g dB is not k x u = %.4g x %.4g dB",
                          expanded, k, combined);
            return text;
        }
    }
    return {};
}

} // namespace

std::optional<RecordedTest> ReadRecordedTest(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // With exceptions turned off a torn line comes back as a discarded value, which the next check
    // turns into none. The entry must be an integer, or reading it below could throw.
    const Json o = Json::parse(line.begin(), line.end(), nullptr, false);
    if (o.is_discarded() || !o.is_object() || Text(o, "kind") != "test" ||
        !Member(o, "entry").is_number_integer()) {
        return std::nullopt;
    }
    RecordedTest t;
    // An edited line is still returned, with the reason kept here; members of a wrong type fall
    // back to their defaults.
    t.changedByHand = HandEdit(o);
    t.entry = o["entry"].get<int>();
    t.utc = Text(o, "utc");
    t.testUtc = Text(o, "test_utc");
    t.line.assign(line);
    if (const Json& site = Member(o, "site"); site.is_object()) {
        t.site = TestSite{Text(site, "name"), Number(site, "latitude_deg"),
                          Number(site, "longitude_deg"), Number(site, "height_m")};
    }
    t.instrument = Text(o, "instrument");
    t.testId = Text(o, "test_id");
    t.groundStation = Text(o, "ground_station");
    if (const Json& in = Member(o, "inputs"); in.is_object()) {
        ReadInputs(in, t);
    }
    if (const Json& u = Member(o, "uncertainty"); u.is_object()) {
        ReadUncertainty(u, t);
    }
    if (const Json& p = Member(o, "published"); p.is_object()) {
        t.publishedDifferenceDb = Number(p, "difference_db");
    }
    if (const Json& c = Member(o, "conformity"); c.is_object()) {
        t.conformity = RecordedTest::Decided{Text(c, "decision"), Number(c, "required_gt")};
    }
    if (const Json& w = Member(o, "warnings"); w.is_array()) {
        for (const Json& warning : w) {
            t.warnings.push_back(warning.is_string() ? warning.get<std::string>() : "");
        }
    }
    if (const Json& sefd = Member(o, "sefd"); sefd.is_object() && Member(sefd, "jy").is_number()) {
        t.sefdJy = sefd["jy"].get<double>();
    }
    t.fluxPairRule = Text(o, "flux_pair_rule");
    if (const Json& b = Member(o, "flux_bracketing"); b.is_object()) {
        const std::vector<double> pair = Numbers(Member(b, "pair_mhz"));
        if (pair.size() == 2) {
            t.fluxBracketing =
                RecordedTest::Bracketing{static_cast<int>(pair[0]), static_cast<int>(pair[1]),
                                         Number(b, "gt"), Number(b, "difference_db")};
        }
    }
    if (const Json& a = Member(o, "atmosphere"); a.is_object()) {
        // The values follow the order of Air's members. The empty braces hold the place of given,
        // which the loop below fills.
        RecordedTest::Air air{Number(a, "pressure_hpa"),     Number(a, "temperature_c"),
                              Number(a, "water_vapour_gm3"), {},
                              Number(a, "slant_db"),         Number(a, "gt"),
                              Number(a, "difference_db")};
        if (const Json& given = Member(a, "given"); given.is_array()) {
            for (const Json& name : given) {
                if (name.is_string()) {
                    air.given.push_back(name.get<std::string>());
                }
            }
        }
        t.air = air;
    }
    if (const Json& cycles = Member(o, "cycles"); cycles.is_array()) {
        for (const Json& c : cycles) {
            if (c.is_object()) {
                t.cycles.push_back({Number(c, "rise_db"), Number(c, "on_error_max_deg")});
            }
        }
    }
    if (const Json& f = Member(o, "flux_source"); f.is_object()) {
        t.fluxSource = RecordedTest::Flux{Text(f, "product"), Text(f, "issued"), Text(f, "station"),
                                          Text(f, "day"), Text(f, "observed_utc")};
    }
    return t;
}

namespace {

// A test line's index, read cheaply (as TestRecordLine writes it); -1 for another line.
int EntryOf(std::string_view line) {
    // Nothing is parsed as JSON: the line must begin with exactly these characters, and the first
    // match of kEntry gives the index. The comma that ends kTest may be the one kEntry starts
    // with, so {"kind":"test","entry":12, yields 12. Quotes inside a JSON text are escaped, so a
    // text cannot imitate kEntry.
    constexpr std::string_view kTest = "{\"kind\":\"test\",";
    constexpr std::string_view kEntry = ",\"entry\":";
    const std::size_t at = line.find(kEntry);
    if (line.substr(0, kTest.size()) != kTest || at == std::string_view::npos) {
        return -1;
    }
    int entry = -1;
    const char* const end = line.data() + line.size();
    return std::from_chars(line.data() + at + kEntry.size(), end, entry).ec == std::errc() ? entry
                                                                                           : -1;
}

} // namespace

RecordAlongReport::RecordAlongReport(const std::filesystem::path& report)
    : RecordAlongReport(system::OpenFile(RecordPathFor(report), "rb")) {}

RecordAlongReport::RecordAlongReport(std::FILE* record) : file_(record) {
    if (!file_) {
        return;
    }
    // A first pass finds where the indices start again: each line at or below an earlier
    // index, kept with the least index from there on.
    int highest = -1;
    while (NextLine()) {
        ++lineNumber_;
        const int entry = EntryOf(line_);
        if (entry < 0) {
            continue;
        }
        if (entry <= highest) {
            restarts_.push_back({lineNumber_ - 1, entry});
        }
        highest = std::max(highest, entry);
    }
    // Runs backwards so that each restart takes the least index of itself and those after it;
    // Replaced then needs to look at one restart only.
    for (std::size_t i = restarts_.size(); i-- > 1;) {
        restarts_[i - 1].least = std::min(restarts_[i - 1].least, restarts_[i].least);
    }
    std::rewind(file_);
    lineNumber_ = 0;
    firstPass_ = false;
}

RecordAlongReport::~RecordAlongReport() {
    if (file_) {
        std::fclose(file_);
    }
}

// Lines cut for their length are skipped in both passes without being numbered, so the line
// numbers in restarts_ hold for the second pass. A last line without a line feed still counts.
bool RecordAlongReport::NextLine() {
    while (true) {
        line_.clear();
        bool cut = false;
        int c = EOF;
        while ((c = std::getc(file_)) != EOF && c != '\n') {
            if (line_.size() == kMaxLineBytes) {
                cut = true; // the rest is read and dropped
                continue;
            }
            line_ += static_cast<char>(c);
        }
        if (cut) {
            tooLong_ += firstPass_ ? 1 : 0; // counted once, on the first pass
            continue;
        }
        return c != EOF || !line_.empty();
    }
}

bool RecordAlongReport::Replaced(int entry) {
    while (nextRestart_ < restarts_.size() && restarts_[nextRestart_].after < lineNumber_) {
        ++nextRestart_;
    }
    return nextRestart_ < restarts_.size() && restarts_[nextRestart_].least <= entry;
}

// Reads on from where the last call stopped until a line's index reaches the one wanted. A higher
// one stays in pending_: with index 7 pending, asking for 5 finds nothing, and asking for 7 later
// can still return it.
std::optional<RecordedTest> RecordAlongReport::For(int entryIndex, const std::string& utc) {
    miss_.clear();
    if (!file_) {
        return std::nullopt;
    }
    const auto missing = [&](std::string why) {
        // A torn line cannot tell its index, so an entry that finds no line after one is reported
        // as torn.
        miss_ = tornSince_ ? "its line in the record is torn" : std::move(why);
        tornSince_ = 0;
        return std::nullopt;
    };
    while (true) {
        if (!pending_) {
            if (!NextLine()) {
                return missing("no line in the record");
            }
            ++lineNumber_;
            pending_ = ReadRecordedTest(line_);
            if (!pending_) {
                // ReadRecordedTest also refuses valid JSON of another kind, which is no sign of a
                // torn line.
                if (!Json::accept(line_)) {
                    ++tornSince_;
                }
                continue;
            }
            if (Replaced(pending_->entry)) {
                pending_.reset(); // a line whose entry was never written
                continue;
            }
        }
        if (pending_->entry < entryIndex) { // an entry the report no longer reads
            pending_.reset();
            // Torn lines passed so far came before a lower index, so they say nothing about the
            // wanted entry.
            tornSince_ = 0;
            continue;
        }
        if (pending_->entry > entryIndex) { // this entry has no line
            return missing("no line in the record");
        }
        std::optional<RecordedTest> found;
        if (pending_->utc == utc) {
            // Moving from the optional leaves it engaged with a moved-from test, so the reset
            // below is needed here too.
            found = std::move(pending_);
            tornSince_ = 0;
        } else {
            miss_ = "the record's line " + std::to_string(entryIndex) + " is of another test (" +
                    pending_->utc + ")";
            tornSince_ = 0;
        }
        pending_.reset();
        return found;
    }
}

} // namespace qlr::record
