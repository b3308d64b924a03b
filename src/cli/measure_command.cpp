#include "measure_command.h"

#include "cli_support.h"
#include "gt/c_format.h"
#include "gt/measured_rise.h"
#include "gt/utf8_text.h"
#include "instrument/scpi_session.h"
#include "system/system.h"
#include "system/tcp_connection.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace qlr::cli {
namespace {

using instrument::Commands;
using instrument::Unit;

// The instrument's port through the system's sockets.
class SocketTransport final : public instrument::Transport {
public:
    explicit SocketTransport(system::TcpConnection& connection) : connection_(connection) {}
    bool SendLine(const std::string& line, std::string& error) override {
        return connection_.SendAll(line + "\n", error);
    }
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout,
                  std::string& error) override {
        return connection_.ReadLine(line, static_cast<int>(timeout.count()), error);
    }

private:
    system::TcpConnection& connection_;
};

struct Address {
    std::string host;
    int port = instrument::kDefaultPort;
};

// "host", "host:5025", "192.168.0.10:5025" or "[::1]:5025".
Address AddressOf(const std::string& text) {
    Address address;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            throw UsageError("--instrument: '" + text + "' is not HOST[:PORT]");
        }
        address.host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') {
                throw UsageError("--instrument: '" + text + "' is not HOST[:PORT]");
            }
            port = text.substr(close + 2);
        }
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        address.host = text.substr(0, text.find(':'));
        port = text.substr(text.find(':') + 1);
    } else {
        address.host = text;
    }
    if (address.host.empty()) {
        throw UsageError("--instrument: '" + text + "' names no host");
    }
    if (!port.empty()) {
        address.port = ParseIntegerOption("--instrument", port);
        if (address.port < 1 || address.port > 65535) {
            throw UsageError("--instrument: port " + port + " is not from 1 to 65535");
        }
    }
    return address;
}

// A series' mean, in its own unit: power averaged on a linear scale.
double MeanReading(const std::vector<double>& readings, Unit unit) {
    double sum = 0.0;
    for (const double r : readings) {
        sum += instrument::Linear(r, unit);
    }
    const double mean = sum / static_cast<double>(readings.size());
    return unit == Unit::kWatt ? mean : 10 * std::log10(mean);
}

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
    const Address address = AddressOf(o.instrument);
    instrument::Preset preset = instrument::Preset::kKeysightNoiseMarker;
    if (!o.setup.empty() || !o.query.empty()) {
        if (o.query.empty()) {
            throw UsageError("--setup: a custom set-up needs its --query");
        }
        preset = instrument::Preset::kCustom;
    } else if (!o.preset.empty()) {
        const auto named = instrument::PresetFromName(o.preset);
        if (!named || *named == instrument::Preset::kCustom) {
            std::string names;
            for (const char* name : instrument::kPresetNames) {
                if (std::string_view(name) != "custom") {
                    names += (names.empty() ? "" : ", ") + std::string(name);
                }
            }
            throw UsageError("--preset: '" + o.preset + "' is not one of " + names);
        }
        preset = *named;
    }
    const Commands commands = instrument::CommandsFor(preset, o.setup, o.query);
    const std::int32_t readings = ParseIntegerOption("--readings", o.readings);
    if (readings < 1 || readings > 10000) {
        throw UsageError("--readings: '" + o.readings + "' is not from 1 to 10000");
    }
    const std::int32_t timeoutMs = ParseIntegerOption("--timeout-ms", o.timeoutMs);
    if (timeoutMs < 1 || timeoutMs > 3600000) {
        throw UsageError("--timeout-ms: '" + o.timeoutMs + "' is not from 1 to 3600000");
    }
    const int phases = Choice("--phase", o.phase, std::array{"cold", "hot", "both"});
    const bool cold = phases != 1;
    const bool hot = phases != 0;

    system::TcpConnection connection;
    std::string error;
    const auto fail = [&o](const std::string& why) {
        throw FileError("instrument " + o.instrument + ": " + why);
    };
    if (!connection.Connect(address.host, address.port, timeoutMs, error)) {
        fail(error);
    }
    SocketTransport transport(connection);
    instrument::Session session(transport, std::chrono::milliseconds(timeoutMs));
    const std::optional<std::string> idn = session.Identify(error);
    if (!idn || !session.Setup(commands, error)) {
        fail(error);
    }
    const char* unit = instrument::UnitName(commands.unit);
    if (!o.json) {
        std::cout << "Instrument: " << *idn << '\n' << std::flush;
    }
    const auto series = [&](const char* name) {
        std::vector<double> values;
        for (std::int32_t i = 0; i < readings; ++i) {
            const std::optional<double> value = session.Read(commands, error);
            if (!value) {
                fail(error);
            }
            values.push_back(*value);
            if (!o.json) {
                std::cout << name << ' ' << i + 1 << ": " << FormatC("%.6g", *value) << ' ' << unit
                          << '\n'
                          << std::flush;
            }
        }
        if (!o.json) {
            std::cout << name << " mean: " << FormatC("%.6g", MeanReading(values, commands.unit))
                      << ' ' << unit << '\n';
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
    if (cold && hot && system::IsTerminal(stdin)) {
        std::cerr << "Point the antenna at the source, then press Enter" << std::flush;
        std::string line;
        std::getline(std::cin, line);
    }
    if (hot) {
        hotReadings = series("hot");
    }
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
            out["gt_args"] = GtArguments(RiseAsShown(y->yDb, y->pairsDb));
        }
        std::cout << JsonText(out) << '\n';
        return kExitOk;
    }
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
