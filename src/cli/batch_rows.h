#pragma once

// The rows of a campaign: the columns a header names, a row's cells as the options of
// "gt", and a computed row as a line of CSV or JSON.

#include "gt_command.h"
#include "gt_evaluation.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qlr::cli {

// Columns: the gt option names without dashes, "_" for "-", plus the flux values, the
// time of the measurement and an identifier echoed to the output.
enum Column {
    kSource,
    kDelta,
    kAntenna,
    kSize,
    kElevation,
    kFrequency,
    kMoonFraction,
    kBfPrime,
    kBfCass,
    kYear,
    kAntennaId,
    kPolarization,
    kTransmitter,
    kStation,
    kFlux1415,
    kFlux2695,
    kFlux2800,
    kFlux4995,
    kFlux8800,
    kFlux15400,
    kTime,
    kId,
    kLatitude, // the station's place: the sky fills elevation and Moon fraction
    kLongitude,
    kHeight,
    kDeltaReadings, // separated by ";", as several readings in delta
    kPressureHpa,   // the site's surface air, for the gases
    kTemperatureC,
    kWaterVapourGm3,
    kRequiredGt,    // the decision against it
    kGroundStation, // the station the antenna belongs to, for the record
    kColumnCount
};
constexpr std::array<const char*, kColumnCount> kColumnNames = {"source",
                                                                "delta",
                                                                "antenna",
                                                                "size",
                                                                "elevation",
                                                                "frequency",
                                                                "moon_fraction",
                                                                "bf_prime",
                                                                "bf_cass",
                                                                "year",
                                                                "antenna_id",
                                                                "polarization",
                                                                "transmitter",
                                                                "station",
                                                                "flux_1415",
                                                                "flux_2695",
                                                                "flux_2800",
                                                                "flux_4995",
                                                                "flux_8800",
                                                                "flux_15400",
                                                                "time",
                                                                "id",
                                                                "latitude",
                                                                "longitude",
                                                                "height",
                                                                "delta_readings",
                                                                "pressure_hpa",
                                                                "temperature_c",
                                                                "water_vapour_gm3",
                                                                "required_gt",
                                                                "ground_station"};

inline constexpr char kCsvHeader[] =
    "row,id,source,gt,gt_display,beam_factor,flux_interval,warnings,"
    "published_gt,published_difference_db,"
    "expanded_uncertainty_db,error\n";
// With --flux-file, where the solar flux came from stands before the error.
inline constexpr char kCsvHeaderWithFlux[] =
    "row,id,source,gt,gt_display,beam_factor,flux_interval,warnings,"
    "published_gt,published_difference_db,"
    "expanded_uncertainty_db,flux_day,flux_station,flux_age_h,error\n";

// Where each column stands in the rows; refuses unknown and doubled names (UsageError).
class BatchColumns {
public:
    static BatchColumns FromHeader(const std::vector<std::string_view>& header);

    std::size_t Width() const { return width_; }
    bool Has(Column column) const { return at_[column] >= 0; }
    // The row's cell of a column, empty when the header has no such column.
    std::string_view Cell(const std::vector<std::string_view>& cells, Column column) const {
        const int i = at_[column];
        return i >= 0 && static_cast<std::size_t>(i) < cells.size()
                   ? cells[static_cast<std::size_t>(i)]
                   : std::string_view();
    }
    // The row's cells as gt's options, written over options, which start as the defaults
    // (year and station from the command line): an empty cell gives its default back.
    // UsageError in gt's words when a cell is wrong.
    void Options(const std::vector<std::string_view>& cells, const GtOptions& defaults,
                 GtOptions& options) const;
    // The row's time column as seconds since 1970, if it has one (UsageError if wrong).
    std::optional<std::int64_t> Time(const std::vector<std::string_view>& cells) const;

private:
    std::array<int, kColumnCount> at_{};
    // The header's columns that are gt options as they stand: where, and which option.
    std::vector<std::pair<std::size_t, std::string GtOptions::*>> optionCells_;
    std::size_t width_ = 0;
};

// One output row: the evaluation when the row computed, else its error.
struct BatchRow {
    std::size_t number = 0;
    std::string_view id;
    std::string_view source; // as the row gave it, when it did not compute
    const GtEvaluation* evaluation = nullptr;
    std::string_view error;
    bool fluxColumns = false; // flux_day, flux_station, flux_age_h (with --flux-file)
};

void AppendCsvLine(std::string& out, const BatchRow& row);
std::string JsonLine(const BatchRow& row);

} // namespace qlr::cli
