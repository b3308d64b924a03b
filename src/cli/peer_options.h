#pragma once

// What the commands that talk to equipment share: a peer's HOST[:PORT], the instrument's
// commands from --preset or --setup/--query, the readings and the answer time-out.

#include "instrument/scpi_session.h"

#include <cstdint>
#include <string>

namespace qlr::cli {

struct Address {
    std::string host;
    int port = 0;
};

// "host", "host:5025", "192.168.0.10:5025" or "[::1]:5025"; UsageError naming the option.
Address AddressOf(const char* option, const std::string& text, int defaultPort);

// The commands of --preset (default the Keysight noise marker), or the user's own.
instrument::Commands CommandsOfOptions(const std::string& preset, const std::string& setup,
                                       const std::string& query);

// --readings from 1 to 10000, --timeout-ms from 1 ms to an hour.
std::int32_t ReadingsOption(const std::string& text);
std::int32_t TimeoutOption(const std::string& text);

} // namespace qlr::cli
