/*
 * Moves the report options into the test's setup, reads the clock, and puts a finished entry on
 * disk. Option texts are checked before they are stored, and a bad one ends in UsageError; a
 * failed write ends in FileError. The write tries to create the report first and appends only when
 * the file is already there, with the same callback supplying the record line either way.
 */
#include "gt_evaluation.h"

// A test's report entry from gt's options: the fields the form insists on, the test's
// time, and the entry with its record line appended to the report.

#include "cli_support.h"
#include "gt/words.h"
#include "gt_command.h"
#include "report/report_file.h"
#include "report/report_text.h"
#include "report/utc_stamp.h"
#include "system/clock.h"
#include "system/system.h"

#include <array>
#include <cerrno>
#include <filesystem>

namespace qlr::cli {

// What the form insists on before a test is calculated, needed here for the entry.
void ReadReportOptions(const GtOptions& o, TestSetup& setup) {
    // Checked in this order, so with all three empty the message names --antenna-id.
    for (const auto& [option, value] :
         {std::pair{"--antenna-id", &o.antennaId}, std::pair{"--polarization", &o.polarization},
          std::pair{"--transmitter", &o.transmitter}}) {
        if (value->empty()) {
            throw UsageError(std::string(option) + " is required with --report");
        }
    }
    RequireOneLine("--antenna-id", o.antennaId);
    if (const std::optional<std::string> problem = AntennaIdProblem(o.antennaId)) {
        throw UsageError("--antenna-id: " + *problem);
    }
    setup.m_antennaId = o.antennaId;
    // Choice gives the word's place in the list, so the order of the words is also the stored
    // code.
    setup.m_polarization =
        static_cast<std::uint8_t>(Choice("--polarization", o.polarization, words::kPolarizations));
    setup.m_transmitter = Choice("--transmitter", o.transmitter, words::kTransmitters);
    setup.m_polarizationSet = 1;
    setup.m_transmitterSet = 1;
}

std::int64_t UtcNowSeconds() {
    return SystemClock().NowUtcSeconds();
}

UtcStamp UtcNow() {
    UtcStamp stamp;
    stamp.UpdateUtcStamp(SystemClock());
    return stamp;
}

UtcStamp UtcAt(std::int64_t utcSeconds) {
    // A clock that stands still, so that a given time goes through the same conversion as the
    // present one in UtcNow.
    class FixedTime final : public Clock {
    public:
        explicit FixedTime(std::int64_t seconds) : seconds_(seconds) {}
        std::int64_t NowUtcSeconds() const override { return seconds_; }

    private:
        std::int64_t seconds_;
    };
    UtcStamp stamp;
    stamp.UpdateUtcStamp(FixedTime(utcSeconds));
    return stamp;
}

void AppendEntryToReport(const std::string& file, const std::string& entry,
                         const Evaluation& evaluation, const std::string& utc) {
    const std::filesystem::path path = system::Utf8Path(file);
    // Read once, so both attempts below record the same time.
    const std::int64_t writtenUtc = SystemClock().NowUtcSeconds();
    const RecordLine record = [&](int index, std::int64_t reportSize) {
        return TestRecordLine(evaluation, utc, index, reportSize, writtenUtc);
    };
    // Creating first, instead of asking whether the file exists, leaves no gap in which another
    // process could create it. Only EEXIST leads to appending; other errors are reported.
    FileWrite written =
        CreateReportFile(path, ReportHeader(system::Utf8Name(path.filename())), entry, &record);
    if (!written.ok && written.error == EEXIST) {
        // An existing report, whatever its header.
        written = AppendToFile(path, entry, &record);
    }
    if (!written.ok) {
        throw FileError("cannot write " + file + ": " + written.reason);
    }
}

} // namespace qlr::cli
