#pragma once

// Getting the six flux values into the setup: download NOAA's file (or take the kept
// previous copy), parse it for the chosen observatory, and keep "noaalast.txt" as the
// last parsed file in which the main values were all found.

#include "downloader.h"
#include "flux_choice.h"
#include "flux_file.h"
#include "gt/test_setup.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qlr {

inline constexpr char kNoaaDataFile[] = "noaadata.txt";
inline constexpr char kNoaaLastFile[] = "noaalast.txt";

namespace msg {
inline constexpr char kGoingToNoaa[] = "Going to NOAA website for current Flux data ";
inline constexpr char kLoadingPrevious[] = "Loading previous NOAA Flux file ";
inline constexpr char kFluxTimeStampPrefix[] = "Solar Flux file time stamp: ";
inline constexpr char kCantReachNoaa[] = "Can't reach NOAA website";
inline constexpr char kCantFindPrevious[] = "Can't find the previous Flux file";
// Status lines that say why something did not happen; the reason follows.
inline constexpr char kFluxNotUpdated[] = "Solar flux not updated: ";
// Download reasons decided here rather than by the downloader.
inline constexpr char kNotCurrentIndices[] = "not a current-indices file";
// A kept file that holds the other product: where to open it instead.
inline constexpr char kRadioDataInstead[] =
    " holds NOAA solar radio data: open it with View > Solar flux of recent days";
inline constexpr char kCouldNotBeWritten[] = " could not be written: ";
} // namespace msg

class FluxRetrieval {
public:
    enum class Result {
        Parsed,         // fields filled; post statusLine and show the form
        DownloadFailed, // show kCantReachNoaa, then show the form
        FileMissing,    // show kCantFindPrevious; the form is not shown again
        NotCurrent,     // the file is of another product: show reason; the form stays
    };

    struct Outcome {
        Result result = Result::FileMissing;
        std::string statusLine; // for Parsed: "Solar Flux file time stamp: ..." + two blanks
        std::string reason;     // for DownloadFailed: why, shown beneath the message
        // Lines for the status log whatever the result: a setting that fell back to its
        // default, a copy that could not be kept.
        std::vector<std::string> notices;
    };

    // Whether bytes look like NOAA's current indices file at all: a captive portal's page
    // or a moved address answers with HTML and a success status.
    static bool IsCurrentIndicesFile(std::string_view bytes);

    explicit FluxRetrieval(Downloader& downloader, std::filesystem::path folder = ".");

    // "Get Current Solar Flux": the next run downloads anew.
    void PrepareCurrent() { m_fluxDownloaded = false; }
    // "Use Previous Flux File": the next run parses the kept copy, without a download.
    void PreparePrevious() {
        m_fluxDownloaded = true;
        m_usePreviousFlux = true;
    }

    // Steps 2 to 9 of the routine: choose the file, download if needed, parse it for
    // setup.m_station, fill setup.m_fluxText and state.m_fluxValue, keep the copy.
    Outcome RetrieveSolarFlux(TestSetup& setup, ComputationState& state);

    // The bytes of the file the last run parsed (empty before one): the spectrum shows it,
    // for the day of radio data the values came from.
    const std::string& LastParsedText() const { return m_lastParsed; }
    std::optional<std::int64_t> LastRadioDay() const { return m_lastRadioDay; }

    // "Use these values" of the recent days: the chosen day's values go into the fields as
    // a station click puts them there. The line for the status log.
    std::string UseRadioValues(const FluxChoice& choice, const std::string& fileText,
                               TestSetup& setup, ComputationState& state);

    // Where the values in the fields came from, and the other observatories of that day.
    std::optional<FluxSource> m_fluxSource;
    std::vector<ObservatoryFlux> m_observatories;

    std::string m_fluxFileTime;
    bool m_fluxDownloaded = false;
    bool m_usePreviousFlux = false;
    std::array<bool, 4> m_fluxPresent{}; // 1415, 2695, 4995 and 8800 MHz

private:
    Downloader& m_downloader;
    std::filesystem::path m_folder;
    std::string m_lastParsed;
    std::optional<std::int64_t> m_lastRadioDay;
};

} // namespace qlr
