/*
 * Builds the one-line JSON records kept beside a report, and reads the entry number and report
 * size back out of one. A test's line is written key by key in a fixed order, with helpers for its
 * inputs and site, and missing optional values are written as null. The reading side searches the
 * text instead of parsing JSON, so it relies on that order: the kind comes first, and the size
 * directly follows the entry number.
 */
#include "report_record.h"

#include "evaluation_json.h"
#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"
#include "gt/words.h"
#include "json_sink.h"
#include "test_id.h"
#include "version.h"

#include <charconv>

namespace qlr {
namespace {

// An index outside the table, negative ones included, is written as null instead of reading past
// the array.
template <std::size_t N>
void Word(JsonSink& j, const std::array<const char*, N>& words, std::int32_t index) {
    if (index >= 0 && static_cast<std::size_t>(index) < N) {
        j.String(words[static_cast<std::size_t>(index)]);
    } else {
        j.Null();
    }
}

// No values give an empty array, not null.
void Floats(JsonSink& j, const std::vector<float>& values) {
    j.BeginArray();
    for (const float value : values) {
        j.Float(value);
    }
    j.End();
}

void WriteInputs(JsonSink& j, const Evaluation& e) {
    const TestSetup& s = e.input.setup;
    j.BeginObject();
    Word(j["source"], words::kSources, s.m_source);
    Word(j["antenna"], words::kAntennas, s.m_antennaType);
    j["antenna_id"].String(s.m_antennaId);
    j.Key("polarization");
    // The flag is asked first: an unset polarization would otherwise be recorded as "rhcp", the
    // word for false.
    if (s.m_polarizationSet) {
        j.String(s.m_polarization ? "lhcp" : "rhcp");
    } else {
        j.Null();
    }
    j.Key("transmitter");
    if (s.m_transmitterSet) {
        Word(j, words::kTransmitters, s.m_transmitter);
    } else {
        j.Null();
    }
    j["size_m"].Float(s.m_antennaSize);
    j["elevation_deg"].Int(s.m_elevation);
    j["frequency_mhz"].Int(s.m_frequency);
    j["noise_delta_db"].Float(s.m_noiseDelta);
    Floats(j["readings_db"], e.input.noiseDeltasDb);
    Floats(j["measured_readings_db"], e.input.uncertaintyDeltasDb);
    j["moon_fraction"].Float(s.m_moonFraction);
    j["bf_prime"].Float(s.m_beamFactorPrime);
    j["bf_cass"].Float(s.m_beamFactorCass);
    Word(j["station"], words::kStations, s.m_station);
    j.Key("flux_sfu");
    j.BeginArray();
    for (const std::int32_t sfu : e.input.fluxSfu) {
        j.Int(sfu);
    }
    j.End();
    WriteStrings(j["flux_text"],
                 std::vector<std::string>(s.m_fluxText.begin(), s.m_fluxText.end()));
    j["flux_file_time"].String(e.input.fluxFileTime);
    j["year"].Int(e.input.year);
    // Taken from the judged budget, not from the input like its neighbours.
    j["flux_uncertainty_percent"].Double(e.judged.budget.sourceFluxPercent);
    j.End();
}

// No site is null as a whole; a site without a name is still an object, with only its name null.
void WriteSite(JsonSink& j, const std::optional<TestSite>& site) {
    if (!site) {
        j.Null();
        return;
    }
    j.BeginObject();
    j.Key("name");
    if (site->name.empty()) {
        j.Null();
    } else {
        j.String(site->name);
    }
    j["latitude_deg"].Double(site->latitudeDeg);
    j["longitude_deg"].Double(site->longitudeDeg);
    j["height_m"].Double(site->heightM);
    j.End();
}

} // namespace

std::filesystem::path RecordPathFor(const std::filesystem::path& report) {
    std::filesystem::path record = report;
    // Added after the extension, not in place of it: "a.txt" gives "a.txt.jsonl", so "a.txt" and
    // "a.log" keep separate records.
    record += ".jsonl";
    return record;
}

// The caller supplies the entry's number and the report size; they are recorded as given. The
// times are in seconds.
std::string TestRecordLine(const Evaluation& e, const std::string& utc, int entryIndex,
                           std::int64_t reportSize, std::int64_t writtenUtc) {
    std::string line;
    line.reserve(2048);
    JsonTextSink j(line);
    j.BeginObject();
    // Must stay the first key, since RecordedPlaceOf knows a test's line by how it begins.
    j["kind"].String("test");
    j["utc"].String(utc);
    j.Key("test_utc");
    if (e.input.testTimeUtc) {
        j.String(UtcSecondText(*e.input.testTimeUtc));
    } else {
        j.Null();
    }
    j["written_utc"].String(UtcSecondText(writtenUtc));
    j["test_id"].String(NewTestId(writtenUtc * 1000));
    j.Key("ground_station");
    if (e.input.groundStation.empty()) {
        j.Null();
    } else {
        j.String(e.input.groundStation);
    }
    WriteSite(j["site"], e.input.site);
    j.Key("instrument");
    if (e.input.instrument.empty()) {
        j.Null();
    } else {
        j.String(e.input.instrument);
    }
    // This key and the next must stay adjacent, and no earlier key may be called "entry":
    // RecordedPlaceOf takes the first match and expects the size right behind the number.
    j["entry"].Int(entryIndex);
    j["report_size"].Int(reportSize);
    WriteInputs(j["inputs"], e);
    j["gt"].Float(e.gt);
    j["gt_display"].String(ShowDecimal(e.gt));
    // The figure is rounded from the displayed text read back, not from e.gt directly, as the two
    // can differ in the last place. A shown 7.5 becomes "7.5000"; e.gt itself serves only if the
    // text cannot be read.
    std::string asWritten; // as the entry's "%6.4f"
    AppendFixed(asWritten, static_cast<double>(ReadDecimal(ShowDecimal(e.gt)).value_or(e.gt)), 4,
                6);
    j["gt_as_written"].String(asWritten);
    j["low_elevation"].Bool(e.lowElevation);
    j.Key("published");
    if (e.judged.published) {
        WritePublished(j, *e.judged.published);
    } else {
        j.Null();
    }
    WriteStrings(j["warnings"], e.judged.warnings);
    WriteUncertainty(j["uncertainty"], e.judged.budget);
    j.Key("flux_source");
    // Both conditions are needed, so a flux source still present in the input of a Moon or Cass-A
    // test is not recorded.
    if (e.input.setup.m_source == kSourceSolar && e.input.fluxSource) {
        WriteFluxSource(j, e);
    } else {
        j.Null();
    }
    j.Key("sky");
    if (e.input.sky) {
        WriteSky(j, *e.input.sky, e.moonDayDiameterGt);
    } else {
        j.Null();
    }
    WriteGases(j["atmosphere"], e.gases);
    WriteConformity(j["conformity"], e.conformity);
    WriteSefd(j["sefd"], e.sefd);
    j.Key("flux_pair_rule");
    if (e.input.setup.m_source == kSourceSolar) {
        j.String(kFluxPairRuleNames[static_cast<std::size_t>(e.input.fluxPairRule)]);
    } else {
        j.Null();
    }
    WriteFluxBracketing(j["flux_bracketing"], e.fluxBracketing);
    j.Key("cycles");
    if (e.input.cycles.empty()) {
        j.Null();
    } else {
        WriteCycles(j, e.input.cycles);
    }
    j["version"].String(QLR_VERSION);
    j.End();
    // Ends the record, so that the next one appended starts on its own line.
    line += '\n';
    return line;
}

// Gives back a default place unless both numbers can be read. A line with
// ,"entry":3,"report_size":1200 yields entry 3 and size 1200.
RecordedPlace RecordedPlaceOf(std::string_view line) {
    // As TestRecordLine writes it. A quote inside a string is escaped, so ,"entry": is the
    // key wherever it stands; the size follows it directly.
    constexpr std::string_view kTest = "{\"kind\":\"test\",";
    constexpr std::string_view kEntry = ",\"entry\":";
    constexpr std::string_view kSize = ",\"report_size\":";
    RecordedPlace place;
    const std::size_t at = line.find(kEntry);
    if (line.substr(0, kTest.size()) != kTest || at == std::string_view::npos) {
        return place;
    }
    const char* const end = line.data() + line.size();
    int entry = 0;
    // Parsing stops at the first character that is no digit, which should be the comma before the
    // size key. On failure the pointer stays at the start of the number, so the rest is still a
    // valid view.
    const auto [afterEntry, entryError] =
        std::from_chars(line.data() + at + kEntry.size(), end, entry);
    const std::string_view rest(afterEntry, static_cast<std::size_t>(end - afterEntry));
    std::int64_t size = 0;
    // The order of the tests matters: the size is parsed only once its key is known to be there,
    // so the pointer never passes the end of the line.
    if (entryError != std::errc() || rest.substr(0, kSize.size()) != kSize ||
        std::from_chars(rest.data() + kSize.size(), end, size).ec != std::errc()) {
        return place;
    }
    // Set only after both numbers were read, so a place is never half filled.
    place.entry = entry;
    place.reportSize = size;
    return place;
}

// Its kind differs from a test's, so RecordedPlaceOf returns a default place for this line.
std::string CloseOutRecordLine(const std::string& utc) {
    std::string line;
    JsonTextSink j(line);
    j.BeginObject();
    j["kind"].String("close-out");
    j["utc"].String(utc);
    j["version"].String(QLR_VERSION);
    j.End();
    line += '\n';
    return line;
}

} // namespace qlr
