#pragma once

// The report being written: which file, whether it is open, and the writes themselves.
// Entries are appended to the file as it is on disk, so earlier bytes (and edits the
// user saved meanwhile) stay exactly as they are; nothing is ever written over.

#include <filesystem>
#include <string>

namespace qlr {

class UtcStamp;

namespace msg {
inline constexpr char kCalculateFirst[] = "Please Calculate a G/T before attempting to add to file";
inline constexpr char kNoReport[] = "No report file exists. Please press Add Test To Report button";
inline constexpr char kConfirmCloseOut[] = "Are you sure you are finished testing?";
inline constexpr char kReportFileName[] = "Report file name:  ";
inline constexpr char kTestDataAdded[] = "Test data added to report file ";
inline constexpr char kClosingReport[] = "Closing test report and started a new test report ";
// Followed by the file's name, ": " and the system's reason.
inline constexpr char kCannotWriteReport[] = "Cannot write the report file ";
} // namespace msg

class TestReport {
public:
    struct WriteResult {
        bool ok = true;
        std::string file;   // the file it tried
        std::string reason; // the system's reason when it failed
    };

    explicit TestReport(std::filesystem::path folder = ".") : m_folder(std::move(folder)) {}

    // Names the report from the stamp as it stands (before the command refreshes it) and
    // returns the file the entry goes to; a new report's text starts with its header.
    std::string BeginEntry(const UtcStamp& stamp);
    // Writes the entry (behind the header for a new report) and marks a report as existing.
    WriteResult AddEntry(const std::string& entry);
    // Appends the formula appendix to the open report and closes it.
    WriteResult CloseOut();
    // The file "View Report" shows: the open report, else the last name formed.
    std::string ViewTarget() const { return m_reportOpen ? m_reportPath : m_reportName; }

    // Creates m_reportName (never over an existing file) or appends to m_reportPath.
    WriteResult WriteReport();

    bool m_reportOpen = false;
    bool m_reportExists = false;
    std::string m_reportName;
    std::string m_reportPath;
    std::string m_reportText;

private:
    std::filesystem::path m_folder;
};

// Appends bytes to an existing file; false with the reason when it is missing or cannot
// be written.
bool AppendToFile(const std::filesystem::path& path, const std::string& bytes, std::string* reason);
// Creates a new file with the bytes; false (and nothing touched) when the name is taken or
// the file cannot be made.
bool CreateNewFile(const std::filesystem::path& path, const std::string& bytes,
                   std::string* reason);

} // namespace qlr
