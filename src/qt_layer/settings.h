#pragma once

// The program's settings: their keys and defaults, in one place. They live in the
// desktop's settings store under the organisation and application names the shell sets.

#include "gt/gas_judgement.h"
#include "gt/judgement.h"
#include "instrument/scpi_session.h"
#include "rotator/rotator.h"

#include "gt/flux_interval.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <string>

namespace qlr::qt_layer::settings {

// The whole address of NOAA's current space-weather indices file.
inline constexpr char kNoaaUrlKey[] = "noaa/url";
inline constexpr char kNoaaUrlDefault[] =
    "https://services.swpc.noaa.gov/text/current-space-weather-indices.txt";
// The whole address of NOAA's solar radio data (the flux of the last seven days).
inline constexpr char kNoaaRadioUrlKey[] = "noaa/radio_data_url";
inline constexpr char kNoaaRadioUrlDefault[] =
    "https://services.swpc.noaa.gov/text/solar_radio_flux.txt";
// Seconds a download may take in all.
inline constexpr char kNoaaTimeoutKey[] = "noaa/timeout_s";
inline constexpr int kNoaaTimeoutDefault = 30;
inline constexpr int kNoaaTimeoutMin = 1;
inline constexpr int kNoaaTimeoutMax = 3600;

// The program that opens reports, given the file as its one argument; empty: the
// desktop's default application for the file.
inline constexpr char kReportEditorKey[] = "report/editor";

// The standard uncertainty of each source's flux density, percent; unset keys keep the
// defaults of SourceFluxUncertainty, values that are not a number of 0 or more too.
inline constexpr char kSunFluxUncertaintyKey[] = "uncertainty/sun_percent";
inline constexpr char kMoonFluxUncertaintyKey[] = "uncertainty/moon_percent";
inline constexpr char kCassAFluxUncertaintyKey[] = "uncertainty/cass_a_percent";

// The instrument that measures the noise rise (Tools > Measure noise rise).
inline constexpr char kInstrumentHostKey[] = "instrument/host";
inline constexpr char kInstrumentPortKey[] = "instrument/port";
inline constexpr char kInstrumentTimeoutKey[] = "instrument/timeout_ms";
inline constexpr char kInstrumentReadingsKey[] = "instrument/readings";
inline constexpr char kInstrumentPresetKey[] = "instrument/preset"; // or "custom"
inline constexpr char kInstrumentSetupKey[] = "instrument/setup";   // custom set-up command
inline constexpr char kInstrumentQueryKey[] = "instrument/query";   // custom reading query

struct InstrumentSettings {
    QString host;
    int port = instrument::kDefaultPort;
    int timeoutMs = instrument::kDefaultTimeoutMs;
    int readings = instrument::kDefaultReadings;
    QString preset = QStringLiteral("keysight-noise-marker");
    QString setup;
    QString query;
};
InstrumentSettings Instrument();
void SetInstrument(const InstrumentSettings& instrument);

// The rotator controller of hands-free tests (Tools > Automatic test...): rotctld's port.
inline constexpr char kRotatorHostKey[] = "rotator/host";
inline constexpr char kRotatorPortKey[] = "rotator/port";
struct RotatorSettings {
    QString host;
    int port = rotator::kDefaultPort;
};
RotatorSettings Rotator();
void SetRotator(const RotatorSettings& rotator);

// The station's place, for the sky (Edit > Site...).
inline constexpr char kSiteNameKey[] = "site/name";
inline constexpr char kGroundStationKey[] = "site/ground_station";
inline constexpr char kSiteLatitudeKey[] = "site/latitude_deg";
inline constexpr char kSiteLongitudeKey[] = "site/longitude_deg"; // east positive
inline constexpr char kSiteHeightKey[] = "site/height_m";         // above the ellipsoid
// The surface air measured there, for the gases; absent: the standard atmosphere.
inline constexpr char kSitePressureKey[] = "site/pressure_hpa";
inline constexpr char kSiteTemperatureKey[] = "site/temperature_c";
inline constexpr char kSiteWaterVapourKey[] = "site/water_vapour_gm3";

struct SiteSettings {
    QString name;
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    double heightM = 0;
    SurfaceAirInput air;
};
// Nothing when no place is set or a stored value is not a number in its range.
std::optional<SiteSettings> Site();
// The ground station the antennas belong to, for each test's record ("" when unset).
QString GroundStation();
void SetGroundStation(const QString& id);
void SetSite(const SiteSettings& site);
// Why a place cannot be a station, and the field at fault, or nothing when it can.
enum class SiteField { kLatitude, kLongitude, kHeight };
struct SiteFault {
    SiteField field;
    QString text;
};
std::optional<SiteFault> SiteProblem(double latitudeDeg, double longitudeDeg, double heightM);

// The acceptance report's PDF: who signs it, and the paper ("a4" or "letter").
inline constexpr char kReportLaboratoryKey[] = "report/laboratory";
inline constexpr char kReportAddressKey[] = "report/address";
inline constexpr char kReportCustomerKey[] = "report/customer";
inline constexpr char kReportTestedByKey[] = "report/tested_by";
inline constexpr char kReportCheckedByKey[] = "report/checked_by";
inline constexpr char kReportAuthorisedByKey[] = "report/authorised_by";
inline constexpr char kReportPageSizeKey[] = "report/page_size";
QString ReportSetting(const char* key);

// Which NOAA flux pair gives the Sun's figure: "table" (the default) or "bracketing".
inline constexpr char kFluxPairKey[] = "flux/pair";
FluxPairRule FluxPairSetting();
void SetFluxPairSetting(FluxPairRule rule);

QString NoaaUrl();
QString NoaaRadioUrl();
SourceFluxUncertainty SourceFluxUncertaintySetting();
QString ReportEditor();
// The stored value, unchecked: see TimeoutSeconds.
QVariant NoaaTimeoutSetting();
// A time-out setting as seconds: a whole number in 1..3600, else the default with a line
// for the status log in problem.
int TimeoutSeconds(const QVariant& setting, std::string* problem);

} // namespace qlr::qt_layer::settings
