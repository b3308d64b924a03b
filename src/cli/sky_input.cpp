/*
 * Turns a typed site and a UTC time into sky positions for a test, an antenna pointing or the
 * printed sky report. ParseSite is the way in: it splits and range-checks the text, and the
 * SiteOption it returns goes on to the sky library as latitude, longitude and height. The
 * positions are computed only when QLR_HAVE_SKY is set; otherwise the same three functions throw
 * FileError, so callers link either way. Bad input is raised as UsageError, and RunSky prints only
 * once its result is complete.
 */
#include "sky_input.h"

#include "cli_support.h"
#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/test_setup.h"
#include "system/clock.h"

#include <charconv>
#include <cmath>
#include <iostream>
#if QLR_HAVE_SKY
#include "sky/sky.h"
#endif

namespace qlr::cli {
namespace {

constexpr char kNoSky[] = "sky positions are not available in this build (it has no ERFA)";

// Rounds to the nearest second, so a transit at 59.6 s reads as the next full minute. The qlr:: is
// needed: unqualified, the name would find this function itself and recurse.
std::string UtcSecondText(double utcSeconds) {
    return qlr::UtcSecondText(static_cast<std::int64_t>(std::llround(utcSeconds)));
}

} // namespace

// Takes one item per pass and writes it through fields, whose order matches kSiteParts. "48.2,
// 16.4" makes two passes and leaves the height at its default 0.
SiteOption ParseSite(const std::string& option, const std::string& text) {
    SiteOption site;
    double* fields[] = {&site.latitudeDeg, &site.longitudeDeg, &site.heightM};
    std::size_t count = 0;
    std::size_t start = 0;
    const auto bad = [&](const std::string& why) {
        return UsageError(option + ": '" + Excerpt(text) + "' " + why);
    };
    while (true) {
        const std::size_t comma = text.find(',', start);
        // A fourth item is refused before it can be written past the three fields. "1,2,3," ends
        // here too, because its last comma starts another pass.
        if (count == 3) {
            throw bad("is not LAT,LON[,HEIGHT_M]");
        }
        std::string item = text.substr(start, comma - start);
        // For a blank item the first erase removes everything; the second search then gives npos,
        // and npos + 1 wraps to 0, so the item stays empty and is refused below.
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        double value = 0;
        // Locale-free: a decimal point whatever the user's locale.
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        // from_chars stops at the first character it cannot use, so without the end test "48.2N"
        // would pass as 48.2. It also reads "inf" and "nan"; a NaN would slip through the range
        // check, where its comparisons are false.
        if (item.empty() || ec != std::errc() || end != item.data() + item.size() ||
            !std::isfinite(value)) {
            throw bad("is not LAT,LON[,HEIGHT_M] in degrees and metres");
        }
        *fields[count++] = value;
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (count < 2) {
        throw bad("is not LAT,LON[,HEIGHT_M]");
    }
    // An omitted height is checked as well, which is harmless as its 0 lies within the range.
    for (std::size_t i = 0; i < 3; ++i) {
        if (const char* outside = SiteValueOutside(i, *fields[i])) {
            throw bad(std::string("has a ") + kSiteParts[i] + " " + outside);
        }
    }
    return site;
}

// The limits themselves are allowed: 90 gives nullptr, 90.1 the words. part indexes the table
// directly, so it must be 0, 1 or 2.
const char* SiteValueOutside(std::size_t part, double value) {
    constexpr struct {
        double low, high;
        const char* words;
    } kRanges[] = {{-90, 90, "outside -90 to 90 degrees"},
                   {-180, 360, "outside -180 to 360 degrees"},
                   {-500, 10000, "outside -500 to 10000 m"}};
    return value < kRanges[part].low || value > kRanges[part].high ? kRanges[part].words : nullptr;
}

#if QLR_HAVE_SKY

// A time that SkyAt cannot serve becomes a UsageError here, whereas SourcePlace hands its caller
// an empty result.
SkyFigures SkyOfTest(const SiteOption& site, std::int64_t utcSeconds, std::int32_t source) {
    const std::optional<sky::Sky> now = sky::SkyAt(
        {site.latitudeDeg, site.longitudeDeg, site.heightM}, static_cast<double>(utcSeconds));
    if (!now) {
        throw UsageError("--time: the sky cannot be computed for that time");
    }
    return sky::FiguresForSource(*now, source);
}

std::optional<Pointed> SourcePlace(const SiteOption& site, double utcSeconds, std::int32_t source,
                                   const SurfaceAirInput& air) {
    return sky::PointingAt({site.latitudeDeg, site.longitudeDeg, site.heightM}, utcSeconds, source,
                           sky::RefractionAirOf(site.heightM, air));
}

// Builds the JSON and the text side by side from the same values and chooses between them at the
// end, so an exception on the way leaves no partial output.
int RunSky(const SkyOptions& o) {
    const SiteOption site = ParseSite("--site", o.site);
    std::int64_t time = SystemClock().NowUtcSeconds();
    if (!o.time.empty()) {
        const std::optional<std::int64_t> given = ParseUtcTime(o.time);
        if (!given) {
            throw UsageError("--time: '" + o.time +
                             "' is not a UTC time such as 2026-12-16T14:05:00Z");
        }
        time = *given;
    }
    const sky::Site where{site.latitudeDeg, site.longitudeDeg, site.heightM};
    const std::optional<sky::Sky> now = sky::SkyAt(where, static_cast<double>(time));
    if (!now) {
        throw UsageError("--time: the sky cannot be computed for that time");
    }
    nlohmann::ordered_json out;
    out["time"] = UtcSecondText(static_cast<double>(time));
    out["site"] = {{"latitude_deg", DoubleJson(site.latitudeDeg)},
                   {"longitude_deg", DoubleJson(site.longitudeDeg)},
                   {"height_m", DoubleJson(site.heightM)}};
    std::string text =
        "Time: " + UtcSecondText(static_cast<double>(time)) + "\n" +
        FormatC("Site: %.6f, %.6f, %.1f m\n", site.latitudeDeg, site.longitudeDeg, site.heightM);
    const struct {
        const char* key;
        const char* name;
        sky::Body body;
    } bodies[] = {{"sun", "Sun", sky::Body::kSun},
                  {"moon", "Moon", sky::Body::kMoon},
                  {"cass_a", "Cas A", sky::Body::kCassA}};
    for (const auto& b : bodies) {
        const sky::Position& p = now->Of(b.body);
        nlohmann::ordered_json j = {
            {"azimuth_deg", DoubleJson(p.azimuthDeg)},
            {"elevation_deg", DoubleJson(p.elevationDeg)},
            {"elevation_refracted_deg", DoubleJson(p.elevationRefractedDeg)}};
        text += FormatC("%-6s azimuth %7.3f deg, elevation %7.3f deg (refracted %7.3f deg)", b.name,
                        p.azimuthDeg, p.elevationDeg, p.elevationRefractedDeg);
        // Searches from the report's time, which may be a given --time rather than the present.
        const std::optional<sky::Transit> transit =
            sky::NextTransit(where, static_cast<double>(time), b.body);
        if (transit) {
            j["next_transit_utc"] = UtcSecondText(transit->utcSeconds);
            j["transit_elevation_deg"] = DoubleJson(transit->elevationDeg);
            text += ", transit " + UtcSecondText(transit->utcSeconds) +
                    FormatC(" at %.3f deg", transit->elevationDeg);
        } else {
            // The keys stay, with null, so that each body has the same transit fields whether or
            // not one was found.
            j["next_transit_utc"] = nullptr;
            j["transit_elevation_deg"] = nullptr;
        }
        text += '\n';
        // The Moon's second line follows the newline just added; the spaces in its literal match
        // the %-6s name column.
        if (b.body == sky::Body::kMoon) {
            j["illuminated_fraction"] = DoubleJson(now->moonFraction);
            j["distance_km"] = DoubleJson(now->moon.distanceKm);
            j["diameter_deg"] = DoubleJson(now->moonDiameterDeg);
            text +=
                FormatC("Moon   illuminated fraction %.4f, distance %.0f km, diameter %.4f deg\n",
                        now->moonFraction, now->moon.distanceKm, now->moonDiameterDeg);
        }
        out[b.key] = j;
    }
    out["separations_deg"] = {{"sun_moon", DoubleJson(now->sunMoonSeparationDeg)},
                              {"sun_cass_a", DoubleJson(now->sunCassASeparationDeg)}};
    text += FormatC("Sun-Moon separation %.3f deg, Sun-Cas A separation %.3f deg\n",
                    now->sunMoonSeparationDeg, now->sunCassASeparationDeg);
    if (o.json) {
        std::cout << JsonText(out) << '\n';
    } else {
        std::cout << text;
    }
    return kExitOk;
}

#else

SkyFigures SkyOfTest(const SiteOption&, std::int64_t, std::int32_t) {
    throw FileError(kNoSky);
}

std::optional<Pointed> SourcePlace(const SiteOption&, double, std::int32_t,
                                   const SurfaceAirInput&) {
    throw FileError(kNoSky);
}

// The options are not parsed in this build, so even a malformed --site gives this error.
int RunSky(const SkyOptions&) {
    throw FileError(kNoSky);
}

#endif

} // namespace qlr::cli
