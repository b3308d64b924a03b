/*
 * Converts the option texts for reaching and driving an instrument into checked values. The
 * functions share no state and can be called in any order; each throws UsageError naming the
 * option at fault, so a caller that gets a value back need not check its range again.
 */
#include "peer_options.h"

#include "cli_support.h"

#include <algorithm>

namespace qlr::cli {

// Splits the text by its form: brackets first, then exactly one colon, else the whole text is the
// host. An IPv6 address without brackets, such as ::1, has several colons and so is taken whole,
// with the default port.
Address AddressOf(const char* option, const std::string& text, int defaultPort) {
    const auto wrong = [&] {
        return UsageError(std::string(option) + ": '" + Excerpt(text) + "' is not HOST[:PORT]");
    };
    Address address{{}, defaultPort};
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            throw wrong();
        }
        // For "[::1]:5025" close is 4: the host is the 3 characters from 1, "::1", and the port
        // starts at 6.
        address.host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') {
                throw wrong();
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
        throw UsageError(std::string(option) + ": '" + Excerpt(text) + "' names no host");
    }
    // An empty port, as in "host:", keeps the default.
    if (!port.empty()) {
        address.port = ParseIntegerOption(option, port);
        if (address.port < 1 || address.port > 65535) {
            throw UsageError(std::string(option) + ": port " + port + " is not from 1 to 65535");
        }
    }
    return address;
}

instrument::Commands CommandsOfOptions(const std::string& presetName, const std::string& setup,
                                       const std::string& query) {
    instrument::Preset preset = instrument::Preset::kKeysightNoiseMarker;
    // A custom query takes precedence: the preset's name is then not even looked at.
    if (!setup.empty() || !query.empty()) {
        if (query.empty()) {
            throw UsageError("--setup: a custom set-up needs its --query");
        }
        preset = instrument::Preset::kCustom;
    } else if (!presetName.empty()) {
        const auto named = instrument::PresetFromName(presetName);
        // "custom" is refused as a name and left out of the list, because it means nothing without
        // a query.
        if (!named || *named == instrument::Preset::kCustom) {
            std::string names;
            for (const char* name : instrument::kPresetNames) {
                if (std::string_view(name) != "custom") {
                    names += (names.empty() ? "" : ", ") + std::string(name);
                }
            }
            throw UsageError("--preset: '" + presetName + "' is not one of " + names);
        }
        preset = *named;
    }
    return instrument::CommandsFor(preset, setup, query);
}

std::int32_t ReadingsOption(const std::string& text) {
    const std::int32_t readings = ParseIntegerOption("--readings", text);
    if (readings < 1 || readings > 10000) {
        throw UsageError("--readings: '" + text + "' is not from 1 to 10000");
    }
    return readings;
}

std::int32_t TimeoutOption(const std::string& text) {
    const std::int32_t timeoutMs = ParseIntegerOption("--timeout-ms", text);
    if (timeoutMs < 1 || timeoutMs > 3600000) {
        throw UsageError("--timeout-ms: '" + text + "' is not from 1 to 3600000");
    }
    return timeoutMs;
}

} // namespace qlr::cli
