#pragma once

// Getting the six flux values into the setup: download NOAA's file (or take the kept
// previous copy), parse it for the chosen observatory, and keep "noaalast.txt" as the
// last parsed file in which the main values were all found.

#include "downloader.h"
#include "flux_file.h"
#include "gt/test_setup.h"

#include <array>
#include <filesystem>
#include <string>

namespace qlr {

inline constexpr char kNoaaDataFile[] = "noaadata.txt";
inline constexpr char kNoaaLastFile[] = "noaalast.txt";

namespace msg {
inline constexpr char kGoingToNoaa[] = "Going to NOAA website for current Flux data ";
inline constexpr char kLoadingPrevious[] = "Loading previous NOAA Flux file ";
inline constexpr char kFluxTimeStampPrefix[] = "Solar Flux file time stamp: ";
inline constexpr char kCantReachNoaa[] = "Can't reach NOAA website";
inline constexpr char kCantFindPrevious[] = "Can't find the previous Flux file";
} // namespace msg

class FluxRetrieval {
public:
    enum class Result {
        Parsed,         // fields filled; post statusLine and show the form
        DownloadFailed, // show kCantReachNoaa, then show the form
        FileMissing,    // show kCantFindPrevious; the form is not shown again
    };

    struct Outcome {
        Result result = Result::FileMissing;
        std::string statusLine; // for Parsed: "Solar Flux file time stamp: ..." + two blanks
        std::string reason;     // for DownloadFailed: why, for logs
    };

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

    std::string m_fluxFileTime;
    bool m_fluxDownloaded = false;
    bool m_usePreviousFlux = false;
    std::array<bool, 4> m_fluxPresent{}; // 1415, 2695, 4995 and 8800 MHz

private:
    Downloader& m_downloader;
    std::filesystem::path m_folder;
};

} // namespace qlr
