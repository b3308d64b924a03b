/*
 * Picks the six flux values of a test out of a NOAA file's text or parsed radio data. ChooseFlux
 * recognises the product: current indices are read directly, radio data goes through
 * ChooseRadioFlux. That function and ChooseRadioDayValues gather candidate days, let Nearest pick
 * one column of one day by time and a qualifying test, and have Chosen turn the pick into a
 * FluxChoice. Failures come back as a FluxChoice with error set, so callers must check error
 * before using the values.
 */
#include "flux_choice.h"

#include "flux_file.h"
#include "flux_product.h"
#include "gt/conversions.h"
#include "gt/flux_interval.h"

#include <algorithm>
#include <cstdlib>

namespace qlr {
namespace {

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

const RadioDay* FindDay(const RadioData& data, std::int64_t dayNumber) {
    for (const RadioDay& day : data.days) {
        if (day.dayNumber == dayNumber) {
            return &day;
        }
    }
    return nullptr;
}

} // namespace

// A negative value marks a gap and becomes the no-data entry; 0 is kept as a value and shown as
// "0". column must be a valid index into the day's values.
std::array<FluxEntry, kFluxCount> RadioEntries(const RadioData&, const RadioDay& day, int column) {
    std::array<FluxEntry, kFluxCount> entries;
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        const std::int32_t v = day.values[static_cast<std::size_t>(column)][i];
        entries[i] = v >= 0 ? FluxEntry{std::to_string(v), v, true} : FluxEntry{kNoData, 0, false};
    }
    return entries;
}

namespace {

// Each observatory's local noon in UTC, as NOAA's columns time it.
constexpr std::array<std::int32_t, kStationCount> kLocalNoonUtcMinutes = {5 * 60, 12 * 60, 17 * 60,
                                                                          20 * 60, 23 * 60};

std::array<std::int32_t, kFluxCount> Values(const RadioDay& day, int column) {
    return day.values[static_cast<std::size_t>(column)];
}

// One column of one day. day points into the caller's RadioData, so an Observation must not
// outlive it.
struct Observation {
    const RadioDay* day = nullptr;
    int column = -1;
    std::int64_t distance = 0; // seconds from the time sought
    std::int32_t station = -1;
    std::int64_t observedUtc = 0;

    // Nearer first; ties in the order of the stations, then the earlier.
    bool Before(const Observation& other) const {
        // For a test at 13:00, observations at 12:00 and 14:00 are both 3600 s away: the lower
        // station number wins, and for the same station the 12:00 one.
        if (distance != other.distance) {
            return distance < other.distance;
        }
        if (station != other.station) {
            return station < other.station;
        }
        return observedUtc < other.observedUtc;
    }
};

// The observation nearest `utc` among the days given, of one station or any (kNearestStation),
// that `qualifies`.
template <class Qualifies>
std::optional<Observation> Nearest(const RadioData& data, const std::vector<const RadioDay*>& days,
                                   std::int32_t station, std::int64_t utc, Qualifies qualifies) {
    // Scans each column of each given day and keeps the best so far. Empty when days is empty or
    // nothing qualifies.
    std::optional<Observation> best;
    for (const RadioDay* day : days) {
        for (std::size_t c = 0; c < data.columns.size(); ++c) {
            const std::int32_t s = data.columns[c].station;
            // A negative station marks a column that belongs to no known observatory; it is
            // skipped even when any station will do.
            if (s < 0 || (station != kNearestStation && s != station) ||
                !qualifies(Values(*day, static_cast<int>(c)))) {
                continue;
            }
            Observation o;
            o.day = day;
            o.column = static_cast<int>(c);
            o.station = s;
            o.observedUtc = ObservedUtc(data, *day, o.column);
            o.distance = std::llabs(o.observedUtc - utc);
            if (!best || o.Before(*best)) {
                best = o;
            }
        }
    }
    return best;
}

// Which observations a choice may take.
auto HasPair(std::int32_t frequencyMHz) {
    // Captured by value, because the lambda is used after HasPair has returned.
    return [frequencyMHz](const std::array<std::int32_t, kFluxCount>& values) {
        return ObservedFluxPair(values, frequencyMHz).has_value();
    };
}

bool AnyObservation(const std::array<std::int32_t, kFluxCount>&) {
    return true;
}

// Lists frequencies with a value above 0 only, for the message that explains a missing pair; "no
// value" when there are none.
std::string ReportedFrequencies(const std::array<std::int32_t, kFluxCount>& values) {
    std::string list;
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        if (values[i] > 0) {
            list += (list.empty() ? "" : ", ") + std::to_string(kFluxFrequenciesMHz[i]);
        }
    }
    return list.empty() ? "no value" : list + " MHz";
}

// Copies what the choice needs out of data, so the result holds no pointer to the Observation or
// its day. The entries come from the chosen column, while each observatory's row is picked afresh
// below.
FluxChoice Chosen(const RadioData& data, const Observation& o, std::int64_t testTimeUtc,
                  std::int32_t frequencyMHz) {
    FluxChoice choice;
    choice.source.product = std::string(FluxProductName(FluxProduct::kSolarRadioData));
    choice.source.issued = data.issued;
    choice.source.issuedUtc = data.issuedUtc;
    choice.fluxFileTime = data.issued;
    choice.source.dayNumber = o.day->dayNumber;
    choice.source.station = o.station;
    choice.source.observedUtc = o.observedUtc;
    choice.entries = RadioEntries(data, *o.day, o.column);
    // Every observatory of that day once, by its observation nearest the test that gives
    // the frequency a pair, for the check that they agree.
    const std::vector<const RadioDay*> day = {o.day};
    for (std::int32_t s = 0; s < kStationCount; ++s) {
        std::optional<Observation> own = Nearest(data, day, s, testTimeUtc, HasPair(frequencyMHz));
        if (!own) {
            // Without a pair the observatory still gets a row, from its nearest observation of
            // that day; one without a column in the file gets none.
            own = Nearest(data, day, s, testTimeUtc, AnyObservation);
        }
        if (own) {
            choice.observatories.push_back({s, {}});
            const auto values = Values(*o.day, own->column);
            for (std::size_t i = 0; i < kFluxCount; ++i) {
                // Gaps are stored as 0 here, as this array has no flag for a missing value.
                choice.observatories.back().fluxSfu[i] = values[i] > 0 ? values[i] : 0;
            }
        }
    }
    return choice;
}

FluxChoice Refused(std::string why) {
    FluxChoice choice;
    choice.error = std::move(why);
    return choice;
}

// The day asked for, or why it cannot be had.
const RadioDay* DayOrWhy(const RadioData& data, std::int64_t wanted, std::string& why) {
    const RadioDay* day = FindDay(data, wanted);
    if (!day) {
        why = "no flux for " + DayText(wanted) + " in the file";
        if (!data.days.empty()) {
            why += " (it holds " + DayText(data.days.front().dayNumber) + " to " +
                   DayText(data.days.back().dayNumber) + ")";
        }
    }
    return day;
}

} // namespace

FluxChoice ChooseRadioFlux(const RadioData& data, std::optional<std::int64_t> dayNumber,
                           std::int32_t station, std::int64_t testTimeUtc,
                           std::int32_t frequencyMHz) {
    std::vector<const RadioDay*> days;
    std::string why;
    // With no day given, the nearest observation may lie on another date: for a test at 01:00 UTC,
    // 23:00 the evening before is two hours away, 05:00 the same day four.
    if (station == kNearestStation && !dayNumber) {
        for (const RadioDay& day : data.days) { // the evening before and the morning after too
            days.push_back(&day);
        }
    } else {
        // Rounds down to the UTC day also before 1970. Plain division truncates towards zero, so
        // -1 would land on day 0; (-1 - 86399) / 86400 gives day -1.
        const std::int64_t wanted =
            dayNumber.value_or((testTimeUtc >= 0 ? testTimeUtc : testTimeUtc - 86399) / 86400);
        const RadioDay* day = DayOrWhy(data, wanted, why);
        if (!day) {
            FluxChoice refused = Refused(why);
            // Lets the caller tell a file that lacks the day from one that has it but offers no
            // usable pair.
            refused.dayMissing = true;
            return refused;
        }
        days.push_back(day);
    }
    if (const std::optional<Observation> o =
            Nearest(data, days, station, testTimeUtc, HasPair(frequencyMHz))) {
        return Chosen(data, *o, testTimeUtc, frequencyMHz);
    }
    if (station == kNearestStation) {
        return Refused("no observation gives a pair of values around " +
                       std::to_string(frequencyMHz) + " MHz " +
                       (dayNumber ? "on " + DayText(*dayNumber) : std::string("in the file")));
    }
    // A second search without the pair condition, made only to word the refusal: it finds the
    // observation to quote. If even this is empty, the file has no column for the station.
    const std::optional<Observation> any =
        Nearest(data, days, station, testTimeUtc, AnyObservation);
    if (!any) {
        return Refused("the file has no column for " + std::string(StationName(station)));
    }
    return Refused(std::string(StationName(station)) + "'s observation at " +
                   UtcMinuteText(any->observedUtc) + " reported " +
                   ReportedFrequencies(Values(*any->day, any->column)) + ": no pair around " +
                   std::to_string(frequencyMHz) + " MHz");
}

// Uses the station's local noon in place of a test time. station must be a real observatory index,
// since it indexes the noon table directly; kNearestStation does not fit here.
FluxChoice ChooseRadioDayValues(const RadioData& data, std::int64_t dayNumber,
                                std::int32_t station) {
    std::string why;
    const RadioDay* day = DayOrWhy(data, dayNumber, why);
    if (!day) {
        return Refused(why);
    }
    // For the fourth station, whose noon is 20:00 UTC, day 1 gives 86400 + 1200 * 60 = 158400.
    const std::int64_t noon =
        dayNumber * 86400 + kLocalNoonUtcMinutes[static_cast<std::size_t>(station)] * 60;
    const auto anyValue = [](const std::array<std::int32_t, kFluxCount>& values) {
        return std::any_of(values.begin(), values.end(), [](std::int32_t v) { return v >= 0; });
    };
    // An observation at noon with nothing but gaps is passed over for a later or earlier one that
    // has a value; 0 counts as one.
    std::optional<Observation> o = Nearest(data, {day}, station, noon, anyValue);
    if (!o) {
        // If the station reported nothing that day, its nearest column is taken anyway, so the
        // result shows six no-data entries instead of an error.
        o = Nearest(data, {day}, station, noon, AnyObservation);
    }
    if (!o) {
        return Refused("the file has no column for " + std::string(StationName(station)));
    }
    // No test frequency exists here, so the first one in the table decides which observations
    // Chosen prefers for the observatories' rows.
    return Chosen(data, *o, noon, kFluxFrequenciesMHz.front());
}

FluxChoice ChooseFlux(std::string_view text, std::optional<std::int64_t> dayNumber,
                      std::int32_t station, std::int64_t testTimeUtc, std::int32_t frequencyMHz) {
    switch (RecognizeFluxProduct(text)) {
    case FluxProduct::kCurrentIndices: {
        FluxChoice choice;
        // Day and nearest are refused before parsing, so that a request this product cannot meet
        // is not silently ignored. The test time and frequency play no part in this branch.
        if (dayNumber) {
            choice.error = "a current-indices file holds one day only: choose no day";
            return choice;
        }
        if (station == kNearestStation) {
            choice.error = "nearest needs a solar radio data file";
            return choice;
        }
        const FluxReading reading = ParseFluxFile(text, station);
        choice.entries = reading.entries;
        // The report gets the stamp as it stands in the file; only the copy in source.issued is
        // trimmed.
        choice.fluxFileTime = reading.timeStamp;
        choice.source.product = std::string(FluxProductName(FluxProduct::kCurrentIndices));
        choice.source.issued = Trimmed(reading.timeStamp);
        choice.source.issuedUtc = NoaaIssueTime(reading.timeStamp);
        choice.source.station = station;
        return choice;
    }
    case FluxProduct::kSolarRadioData: {
        // parse owns the days that the search points into, and it lives until ChooseRadioFlux has
        // returned its copies.
        RadioParse parse = ParseRadioData(text);
        if (!parse.data) {
            FluxChoice choice;
            choice.error = "not a readable solar radio data file: " + parse.error;
            return choice;
        }
        return ChooseRadioFlux(*parse.data, dayNumber, station, testTimeUtc, frequencyMHz);
    }
    case FluxProduct::kUnknown:
        break;
    }
    // Reached only for text that was recognised as neither product.
    FluxChoice choice;
    choice.error = msg::kNotAFluxFile;
    return choice;
}

} // namespace qlr
