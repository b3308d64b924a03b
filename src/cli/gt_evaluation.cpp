#include "gt_evaluation.h"

#include "cli_support.h"
#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"
#include "gt/messages.h"
#include "gt/words.h"
#include "gt_command.h"
#include "sky_input.h"
#include "system/system.h"

#include <cmath>

namespace qlr::cli {
namespace {

std::int32_t SourceFromOption(const std::string& name) {
    return Choice("--source", name, words::kSources);
}

std::int32_t AntennaFromOption(const std::string& name) {
    return Choice("--antenna", name, words::kAntennas);
}

// The form's message on one line, for a terminal.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A numeric option's value, read again only when its text changed since the last time.
template <typename Value>
Value ReadOnce(ReadOptionTexts* texts, ReadOptionTexts::Option which, std::string_view option,
               const std::string& text, Value (*read)(std::string_view, const std::string&)) {
    if (!texts) {
        return read(option, text);
    }
    ReadOptionTexts::Entry& entry = texts->entries[which];
    if (entry.valid && (entry.fixed || entry.text == text)) {
        return static_cast<Value>(entry.value);
    }
    entry.valid = false;
    const Value value = read(option, text); // throws for a wrong text, which stays unremembered
    entry.text = text;
    entry.value = static_cast<double>(value);
    entry.valid = true;
    return value;
}

// "A,B,C,D,E,F": an empty item or "no data" is a missing value (0). The texts are kept
// for the report.
std::array<std::int32_t, kFluxCount> FluxFromList(const std::string& list,
                                                  std::array<std::string, kFluxCount>& texts) {
    std::array<std::int32_t, kFluxCount> values{};
    std::size_t count = 0;
    std::size_t start = 0;
    const std::string_view all = list;
    while (true) {
        const std::size_t comma = all.find(',', start);
        const std::string_view item = Trimmed(all.substr(start, comma - start));
        if (count == kFluxCount) {
            throw UsageError("--flux: '" + list + "' has more than six values");
        }
        if (!item.empty() && item != kNoData) {
            values[count] = ParseIntegerOption("--flux", std::string(item));
        }
        texts[count] = item;
        ++count;
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (count != kFluxCount) {
        throw UsageError("--flux: '" + list + "' has " + std::to_string(count) +
                         " values, six are needed");
    }
    return values;
}

void RequirePositive(const char* option, const std::string& text, double value, const char* what) {
    if (!(value > 0)) {
        throw UsageError(std::string(option) + ": '" + Excerpt(text) +
                         "': the G/T is not defined for " + what);
    }
}

// The day (since 1970) of a UTC moment, moments before 1970 on the right day.
std::int64_t DayOf(std::int64_t utcSeconds) {
    return utcSeconds >= 0 ? utcSeconds / 86400 : -((-utcSeconds + 86399) / 86400);
}

// Years the Cass-A decline is computed for; outside them the year is a typing error.
constexpr std::int32_t kMinYear = 1900;
constexpr std::int32_t kMaxYear = 9999;

} // namespace

const char* SourceOption(std::int32_t source) {
    return words::kSources[static_cast<std::size_t>(source)];
}
const char* SourceLabel(std::int32_t source) {
    return words::kSourceLabels[static_cast<std::size_t>(source)];
}

namespace {

// The readings of --delta into readings; false with gt's words in error when one is no
// number.
bool ReadReadings(const char* option, const std::string& text, std::vector<float>& readings,
                  std::string& error) {
    readings.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = std::string_view(text).substr(start, comma - start);
        std::size_t used = 0;
        const auto value = ReadDecimal(item, &used);
        if (!value || Trimmed(item.substr(used)) != "" || !std::isfinite(*value) ||
            !DecimalText(item)) {
            error = std::string(option) + ": '" + Excerpt(text) + "' is not a number";
            if (comma != std::string::npos || start != 0) {
                error += " or a list of numbers separated by commas";
            }
            return false;
        }
        if (*value > msg::kMaxRiseDb) {
            error = std::string(option) + ": '" + Excerpt(text) + "': a rise of " +
                    std::string(Trimmed(item)) + " dB is above " + FormatC("%g", msg::kMaxRiseDb) +
                    " dB, not a noise rise";
            return false;
        }
        readings.push_back(*value);
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

} // namespace

std::vector<float> ParseReadings(const std::string& text) {
    std::vector<float> readings;
    std::string error;
    if (!ReadReadings("--delta", text, readings, error)) {
        throw UsageError(error);
    }
    return readings;
}

namespace {

// The options as the core's input, written into input (built where the evaluation holds
// it); throws UsageError or FileError. False when the readings are no numbers and the
// context asked for that error in words rather than thrown.
bool ReadInput(const GtOptions& o, const EvaluationContext& context, bool& fluxFromFile,
               EvaluationInput& input) {
    TestSetup& setup = input.setup;
    const std::int32_t source = SourceFromOption(o.source);
    setup.m_source = source;
    ReadOptionTexts* const texts = context.readTexts;
    using Read = ReadOptionTexts;
    setup.m_antennaType = ReadOnce<std::int32_t>(
        texts, Read::kAntenna, "--antenna", o.antenna,
        [](std::string_view, const std::string& text) { return AntennaFromOption(text); });
    std::vector<float>& readings = input.noiseDeltasDb;
    if (context.wrongReadings) {
        if (!ReadReadings("--delta", o.delta, readings, *context.wrongReadings)) {
            return false;
        }
    } else {
        readings = ParseReadings(o.delta);
    }
    setup.m_noiseDelta = readings.front();
    input.uncertaintyDeltasDb.clear();
    if (!o.deltaReadings.empty()) {
        if (readings.size() > 1) {
            throw UsageError("--delta-readings: goes with one --delta (the rise the readings "
                             "give), not with several");
        }
        std::string error;
        if (!ReadReadings("--delta-readings", o.deltaReadings, input.uncertaintyDeltasDb, error)) {
            throw UsageError(error);
        }
        // The readings must be the rise's own: their mean in linear power is the --delta.
        double linear = 0;
        for (const float reading : input.uncertaintyDeltasDb) {
            linear += std::pow(10.0, reading / 10.0);
        }
        const double mean =
            10 * std::log10(linear / static_cast<double>(input.uncertaintyDeltasDb.size()));
        if (std::fabs(mean - readings.front()) > msg::kReadingsAgreeDb) {
            throw UsageError("--delta-readings: the readings' mean rise is " +
                             ShowDecimal(static_cast<float>(mean)) + " dB, not the --delta of " +
                             ShowDecimal(readings.front()) + " dB");
        }
    }
    setup.m_antennaSize = ReadOnce(texts, Read::kSize, "--size", o.size, &ParseDecimalOption);
    setup.m_elevation =
        ReadOnce(texts, Read::kElevation, "--elevation", o.elevation, &ParseIntegerOption);
    setup.m_frequency =
        ReadOnce(texts, Read::kFrequency, "--frequency", o.frequency, &ParseIntegerOption);
    setup.m_moonFraction = ReadOnce(texts, Read::kMoonFraction, "--moon-fraction", o.moonFraction,
                                    &ParseDecimalOption);
    setup.m_beamFactorPrime =
        ReadOnce(texts, Read::kBfPrime, "--bf-prime", o.bfPrime, &ParseDecimalOption);
    setup.m_beamFactorCass =
        ReadOnce(texts, Read::kBfCass, "--bf-cass", o.bfCass, &ParseDecimalOption);
    const std::int32_t station = ReadOnce<std::int32_t>(
        texts, Read::kStation, "--station", o.station,
        [](std::string_view, const std::string& text) { return StationOrNearest(text); });
    const std::optional<std::int64_t> fluxDay = FluxDayOption(o.fluxDay);
    // "nearest" is settled by the flux file; until then the form's default stands.
    setup.m_station = station == kNearestStation ? kStationLearmonth : station;
    // Cas A's decline to the test's own year (its --time, a batch row's time), not the
    // clock's: a test of 2020 evaluated today is a test of 2020.
    const std::int32_t year =
        !o.year.empty() ? ReadOnce(texts, Read::kYear, "--year", o.year, &ParseIntegerOption)
        : context.testTimeUtc
            ? static_cast<std::int32_t>(CivilFromDays(DayOf(*context.testTimeUtc)).year)
            : UtcNow().Year();
    if (year < kMinYear || year > kMaxYear) {
        throw UsageError("--year: '" + o.year + "' is not a year from " + std::to_string(kMinYear) +
                         " to " + std::to_string(kMaxYear));
    }
    if (!o.report.empty()) {
        RequireOneLine("--report", o.report); // line 3 of a new report names the file
        ReadReportOptions(o, setup);
    }
    RequireOneLine("--ground-station", o.groundStation);
    input.groundStation = std::string(Trimmed(o.groundStation));

    std::optional<SkyFigures> sky;
    if (!o.site.empty()) {
        const SiteOption site = ParseSite("--site", o.site);
        input.site = TestSite{"", site.latitudeDeg, site.longitudeDeg, site.heightM};
        sky = SkyOfTest(site, context.testTimeUtc.value_or(UtcNowSeconds()), source);
        // Before the elevation is rounded to the form's whole degrees.
        if (BelowHorizon(*sky)) {
            throw UsageError("--site: " + BelowHorizonMessage(sky->elevationDeg));
        }
        if (!o.elevationGiven) {
            setup.m_elevation = static_cast<std::int32_t>(std::lround(sky->elevationDeg));
            sky->computed.push_back("elevation");
        }
        if (source == kSourceMoon && !o.moonFractionGiven) {
            setup.m_moonFraction = static_cast<float>(sky->moonFraction);
            sky->computed.push_back("moon_fraction");
        }
    }
    // The form warns before it checks the flux; what has no G/T at all is refused first.
    if (setup.m_elevation <= msg::kLowElevationDeg && context.onLowElevation &&
        Undefined(setup, readings) == EvaluationError::kNone) {
        context.onLowElevation();
    }

    // The air the gases are judged in: each within what the ground sees.
    const auto air = [](const char* option, const std::string& text,
                        const AirRange& range) -> std::optional<double> {
        if (text.empty()) {
            return std::nullopt;
        }
        const double value = ParseDecimalOption(option, text);
        if (!range.Holds(value)) {
            throw UsageError(std::string(option) + ": '" + Excerpt(text) + "' is not from " +
                             FormatC("%g to %g %s", range.low, range.high, range.unit));
        }
        return value;
    };
    input.air.pressureHpa = air("--pressure-hpa", o.pressureHpa, kPressureRange);
    input.air.temperatureC = air("--temperature-c", o.temperatureC, kTemperatureRange);
    input.air.waterVapourGm3 = air("--water-vapour-gm3", o.waterVapourGm3, kWaterVapourRange);
    if (const auto wet = SaturationProblem(input.air)) {
        throw UsageError("--water-vapour-gm3: '" + Excerpt(o.waterVapourGm3) + "' is " + *wet);
    }
    input.fluxPairRule =
        o.fluxPair.empty()
            ? FluxPairRule::kTable
            : static_cast<FluxPairRule>(Choice("--flux-pair", o.fluxPair, kFluxPairRuleNames));
    input.requiredGt.reset();
    if (!o.requiredGt.empty()) {
        input.requiredGt = ParseDecimalOption("--required-gt", o.requiredGt);
    }
    input.year = year;
    input.sourceFluxPercent = context.fluxUncertaintyPercent;
    input.testTimeUtc = context.testTimeUtc;
    input.sky = std::move(sky);
    if (source == kSourceSolar) {
        if (o.flux.empty() && (!o.fluxFile.empty() || context.sharedFluxFile)) {
            std::optional<FluxInput> own;
            if (!o.fluxFile.empty()) {
                own = ReadFluxInput(o.fluxFile);
            }
            const FluxInput& file = own ? *own : *context.sharedFluxFile;
            const FluxChoice choice =
                ChooseFluxFrom(file, fluxDay, station, input.testTimeUtc.value_or(UtcNowSeconds()),
                               setup.m_frequency);
            for (std::size_t i = 0; i < kFluxCount; ++i) {
                setup.m_fluxText[i] = choice.entries[i].text;
                input.fluxSfu[i] = choice.entries[i].value;
            }
            setup.m_station = choice.source.station;
            input.fluxFileTime = choice.fluxFileTime;
            input.fluxSource = choice.source;
            input.observatories = choice.observatories;
            fluxFromFile = true;
        } else if (!o.flux.empty()) {
            if (texts && texts->fluxValid && texts->fluxList == o.flux) {
                input.fluxSfu = texts->fluxValues;
                setup.m_fluxText = texts->fluxTexts;
            } else {
                input.fluxSfu = FluxFromList(o.flux, setup.m_fluxText);
                if (texts) {
                    texts->fluxList = o.flux;
                    texts->fluxValues = input.fluxSfu;
                    texts->fluxTexts = setup.m_fluxText;
                    texts->fluxValid = true;
                }
            }
        }
        if (!fluxFromFile && (station == kNearestStation || fluxDay)) {
            throw UsageError(std::string(fluxDay ? "--flux-day" : "--station nearest") +
                             " needs a flux file (--flux-file)");
        }
    }

    return true;
}

// What the core could not compute, in gt's words.
void RequireComputed(const GtOptions& o, const GtEvaluation& result) {
    const bool fluxFromFile = result.fluxFromFile;
    const Evaluation& e = result.evaluation;
    switch (e.error) {
    case EvaluationError::kNone:
        break;
    case EvaluationError::kNoiseDeltaNotPositive:
        RequirePositive("--delta", o.delta, 0.0,
                        e.input.noiseDeltasDb.size() > 1
                            ? "readings whose mean rise (in linear power) is 0 dB or less"
                            : "a noise delta of 0 dB or less");
        break;
    case EvaluationError::kFrequencyNotPositive:
        RequirePositive("--frequency", o.frequency, 0.0, "a frequency of 0 MHz or less");
        break;
    case EvaluationError::kSizeNotPositive:
        RequirePositive("--size", o.size, 0.0, "an antenna size of 0 m or less");
        break;
    case EvaluationError::kElevationNotPositive:
        RequirePositive("--elevation", o.elevation, 0.0, "an elevation of 0 degrees or less");
        break;
    case EvaluationError::kMoonFractionOutside:
        throw UsageError("--moon-fraction: '" + o.moonFraction +
                         "': the G/T is not defined for a Moon fraction outside 0 to 1");
    case EvaluationError::kMissingFlux:
        throw UsageError(std::string(fluxFromFile ? "--flux-file" : "--flux") + ": no value at " +
                         std::to_string(e.missingFluxMHz) + " MHz: " + OneLine(msg::kEnterFlux));
    case EvaluationError::kBelowHorizon:
        throw UsageError("--site: " + BelowHorizonMessage(e.input.sky->elevationDeg));
    case EvaluationError::kNotFinite:
        throw UsageError(std::string("the G/T is not a finite number (") +
                         (std::isnan(e.gt) ? "nan"
                          : e.gt > 0       ? "inf"
                                           : "-inf") +
                         ") for these inputs: check --delta, --size, --frequency and the flux "
                         "values");
    }
}

} // namespace

bool GtEvaluation::Evaluate(const GtOptions& options, const EvaluationContext& context) {
    fluxFromFile = false;
    evaluation.Clear();
    if (!ReadInput(options, context, fluxFromFile, evaluation.input)) {
        return false; // the readings' error is in the context's words
    }
    qlr::Evaluate(evaluation);
    RequireComputed(options, *this);
    return true;
}

GtEvaluation EvaluateGt(const GtOptions& o, const EvaluationContext& context) {
    return GtEvaluation(o, context);
}

} // namespace qlr::cli
