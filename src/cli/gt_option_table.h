/*
 * Constant data linking the text a user types to the string in GtOptions that receives it. A row
 * carries a pointer to member rather than a value, so a loop over the table can fill or read a
 * GtOptions object without naming its fields, and the table itself holds no state. The flags tell
 * such a loop how to treat a row, and a null column tells it that no batch column sets the field
 * directly. Conversion and range checks are not done here: the fields are plain strings.
 */
#pragma once

// gt's options in one table: the name, the batch column that sets it as it stands, the
// field of GtOptions it fills, its help. The option parser (gt, auto) and batch's columns
// are made from it; the defaults are GtOptions' own (the form's setup).

#include "gt_command.h"

#include <array>
#include <string>

namespace qlr::cli {

// An aggregate filled by position: the rows below depend on the order of these members, so a new
// member belongs at the end with a default, as flags has, or the rows must change with it.
struct GtOptionSpec {
    // Bits, to be combined with | and tested with &: --delta has 1 | 2 = 3, --elevation 2 | 4 = 6.
    // A new flag takes the next power of two, 8. The enum is unscoped so that a combination
    // converts to the unsigned member without a cast.
    enum Flag : unsigned {
        kNone = 0,
        kRequired = 1,    // gt refuses to run without it
        kMeasured = 2,    // what a measurement by hand gives: auto has it from its run
        kShowDefault = 4, // --help shows the default
    };
    const char* name;   // "--size"
    // Test for nullptr before making a string of it: --time, --site and --flux are among the rows
    // without a column.
    const char* column; // the batch column, or nullptr (none, or read otherwise)
    // Used as options.*spec.field. Its type admits only std::string members, so an option of
    // another type cannot have a row here.
    std::string GtOptions::*field;
    const char* typeName;
    const char* help;
    unsigned flags = kNone;
};

// Stands before the table because the --flux-pair row reads it while the table is built at compile
// time.
inline constexpr const char* kFluxPairHelp =
    "Which NOAA flux pair gives the Sun's figure: table (the interval table's, default) or "
    "bracketing (the two frequencies around the test frequency)";

// The size is written out and must follow the rows: one row too many does not compile, but one too
// few leaves a last element with a null name and a null field, which a loop would then use. Column
// names are the option's name without the leading dashes and with underscores, typed by hand and
// not derived. Defaults quoted in the help are words only; changing them changes no value.
inline constexpr std::array<GtOptionSpec, 28> kGtOptionSpecs = {{
    {"--source", "source", &GtOptions::source, "SOURCE", "sun, moon or cass-a",
     GtOptionSpec::kRequired},
    {"--delta", "delta", &GtOptions::delta, "DB",
     "Noise rise from cold sky to the source (dB); several readings separated by commas are "
     "averaged in linear power and give the type A uncertainty",
     GtOptionSpec::kRequired | GtOptionSpec::kMeasured},
    {"--delta-readings", "delta_readings", &GtOptions::deltaReadings, "DB,DB,...",
     "The readings behind one --delta (as measure prints them), separated by commas: they "
     "give the type A uncertainty, the G/T stays that of --delta",
     GtOptionSpec::kMeasured},
    {"--elevation", "elevation", &GtOptions::elevation, "DEGREES",
     "Elevation of the antenna (degrees; with --site: from the sky)",
     GtOptionSpec::kMeasured | GtOptionSpec::kShowDefault},
    {"--moon-fraction", "moon_fraction", &GtOptions::moonFraction, "F",
     "Illuminated fraction of the Moon, 0..1 (with --site: from the sky)",
     GtOptionSpec::kMeasured | GtOptionSpec::kShowDefault},
    {"--time", nullptr, &GtOptions::time, "ISO8601",
     "UTC time of the test, e.g. 2026-12-16T14:05:00Z (default: now): the flux's day and age",
     GtOptionSpec::kMeasured},
    {"--antenna", "antenna", &GtOptions::antenna, "TYPE", "prime or cassegrain",
     GtOptionSpec::kShowDefault},
    {"--size", "size", &GtOptions::size, "METRES", "Antenna diameter (m)",
     GtOptionSpec::kShowDefault},
    {"--frequency", "frequency", &GtOptions::frequency, "MHZ", "Test frequency (MHz)",
     GtOptionSpec::kShowDefault},
    {"--site", nullptr, &GtOptions::site, "LAT,LON[,HEIGHT]",
     "The station: LAT,LON[,HEIGHT_M] (degrees, east positive; metres): the elevation and the "
     "Moon's fraction come from the sky at the test's time"},
    {"--bf-prime", "bf_prime", &GtOptions::bfPrime, "X", "Beam factor of a prime-focus antenna",
     GtOptionSpec::kShowDefault},
    {"--bf-cass", "bf_cass", &GtOptions::bfCass, "X", "Beam factor of a Cassegrain antenna",
     GtOptionSpec::kShowDefault},
    {"--flux", nullptr, &GtOptions::flux, "A,B,C,D,E,F",
     "Solar flux (sfu) at 1415,2695,2800,4995,8800,15400 MHz; an empty item or \"no data\" is "
     "missing"},
    {"--flux-file", nullptr, &GtOptions::fluxFile, "FILE",
     "Take the flux from a NOAA file: current indices, or solar radio data (7 or 45 days)"},
    {"--station", "station", &GtOptions::station, "NAME",
     "Observatory for --flux-file: learmonth, san-vito, sag-hill, penticton, palehua, or "
     "nearest (solar radio data: the observation nearest the test)",
     GtOptionSpec::kShowDefault},
    {"--flux-day", nullptr, &GtOptions::fluxDay, "YYYY-MM-DD",
     "Day of a solar radio data file to take (default: the day of the test's time)"},
    {"--year", "year", &GtOptions::year, "YYYY",
     "Year for the Cass-A flux decline (default: this year, UTC)"},
    {"--report", nullptr, &GtOptions::report, "FILE",
     "Also add this test to the report FILE (created with its header when new)"},
    {"--flux-uncertainty", nullptr, &GtOptions::fluxUncertainty, "PERCENT",
     "Standard uncertainty of the source's flux density, percent (defaults: Sun 10, Moon "
     "4.34, Cas-A 5)"},
    {"--pressure-hpa", "pressure_hpa", &GtOptions::pressureHpa, "HPA",
     "Barometric pressure at the site, hPa (default: ITU-R P.835's standard atmosphere at the "
     "site's height), for the gases of ITU-R P.676"},
    {"--temperature-c", "temperature_c", &GtOptions::temperatureC, "CELSIUS",
     "Air temperature at the site, degrees Celsius (default: standard atmosphere)"},
    {"--water-vapour-gm3", "water_vapour_gm3", &GtOptions::waterVapourGm3, "GM3",
     "Water vapour density at the site, g/m3 (default: 7.5 at sea level, falling with "
     "height)"},
    {"--flux-pair", nullptr, &GtOptions::fluxPair, "RULE", kFluxPairHelp},
    {"--required-gt", "required_gt", &GtOptions::requiredGt, "DBK",
     "The G/T the antenna must reach (dB/K): meets, does not meet or not decided, with the "
     "expanded uncertainty"},
    {"--antenna-id", "antenna_id", &GtOptions::antennaId, "TEXT",
     "Antenna under test, for --report"},
    {"--ground-station", "ground_station", &GtOptions::groundStation, "ID",
     "The ground station the antenna belongs to, kept in the record (the G/T history's series)"},
    {"--polarization", "polarization", &GtOptions::polarization, "POL",
     "rhcp or lhcp, for --report"},
    {"--transmitter", "transmitter", &GtOptions::transmitter, "STATE",
     "on, off or none, for --report"},
}};

} // namespace qlr::cli
