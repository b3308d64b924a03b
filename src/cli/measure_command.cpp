/*
 * Runs one measurement from start to end: options are converted before the connection is opened,
 * so a mistyped one fails without touching the instrument. Connection, transport and session each
 * build on the one before and live until the function returns. The session is identified, then set
 * up, then read in a cold and a hot series, from which the Y-factor is computed. In JSON mode
 * standard output stays empty until everything has succeeded, while warnings go to standard error
 * in both modes.
 */
#include "measure_command.h"

#include "cli_support.h"
#include "gt/c_format.h"
#include "gt/measured_rise.h"
#include "gt/utf8_text.h"
#include "instrument/scpi_session.h"
#include "instrument/tcp_transport.h"
#include "peer_options.h"
#include "system/system.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace qlr::cli {
namespace {

using instrument::Commands;
using instrument::Unit;

// Commas without spaces keep the list a single shell argument: 1 and 2.5 with "%.4f" give
// "1.0000,2.5000".
std::string Joined(const std::vector<double>& values, const char* format) {
    std::string text;
    for (const double v : values) {
        if (!text.empty()) {
            text += ',';
        }
        text += FormatC(format, v);
    }
    return text;
}

nlohmann::ordered_json JsonArray(const std::vector<double>& values) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const double v : values) {
        array.push_back(DoubleJson(v));
    }
    return array;
}

} // namespace

int RunMeasure(const MeasureOptions& o) {
    const Address address = AddressOf("--instrument", o.instrument, instrument::kDefaultPort);
    const Commands commands = CommandsOfOptions(o.preset, o.setup, o.query);
    const std::int32_t readings = ReadingsOption(o.readings);
    const std::int32_t timeoutMs = TimeoutOption(o.timeoutMs);
    const int phases = Choice("--phase", o.phase, std::array{"cold", "hot", "both"});
    // Choice gives the position in the list: cold is 0, hot 1, both 2. "both" therefore passes
    // this test and the next, while "cold" and "hot" pass one each.
    const bool cold = phases != 1;
    const bool hot = phases != 0;

    system::TcpConnection connection;
    std::string error;
    // Always throws, and the code after its calls relies on that: *idn and *value are read without
    // another check.
    const auto fail = [&o](const std::string& why) {
        throw FileError("instrument " + o.instrument + ": " + why);
    };
    if (!connection.Connect(address.host, address.port, timeoutMs, error)) {
        fail(error);
    }
    instrument::TcpTransport transport(connection);
    instrument::Session session(transport, std::chrono::milliseconds(timeoutMs));
    const std::optional<std::string> idn = session.Identify(error);
    // The order matters: set-up commands are sent only once the instrument has identified itself.
    if (!idn || !session.Setup(commands, error)) {
        fail(error);
    }
    const char* unit = instrument::UnitName(commands.unit);
    if (!o.json) {
        std::cout << "Instrument: " << *idn << '\n' << std::flush;
    }
    // Takes one series and returns it in reading order. A failed reading abandons the whole
    // command, so no short series reaches the computation.
    const auto series = [&](const char* name) {
        std::vector<double> values;
        for (std::int32_t i = 0; i < readings; ++i) {
            const std::optional<double> value = session.Read(commands, error);
            if (!value) {
                fail(error);
            }
            // Collected after each reading, so a warning appears next to the reading it came with.
            for (const std::string& warning : session.TakeWarnings()) {
                std::cerr << "quillary-cli: warning: " << Printable(warning) << '\n';
            }
            values.push_back(*value);
            if (!o.json) {
                std::cout << name << ' ' << i + 1 << ": " << FormatC("%.6g", *value) << ' ' << unit
                          << '\n'
                          << std::flush;
            }
        }
        if (!o.json) {
            std::cout << name << " mean: "
                      << FormatC("%.6g", instrument::MeanReading(values, commands.unit)) << ' '
                      << unit << '\n';
        }
        if (const std::optional<std::string> stale = instrument::StaleSeriesWarning(values)) {
            std::cerr << "quillary-cli: warning: " << name << ": " << *stale << '\n';
        }
        return values;
    };
    std::vector<double> coldReadings;
    std::vector<double> hotReadings;
    if (cold) {
        coldReadings = series("cold");
    }
    // Waits only when a person is at the terminal; with piped input the hot series follows at
    // once. The prompt goes to standard error to keep it out of the JSON or a redirected result.
    if (cold && hot && system::IsTerminal(stdin)) {
        std::cerr << "Point the antenna at the source, then press Enter" << std::flush;
        std::string line;
        std::getline(std::cin, line);
    }
    if (hot) {
        hotReadings = series("hot");
    }
    // Empty in two cases: only one phase was asked for, or the series give no ratio. The check
    // below repeats cold && hot to make an error of the second alone.
    const std::optional<instrument::YFactor> y =
        cold && hot ? instrument::ComputeY(coldReadings, hotReadings, commands.unit) : std::nullopt;
    if (cold && hot && !y) {
        fail("the readings give no Y-factor (a power of 0 or less)");
    }
    if (o.json) {
        nlohmann::ordered_json out;
        out["instrument"] = Utf8Text(*idn);
        out["unit"] = unit;
        if (cold) {
            out["cold"] = JsonArray(coldReadings);
        }
        if (hot) {
            out["hot"] = JsonArray(hotReadings);
        }
        if (y) {
            out["y_db"] = DoubleJson(y->yDb);
            out["readings_db"] = JsonArray(y->pairsDb);
            // The same call as in the text form below, so both offer gt the same arguments.
            out["gt_args"] = GtArguments(RiseAsShown(y->yDb, y->pairsDb));
        }
        std::cout << JsonText(out) << '\n';
        return kExitOk;
    }
    // After a single phase there is no Y-factor, and the command ends successfully with the series
    // alone.
    if (y) {
        std::cout << "Y = " << FormatC("%.4f", y->yDb) << " dB\n";
        std::cout << "Readings = " << Joined(y->pairsDb, "%.4f") << " dB\n";
        std::string args;
        for (const std::string& arg : GtArguments(RiseAsShown(y->yDb, y->pairsDb))) {
            args += (args.empty() ? "" : " ") + arg;
        }
        std::cout << "For gt: " << args << '\n';
    }
    return kExitOk;
}

} // namespace qlr::cli
