#include "gt_command.h"

#include "cli_support.h"
#include "flux/flux_file.h"
#include "gt/c_format.h"
#include "gt/conversions.h"
#include "gt/flux_interval.h"
#include "gt/g_over_t.h"
#include "gt/messages.h"
#include "report/formula_appendix.h"
#include "report/report_file.h"
#include "report/report_text.h"
#include "report/test_report.h"
#include "report/utc_stamp.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

namespace qlr::cli {
namespace {

struct SourceName {
    const char* option; // as typed on the command line
    const char* label;  // as the report names it
};
constexpr SourceName kSources[] = {{"sun", "SUN"}, {"moon", "MOON"}, {"cass-a", "CASS-A"}};

std::int32_t SourceFromOption(const std::string& name) {
    return Choice("--source", name,
                  std::array{kSources[0].option, kSources[1].option, kSources[2].option});
}

std::int32_t AntennaFromOption(const std::string& name) {
    return Choice("--antenna", name, std::array{"prime", "cassegrain"});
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

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "A,B,C,D,E,F": an empty item or "no data" is a missing value (0). The texts are kept
// for the report.
std::array<std::int32_t, kFluxCount> FluxFromList(const std::string& list,
                                                  std::array<std::string, kFluxCount>& texts) {
    std::array<std::int32_t, kFluxCount> values{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string item = Trimmed(list.substr(start, comma - start));
        if (count == kFluxCount) {
            throw UsageError("--flux: '" + list + "' has more than six values");
        }
        if (!item.empty() && item != kNoData) {
            values[count] = ParseIntegerOption("--flux", item);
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
        throw UsageError(std::string(option) + ": '" + text + "': the G/T is not defined for " +
                         what);
    }
}

// Years the Cass-A decline is computed for; outside them the year is a typing error.
constexpr std::int32_t kMinYear = 1900;
constexpr std::int32_t kMaxYear = 9999;

UtcStamp Now() {
    UtcStamp stamp;
    stamp.UpdateUtcStamp(SystemClock());
    return stamp;
}

// Text that a report line shows must stay on its line: a line break could forge report
// lines such as "End of Test".
void RequireOneLine(const char* option, const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            throw UsageError(std::string(option) + ": '" + text +
                             "' contains a line break or another control character");
        }
    }
}

// What the form insists on before a test is calculated, needed here for the entry.
void ReadReportOptions(const GtOptions& o, TestSetup& setup) {
    for (const auto& [option, value] :
         {std::pair{"--antenna-id", &o.antennaId}, std::pair{"--polarization", &o.polarization},
          std::pair{"--transmitter", &o.transmitter}}) {
        if (value->empty()) {
            throw UsageError(std::string(option) + " is required with --report");
        }
    }
    RequireOneLine("--antenna-id", o.antennaId);
    setup.m_antennaId = o.antennaId;
    setup.m_polarization = static_cast<std::uint8_t>(
        Choice("--polarization", o.polarization, std::array{"rhcp", "lhcp"}));
    setup.m_transmitter = Choice("--transmitter", o.transmitter, std::array{"on", "off", "none"});
    setup.m_polarizationSet = 1;
    setup.m_transmitterSet = 1;
}

// Appends the entry to the report, creating it with its header when it does not exist.
void AddToReport(const std::string& file, const TestSetup& setup, const ComputationState& state,
                 const std::string& fluxFileTime) {
    const std::string entry = TestEntry(setup, state, Now().Text(), fluxFileTime);
    const std::filesystem::path path(file);
    FileWrite written = CreateReportFile(path, ReportHeader(path.filename().string()), entry);
    if (!written.ok && written.error == EEXIST) {
        written = AppendToFile(path, entry); // an existing report, whatever its header
    }
    if (!written.ok) {
        throw FileError("cannot write " + file + ": " + written.reason);
    }
}

} // namespace

void AddGtCommand(CLI::App& app, GtOptions& o) {
    CLI::App* gt = app.add_subcommand("gt", "Compute the G/T of an antenna from one measurement");
    gt->add_option("--source", o.source, "sun, moon or cass-a")->required()->type_name("SOURCE");
    gt->add_option("--delta", o.delta, "Noise rise from cold sky to the source (dB)")
        ->required()
        ->type_name("DB");
    gt->add_option("--antenna", o.antenna, "prime or cassegrain")
        ->type_name("TYPE")
        ->capture_default_str();
    gt->add_option("--size", o.size, "Antenna diameter (m)")
        ->type_name("METRES")
        ->capture_default_str();
    gt->add_option("--elevation", o.elevation, "Elevation of the antenna (degrees)")
        ->type_name("DEGREES")
        ->capture_default_str();
    gt->add_option("--frequency", o.frequency, "Test frequency (MHz)")
        ->type_name("MHZ")
        ->capture_default_str();
    gt->add_option("--moon-fraction", o.moonFraction, "Illuminated fraction of the Moon, 0..1")
        ->type_name("F")
        ->capture_default_str();
    gt->add_option("--bf-prime", o.bfPrime, "Beam factor of a prime-focus antenna")
        ->type_name("X")
        ->capture_default_str();
    gt->add_option("--bf-cass", o.bfCass, "Beam factor of a Cassegrain antenna")
        ->type_name("X")
        ->capture_default_str();
    CLI::Option* flux =
        gt->add_option("--flux", o.flux,
                       "Solar flux (sfu) at 1415,2695,2800,4995,8800,15400 MHz; an empty "
                       "item or \"no data\" is missing")
            ->type_name("A,B,C,D,E,F");
    CLI::Option* fluxFile =
        gt->add_option("--flux-file", o.fluxFile, "Take the flux from a NOAA indices file")
            ->type_name("FILE");
    flux->excludes(fluxFile);
    gt->add_option("--station", o.station,
                   "Observatory for --flux-file: learmonth, san-vito, sag-hill, penticton, "
                   "palehua")
        ->type_name("NAME")
        ->capture_default_str();
    gt->add_option("--year", o.year, "Year for the Cass-A flux decline (default: this year, UTC)")
        ->type_name("YYYY");
    gt->add_flag("--json", o.json, "Print one JSON object instead of text");
    gt->add_option("--report", o.report,
                   "Also add this test to the report FILE (created with its header when new)")
        ->type_name("FILE");
    gt->add_option("--antenna-id", o.antennaId, "Antenna under test, for --report")
        ->type_name("TEXT");
    gt->add_option("--polarization", o.polarization, "rhcp or lhcp, for --report")
        ->type_name("POL");
    gt->add_option("--transmitter", o.transmitter, "on, off or none, for --report")
        ->type_name("STATE");
}

void AddCloseOutCommand(CLI::App& app, std::string& file) {
    CLI::App* closeOut =
        app.add_subcommand("close-out", "Append the formula appendix to a report and end it");
    closeOut->add_option("FILE", file, "The report file (.qrp)")->required();
}

int RunCloseOut(const std::string& file) {
    const FileWrite written = AppendToFile(file, FormulaAppendix());
    if (!written.ok) {
        throw FileError("cannot write " + file + ": " + written.reason);
    }
    return kExitOk;
}

int RunGt(const GtOptions& o) {
    TestSetup setup;
    const std::int32_t source = SourceFromOption(o.source);
    setup.m_source = source;
    setup.m_antennaType = AntennaFromOption(o.antenna);
    setup.m_noiseDelta = ParseDecimalOption("--delta", o.delta);
    setup.m_antennaSize = ParseDecimalOption("--size", o.size);
    setup.m_elevation = ParseIntegerOption("--elevation", o.elevation);
    setup.m_frequency = ParseIntegerOption("--frequency", o.frequency);
    setup.m_moonFraction = ParseDecimalOption("--moon-fraction", o.moonFraction);
    setup.m_beamFactorPrime = ParseDecimalOption("--bf-prime", o.bfPrime);
    setup.m_beamFactorCass = ParseDecimalOption("--bf-cass", o.bfCass);
    setup.m_station = StationFromOption(o.station);
    const std::int32_t year = o.year.empty() ? Now().Year() : ParseIntegerOption("--year", o.year);
    if (year < kMinYear || year > kMaxYear) {
        throw UsageError("--year: '" + o.year + "' is not a year from " + std::to_string(kMinYear) +
                         " to " + std::to_string(kMaxYear));
    }
    if (!o.report.empty()) {
        RequireOneLine("--report", o.report); // line 3 of a new report names the file
        ReadReportOptions(o, setup);
    }

    RequirePositive("--delta", o.delta, setup.m_noiseDelta, "a noise delta of 0 dB or less");
    RequirePositive("--frequency", o.frequency, setup.m_frequency, "a frequency of 0 MHz or less");
    RequirePositive("--size", o.size, setup.m_antennaSize, "an antenna size of 0 m or less");
    if (source != kSourceCassA) {
        RequirePositive("--elevation", o.elevation, setup.m_elevation,
                        "an elevation of 0 degrees or less");
    }
    if (source == kSourceMoon && !(setup.m_moonFraction >= 0 && setup.m_moonFraction <= 1)) {
        throw UsageError("--moon-fraction: '" + o.moonFraction +
                         "': the G/T is not defined for a Moon fraction outside 0 to 1");
    }

    // The form warns before it checks the flux.
    if (setup.m_elevation <= msg::kLowElevationDeg) {
        std::cerr << "quillary-cli: warning: " << msg::kLowElevation << '\n';
    }

    ComputationState state;
    std::string fluxTimeStamp;
    bool fromFile = false;
    if (source == kSourceSolar) {
        if (!o.fluxFile.empty()) {
            const FluxReading reading = ParseFluxFile(ReadWholeFile(o.fluxFile), setup.m_station);
            for (std::size_t i = 0; i < kFluxCount; ++i) {
                setup.m_fluxText[i] = reading.entries[i].text;
                state.m_fluxValue[i] = reading.entries[i].value;
            }
            fluxTimeStamp = reading.timeStamp;
            fromFile = true;
        } else if (!o.flux.empty()) {
            state.m_fluxValue = FluxFromList(o.flux, setup.m_fluxText);
        }
        SelectFluxInterval(state, setup.m_frequency);
        const FluxInterval pair = FluxIntervalPair(state.m_fluxInterval);
        for (const std::int32_t index : {pair.lowIndex, pair.highIndex}) {
            if (state.m_fluxValue[static_cast<std::size_t>(index)] == 0) {
                throw UsageError(
                    std::string(fromFile ? "--flux-file" : "--flux") + ": no value at " +
                    std::to_string(kFluxFrequenciesMHz[static_cast<std::size_t>(index)]) +
                    " MHz: " + OneLine(msg::kEnterFlux));
            }
        }
    }

    GtResult result;
    if (source == kSourceSolar) {
        const FluxInterval pair = FluxIntervalPair(state.m_fluxInterval);
        result = ComputeSolarGt(setup, state.m_fluxInterval,
                                state.m_fluxValue[static_cast<std::size_t>(pair.lowIndex)],
                                state.m_fluxValue[static_cast<std::size_t>(pair.highIndex)]);
    } else if (source == kSourceMoon) {
        result = ComputeLunarGt(setup);
    } else {
        result = ComputeCassAGt(setup, year);
    }

    if (!o.report.empty()) {
        // The form writes the G/T as it reads it back from its six-digit field.
        state.m_gt = ReadDecimal(ShowDecimal(result.gt)).value_or(result.gt);
        state.m_beamFactor = result.beamFactor;
        AddToReport(o.report, setup, state, fluxTimeStamp);
    }

    if (o.json) {
        nlohmann::ordered_json out;
        out["source"] = kSources[source].option;
        out["gt"] = FloatJson(result.gt);
        out["gt_display"] = ShowDecimal(result.gt);
        out["beam_factor"] = FloatJson(result.beamFactor);
        if (source == kSourceSolar) {
            const FluxInterval pair = FluxIntervalPair(state.m_fluxInterval);
            out["flux_interval"] = state.m_fluxInterval;
            out["flux_sfu"] = {
                {"low_mhz", pair.lowMHz},
                {"low", state.m_fluxValue[static_cast<std::size_t>(pair.lowIndex)]},
                {"high_mhz", pair.highMHz},
                {"high", state.m_fluxValue[static_cast<std::size_t>(pair.highIndex)]}};
            if (fromFile) {
                out["flux_time_stamp"] = Latin1ToUtf8(fluxTimeStamp);
                out["station"] = kStationOptionNames[setup.m_station];
            }
        }
        if (source == kSourceCassA) {
            out["year"] = year;
        }
        nlohmann::ordered_json steps = nlohmann::ordered_json::object();
        for (const GtStep& step : result.steps) {
            steps[step.name] = DoubleJson(step.value);
        }
        out["steps"] = steps;
        std::cout << out.dump() << '\n';
        return kExitOk;
    }

    std::ostringstream text;
    text << "G/T = " << ShowDecimal(result.gt) << " dB/K\n";
    text << "Source = " << kSources[source].label << '\n';
    text << "Beam factor = " << ShowDecimal(result.beamFactor) << '\n';
    if (source == kSourceSolar) {
        const FluxInterval pair = FluxIntervalPair(state.m_fluxInterval);
        text << FormatC("Flux interval = %d (%d and %d MHz)\n", state.m_fluxInterval, pair.lowMHz,
                        pair.highMHz);
        text << FormatC("Flux at %d MHz = %d sfu\n", pair.lowMHz,
                        state.m_fluxValue[static_cast<std::size_t>(pair.lowIndex)]);
        text << FormatC("Flux at %d MHz = %d sfu\n", pair.highMHz,
                        state.m_fluxValue[static_cast<std::size_t>(pair.highIndex)]);
        if (fromFile) {
            text << "Flux file time = " << fluxTimeStamp << '\n';
            text << "Station = " << StationName(setup.m_station) << '\n';
        }
    }
    if (source == kSourceCassA) {
        text << "Year = " << year << '\n';
    }
    for (const GtStep& step : result.steps) {
        text << step.name << " = " << FormatC("%.10g", step.value) << '\n';
    }
    std::cout << text.str();
    return kExitOk;
}

} // namespace qlr::cli
