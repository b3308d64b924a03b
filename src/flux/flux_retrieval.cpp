#include "flux_retrieval.h"

#include "file_io.h"

namespace qlr {
namespace {

// Which flux entries (by index) set which m_fluxPresent flag; 2800 and 15400 MHz have none.
constexpr std::array<std::size_t, 4> kPresentIndex = {0, 1, 3, 4};

} // namespace

FluxRetrieval::FluxRetrieval(Downloader& downloader, std::filesystem::path folder)
    : m_downloader(downloader), m_folder(std::move(folder)) {}

FluxRetrieval::Outcome FluxRetrieval::RetrieveSolarFlux(TestSetup& setup, ComputationState& state) {
    Outcome outcome;
    std::filesystem::path file = m_folder / kNoaaDataFile;
    if (m_usePreviousFlux) {
        m_usePreviousFlux = false;
        file = m_folder / kNoaaLastFile;
    } else if (!m_fluxDownloaded) {
        std::string body;
        // The download replaces noaadata.txt only when it is complete, so a failure never
        // damages the copy already there.
        if (!m_downloader.Download(body, outcome.reason) ||
            !ReplaceFileAtomically(file, body, &outcome.reason)) {
            outcome.result = Result::DownloadFailed;
            return outcome;
        }
        m_fluxDownloaded = true;
        m_fluxPresent = {};
    }

    const std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) {
        outcome.result = Result::FileMissing;
        return outcome;
    }
    const FluxReading reading = ParseFluxFile(*bytes, setup.m_station);
    m_fluxFileTime = reading.timeStamp;
    outcome.statusLine = msg::kFluxTimeStampPrefix + reading.timeStamp + "  ";
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        setup.m_fluxText[i] = reading.entries[i].text;
        state.m_fluxValue[i] = reading.entries[i].value;
    }
    for (std::size_t flag = 0; flag < kPresentIndex.size(); ++flag) {
        if (reading.entries[kPresentIndex[flag]].found) {
            m_fluxPresent[flag] = true;
        }
    }
    if (m_fluxPresent == std::array<bool, 4>{true, true, true, true}) {
        // Replaced atomically: a crash mid-write never leaves a torn copy.
        ReplaceFileAtomically(m_folder / kNoaaLastFile, *bytes);
    }
    outcome.result = Result::Parsed;
    return outcome;
}

} // namespace qlr
