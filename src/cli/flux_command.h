#pragma once

#include <string>

namespace qlr::cli {

struct FluxOptions {
    std::string file;
    std::string station = "learmonth";
    bool stationGiven = false;
    std::string day; // YYYY-MM-DD, solar radio data only
    bool json = false;
};

int RunFlux(const FluxOptions& options);

} // namespace qlr::cli
