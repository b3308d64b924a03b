// The solar radio data reader and the choice of a day's flux on any bytes: never a read
// outside the text, what it returns holds together, and written back it reads the same.

#include "flux/flux_choice.h"
#include "flux/radio_data.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Aborting makes the fuzzer stop and keep the input that broke the property. Unlike assert, the
// check stays in builds with NDEBUG.
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qlr::RadioParse parse = qlr::ParseRadioData(text);
    // The two sides differ only when exactly one of data and error is present, so both together
    // fail as well as neither.
    Require(parse.data.has_value() != !parse.error.empty(), "either data or a reason");
    if (!parse.data) {
        return 0;
    }
    const qlr::RadioData& radio = *parse.data;
    Require(!radio.columns.empty(), "a file that reads has columns");
    // The second parse must succeed and match in size before the loop below may index its days by
    // the first parse's positions.
    const qlr::RadioParse again = qlr::ParseRadioData(qlr::RadioDataText(radio));
    Require(again.data && again.data->columns.size() == radio.columns.size() &&
                again.data->days.size() == radio.days.size(),
            "written back, it reads again");
    for (std::size_t d = 0; d < radio.days.size(); ++d) {
        Require(again.data->days[d].dayNumber == radio.days[d].dayNumber &&
                    again.data->days[d].values == radio.days[d].values,
                "written back, every value reads the same");
    }
    for (std::size_t d = 0; d < radio.days.size(); ++d) {
        const qlr::RadioDay& day = radio.days[d];
        Require(day.values.size() == radio.columns.size(), "a value list per column");
        // The strict comparison rejects a repeated day as well as one out of order; the first day
        // has none before it.
        Require(d == 0 || radio.days[d - 1].dayNumber < day.dayNumber, "days ascend, once each");
        for (const auto& column : day.values) {
            for (const std::int32_t v : column) {
                Require(v >= -1, "a value is a flux or no data");
            }
        }
        // Starts at kNearestStation so that the choice without a named station is tried along with
        // each numbered one.
        for (std::int32_t station = qlr::kNearestStation; station < qlr::kStationCount; ++station) {
            const qlr::FluxChoice choice =
                qlr::ChooseRadioFlux(radio, day.dayNumber, station, day.dayNumber * 86400, 2250);
            // A refusal with a reason is a valid answer; the checks below hold only for a choice
            // that was made.
            if (!choice.error.empty()) {
                continue;
            }
            Require(choice.source.dayNumber == day.dayNumber, "the day asked for");
            Require(station == qlr::kNearestStation || choice.source.station == station,
                    "the station asked for");
            // The day number times 86400 is the second its day starts: for day 2 the time must lie
            // from 172800 to 259199. A missing time fails before it is dereferenced.
            Require(choice.source.observedUtc &&
                        *choice.source.observedUtc - day.dayNumber * 86400 >= 0 &&
                        *choice.source.observedUtc - day.dayNumber * 86400 < 86400,
                    "observed on its day");
        }
    }
    return 0;
}
