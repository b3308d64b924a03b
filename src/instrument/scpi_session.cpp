#include "scpi_session.h"

#include <charconv>
#include <cmath>
#include <numeric>

namespace qlr::instrument {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

const char* UnitName(Unit unit) {
    switch (unit) {
    case Unit::kDbm:
        return "dBm";
    case Unit::kDbmPerHz:
        return "dBm/Hz";
    case Unit::kWatt:
        return "W";
    }
    return "";
}

std::optional<Preset> PresetFromName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kPresetNames); ++i) {
        if (name == kPresetNames[i]) {
            return static_cast<Preset>(i);
        }
    }
    return std::nullopt;
}

Commands CommandsFor(Preset preset, const std::string& customSetup,
                     const std::string& customQuery) {
    switch (preset) {
    case Preset::kNoiseMarker:
        // A marker in noise-density mode reads the noise floor per hertz.
        return {
            {":CALC:MARK1:STAT ON", ":CALC:MARK1:FUNC NOIS"}, ":CALC:MARK1:Y?", Unit::kDbmPerHz};
    case Preset::kChannelPower:
        return {{":CONF:CHP", ":INIT:CONT ON"}, ":FETC:CHP:CHP?", Unit::kDbm};
    case Preset::kPowerMeter:
        return {{"UNIT:POW W"}, "MEAS:POW?", Unit::kWatt};
    case Preset::kCustom:
        break;
    }
    Commands custom;
    if (!customSetup.empty()) {
        custom.setup.push_back(customSetup);
    }
    custom.query = customQuery;
    return custom;
}

Answer ParseAnswer(std::string_view line) {
    const std::string_view text = Trimmed(line);
    Answer answer;
    // An SCPI error answer: a negative code, a comma and a quoted text.
    const std::size_t comma = text.find(',');
    if (!text.empty() && text.front() == '-' && comma != std::string_view::npos &&
        comma + 1 < text.size() && text[comma + 1] == '"') {
        int code = 0;
        const auto [end, status] = std::from_chars(text.data(), text.data() + comma, code);
        if (status == std::errc() && end == text.data() + comma) {
            answer.error = "the instrument answered an error: " + std::string(text);
            return answer;
        }
    }
    std::string_view number = text;
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1); // SCPI writes "+1.234E-03"
    }
    double value = 0.0;
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || status != std::errc() || end != number.data() + number.size() ||
        !std::isfinite(value)) {
        answer.error = "the instrument answered '" + std::string(text) + "', not a number";
        return answer;
    }
    // SCPI's "not a number" and overload markers are numbers too: 9.91E37 and 9.9E37.
    if (std::fabs(value) >= 9.9e37) {
        answer.error = "the instrument answered '" + std::string(text) + "' (no valid reading)";
        return answer;
    }
    answer.value = value;
    return answer;
}

double Linear(double reading, Unit unit) {
    return unit == Unit::kWatt ? reading : std::pow(10.0, reading / 10.0);
}

std::optional<YFactor> ComputeY(const std::vector<double>& cold, const std::vector<double>& hot,
                                Unit unit) {
    if (cold.empty() || cold.size() != hot.size()) {
        return std::nullopt;
    }
    YFactor y;
    for (std::size_t i = 0; i < cold.size(); ++i) {
        const double c = Linear(cold[i], unit);
        const double h = Linear(hot[i], unit);
        y.meanColdLinear += c;
        y.meanHotLinear += h;
        y.pairsDb.push_back(10 * std::log10(h / c));
    }
    y.meanColdLinear /= static_cast<double>(cold.size());
    y.meanHotLinear /= static_cast<double>(hot.size());
    y.yDb = 10 * std::log10(y.meanHotLinear / y.meanColdLinear);
    if (!std::isfinite(y.yDb)) {
        return std::nullopt;
    }
    return y;
}

std::optional<std::string> Session::Query(const std::string& command, std::string& error) {
    if (!transport_.SendLine(command, error)) {
        return std::nullopt;
    }
    std::string line;
    if (!transport_.ReadLine(line, timeout_, error)) {
        return std::nullopt;
    }
    return std::string(Trimmed(line));
}

std::optional<std::string> Session::Identify(std::string& error) {
    std::optional<std::string> idn = Query("*IDN?", error);
    if (idn && idn->empty()) {
        error = "the instrument gave an empty answer to *IDN?";
        return std::nullopt;
    }
    return idn;
}

bool Session::Setup(const Commands& commands, std::string& error) {
    for (const std::string& command : commands.setup) {
        if (!transport_.SendLine(command, error)) {
            return false;
        }
    }
    return true;
}

std::optional<double> Session::Read(const Commands& commands, std::string& error) {
    const std::optional<std::string> line = Query(commands.query, error);
    if (!line) {
        return std::nullopt;
    }
    Answer answer = ParseAnswer(*line);
    if (!answer.value) {
        error = std::move(answer.error);
    }
    return answer.value;
}

} // namespace qlr::instrument
