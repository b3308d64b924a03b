#pragma once

// The sky on the command line: --site, the sky of a test (the source's place, the Moon's
// phase and size, the Sun's separation) and "quillary-cli sky". A build without ERFA (the
// Windows one) says in one line that sky positions are not available.

#include "gt/gas_judgement.h"
#include "gt/on_off_cycle.h"
#include "gt/sky_figures.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qlr::cli {

struct SiteOption {
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    double heightM = 0;
};

// "LAT,LON[,HEIGHT_M]" (degrees, east positive; metres above the ellipsoid, default 0);
// UsageError naming the option (or the batch column) when it is not such a place.
SiteOption ParseSite(const std::string& option, const std::string& text);

// The parts of a site in their order, and what is wrong with a value of one: its range in
// words ("outside -90 to 90 degrees"), or nullptr when it is within it.
inline constexpr const char* kSiteParts[] = {"latitude", "longitude", "height"};
const char* SiteValueOutside(std::size_t part, double value);

// The sky of a test of the source at a UTC time; FileError when this build has no sky.
SkyFigures SkyOfTest(const SiteOption& site, std::int64_t utcSeconds, std::int32_t source);

// Where the source stands for the site at a UTC moment (azimuth, elevation with the radio
// refraction of the site's air: where an antenna points); nothing outside the sky's reach.
// FileError when this build has no sky.
std::optional<Pointed> SourcePlace(const SiteOption& site, double utcSeconds, std::int32_t source,
                                   const SurfaceAirInput& air);

struct SkyOptions {
    std::string site;
    std::string time;
    bool json = false;
};
int RunSky(const SkyOptions& options);

} // namespace qlr::cli
