/*
 * Brings flux values into the setup from one of two places: a NOAA current-indices file on disk,
 * or a day of radio data the user chose. RetrieveSolarFlux picks or downloads the file, checks its
 * product, parses it for the setup's station and then fills the fields. UseRadioValues fills the
 * same fields from a finished choice. Both also record the source, the file time and the parsed
 * text, so the members describe whatever is in the fields. The Prepare calls set the two flags
 * that steer the next run.
 */
#include "flux_retrieval.h"

#include "file_io.h"
#include "flux_file.h"
#include "flux_product.h"
#include "gt/civil_time.h"

namespace qlr {
namespace {

// Which flux entries (by index) set which m_fluxPresent flag; 2800 and 15400 MHz have none.
constexpr std::array<std::size_t, 4> kPresentIndex = {0, 1, 3, 4};

} // namespace

bool FluxRetrieval::IsCurrentIndicesFile(std::string_view bytes) {
    return RecognizeFluxProduct(bytes) == FluxProduct::kCurrentIndices;
}

namespace {

// The product line alone is not a whole file: an answer cut after it must not replace the
// kept copy. The flux section is what this program reads.
bool HoldsFluxSection(std::string_view bytes) {
    constexpr std::string_view kSection = ":Solar_Radio_Flux:";
    // Goes on past a mention in the middle of a line, since the section mark counts only at the
    // start of one.
    for (std::size_t at = bytes.find(kSection); at != std::string_view::npos;
         at = bytes.find(kSection, at + 1)) {
        if (at == 0 || bytes[at - 1] == '\n' || bytes[at - 1] == '\r') {
            return true;
        }
    }
    return false;
}

std::string CouldNotBeWritten(const char* file, const std::string& why) {
    return std::string(file) + msg::kCouldNotBeWritten + why;
}

} // namespace

// The downloader is kept by reference and must outlive this object.
FluxRetrieval::FluxRetrieval(Downloader& downloader, std::filesystem::path folder)
    : m_downloader(downloader), m_folder(std::move(folder)) {}

// The failure returns all come before the fields are filled, so a failed run leaves the setup, the
// state and the recorded source as they were.
FluxRetrieval::Outcome FluxRetrieval::RetrieveSolarFlux(TestSetup& setup, ComputationState& state) {
    Outcome outcome;
    std::filesystem::path file = m_folder / kNoaaDataFile;
    if (m_usePreviousFlux) {
        // The request holds for one run; it is cleared before the file is read, so a missing file
        // uses it up as well.
        m_usePreviousFlux = false;
        file = m_folder / kNoaaLastFile;
    } else if (!m_fluxDownloaded) {
        std::string body;
        const bool downloaded = m_downloader.Download(body, outcome.reason);
        // Taken before success is judged, so the notices reach the log after a failed download
        // too.
        for (std::string& notice : m_downloader.TakeNotices()) {
            outcome.notices.push_back(std::move(notice));
        }
        if (downloaded && (!IsCurrentIndicesFile(body) || !HoldsFluxSection(body))) {
            outcome.reason = msg::kNotCurrentIndices;
        }
        // The download replaces noaadata.txt only when it is complete and plausible, so a
        // failure never damages the copy already there.
        std::string why;
        if (downloaded && outcome.reason.empty() && !ReplaceFileAtomically(file, body, &why)) {
            outcome.reason = CouldNotBeWritten(kNoaaDataFile, why);
        }
        // A reason counts as failure even when the download itself succeeded: the body may be the
        // wrong product or the write may have failed.
        if (!downloaded || !outcome.reason.empty()) {
            outcome.result = Result::DownloadFailed;
            return outcome;
        }
        // Set only once the new file is in place, so after a failure the next run tries the
        // download again. The flags belong to the replaced file and start afresh.
        m_fluxDownloaded = true;
        m_fluxPresent = {};
    }

    const std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) {
        outcome.result = Result::FileMissing;
        return outcome;
    }
    if (!IsCurrentIndicesFile(*bytes)) {
        // Never read through the column windows: another product gives wrong numbers.
        outcome.result = Result::NotCurrent;
        outcome.reason =
            file.filename().string() + (RecognizeFluxProduct(*bytes) == FluxProduct::kSolarRadioData
                                            ? std::string(msg::kRadioDataInstead)
                                            : ": " + std::string(msg::kNotAFluxFile));
        return outcome;
    }
    const FluxReading reading = ParseFluxFile(*bytes, setup.m_station);
    m_lastParsed = *bytes;
    // No radio day applies to a current-indices file, so one left from UseRadioValues must go.
    m_lastRadioDay.reset();
    m_fluxSource = FluxSource{std::string(FluxProductName(FluxProduct::kCurrentIndices)),
                              reading.timeStamp,
                              NoaaIssueTime(reading.timeStamp),
                              std::nullopt,
                              setup.m_station,
                              std::nullopt};
    m_observatories.clear();
    m_fluxFileTime = reading.timeStamp;
    outcome.statusLine = msg::kFluxTimeStampPrefix + reading.timeStamp + "  ";
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        setup.m_fluxText[i] = reading.entries[i].text;
        state.m_fluxValue[i] = reading.entries[i].value;
    }
    // Flags are only set here, so runs for several stations on one download add up. Index 2 (2800
    // MHz) and index 5 (15400 MHz) do not count.
    for (std::size_t flag = 0; flag < kPresentIndex.size(); ++flag) {
        if (reading.entries[kPresentIndex[flag]].found) {
            m_fluxPresent[flag] = true;
        }
    }
    if (m_fluxPresent == std::array<bool, 4>{true, true, true, true}) {
        // Replaced atomically: a crash mid-write never leaves a torn copy.
        std::string why;
        if (!ReplaceFileAtomically(m_folder / kNoaaLastFile, *bytes, &why)) {
            // Failing to keep the copy is only a notice; the values are already in the fields and
            // the result stays Parsed.
            outcome.notices.push_back(CouldNotBeWritten(kNoaaLastFile, why));
        }
    }
    outcome.result = Result::Parsed;
    return outcome;
}

// The choice must carry a day number and an observation time, because the status line reads both.
// The files on disk and the download flags are left alone.
std::string FluxRetrieval::UseRadioValues(const FluxChoice& choice, const std::string& fileText,
                                          TestSetup& setup, ComputationState& state) {
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        setup.m_fluxText[i] = choice.entries[i].text;
        state.m_fluxValue[i] = choice.entries[i].value;
    }
    setup.m_station = choice.source.station;
    m_fluxFileTime = choice.fluxFileTime;
    m_fluxSource = choice.source;
    m_observatories = choice.observatories;
    m_lastParsed = fileText;
    m_lastRadioDay = choice.source.dayNumber;
    return "Solar flux of " + DayText(*choice.source.dayNumber) + ", " +
           StationName(choice.source.station).data() + " (observed " +
           UtcMinuteText(*choice.source.observedUtc) + ", NOAA solar radio data issued " +
           choice.source.issued + ")  ";
}

} // namespace qlr
