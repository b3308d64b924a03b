#pragma once

// The report being written: which file, whether it is open, and the writes themselves.
// Entries are appended to the file as it is on disk, so earlier bytes (and edits the
// user saved meanwhile) stay exactly as they are; nothing is ever written over.

#include "report_record.h"

#include <filesystem>
#include <string>

namespace qlr {

class UtcStamp;

namespace msg {
inline constexpr char kShorterAntennaId[] = "Please Enter a shorter Antenna ID: ";
inline constexpr char kCalculateFirst[] = "Please Calculate a G/T before attempting to add to file";
inline constexpr char kNoReport[] = "No report file exists. Please press Add Test To Report button";
inline constexpr char kConfirmCloseOut[] = "Are you sure you are finished testing?";
inline constexpr char kReportFileName[] = "Report file name:  ";
inline constexpr char kTestDataAdded[] = "Test data added to report file ";
inline constexpr char kClosingReport[] = "Closing test report and started a new test report ";
// Followed by the file's name, ": " and the system's reason.
inline constexpr char kCannotWriteReport[] = "Cannot write the report file ";
// After that reason, when the open report was removed meanwhile.
inline constexpr char kReportGoneStartsNew[] =
    " The report is gone: Close Out Test Report starts a new report.";
// After that reason, when the appendix could not be written.
inline constexpr char kReportStaysOpen[] =
    " The report stays open: free space (or solve the problem) and close it out again.";
} // namespace msg

class TestReport {
public:
    struct WriteResult {
        bool ok = true;
        bool missing = false; // the open report no longer exists
        std::string file;     // the file it tried
        std::string reason;   // the system's reason when it failed
    };

    explicit TestReport(std::filesystem::path folder = ".") : m_folder(std::move(folder)) {}

    // Names the report from the stamp as it stands (before the command refreshes it) and
    // returns the file the entry goes to; a new report's text starts with its header.
    std::string BeginEntry(const UtcStamp& stamp);
    // Writes the entry (behind the header for a new report) and its record, and marks a
    // report as existing.
    WriteResult AddEntry(const std::string& entry, const RecordLine* record = nullptr);
    // Appends the formula appendix to the open report and closes it. When the appendix
    // cannot be written the report stays open, so that it can be completed later; a report
    // that no longer exists is closed (the next test starts a new one).
    // utc: the stamp of the closing record.
    WriteResult CloseOut(const std::string& utc = {});
    // The file "View Report" shows: the open report, else the last name formed.
    std::string ViewTarget() const { return m_reportOpen ? m_reportPath : m_reportName; }

    // Creates m_reportName (never over another file; after the header when another writer
    // created the same report first) or appends to m_reportPath.
    WriteResult WriteReport(const RecordLine* record = nullptr);

    bool m_reportOpen = false;
    bool m_reportExists = false;
    std::string m_reportName;
    std::string m_reportPath;
    std::string m_reportText;   // what the next write adds, header excluded
    std::string m_reportHeader; // the header a new report starts with; empty when open

private:
    std::filesystem::path m_folder;
};

} // namespace qlr
