#pragma once

#include <string>

namespace CLI {
class App;
}

namespace qlr::cli {

struct FluxOptions {
    std::string file;
    std::string station = "learmonth";
    bool stationGiven = false;
    std::string day; // YYYY-MM-DD, solar radio data only
    bool json = false;
};

void AddFluxCommand(CLI::App& app, FluxOptions& options);
int RunFlux(const FluxOptions& options);

} // namespace qlr::cli
