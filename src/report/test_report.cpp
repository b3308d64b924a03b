/*
 * Holds the state of the current report and turns it into file writes. BeginEntry forms the name
 * and header, AddEntry adds the entry's text, and both AddEntry and CloseOut write through
 * WriteReport. BeginEntry must come before each AddEntry: it clears the previous entry's text,
 * which would otherwise be written again.
 */
#include "test_report.h"

#include "formula_appendix.h"
#include "report_file.h"
#include "report_text.h"

namespace qlr {

std::string TestReport::BeginEntry(const UtcStamp& stamp) {
    m_reportName = ReportFileName(stamp);
    m_reportHeader = m_reportOpen ? std::string() : ReportHeader(m_reportName);
    m_reportText.clear();
    return m_reportOpen ? m_reportPath : m_reportName;
}

TestReport::WriteResult TestReport::AddEntry(const std::string& entry, const RecordLine* record) {
    m_reportExists = true;
    m_reportText += entry;
    return WriteReport(record);
}

TestReport::WriteResult TestReport::CloseOut(const std::string& utc) {
    // Assigned, not appended, so a close-out repeated after a failure does not carry the appendix
    // twice.
    m_reportText = FormulaAppendix();
    const RecordLine closing = [&utc](int, std::int64_t) { return CloseOutRecordLine(utc); };
    WriteResult result = WriteReport(&closing);
    if (result.ok || result.missing) {
        m_reportExists = false;
        m_reportOpen = false;
    }
    return result;
}

TestReport::WriteResult TestReport::WriteReport(const RecordLine* record) {
    WriteResult result;
    FileWrite written;
    if (m_reportOpen) {
        result.file = m_reportPath;
        written = AppendToFile(m_folder / m_reportPath, m_reportText, record);
    } else {
        result.file = m_reportName;
        written = CreateReportFile(m_folder / m_reportName, m_reportHeader, m_reportText, record);
        // Only a successful creation opens the report; after a failure the next BeginEntry forms a
        // name and header afresh.
        if (written.ok) {
            m_reportOpen = true;
            m_reportPath = m_reportName;
        }
    }
    result.ok = written.ok;
    result.missing = written.missing && m_reportOpen;
    result.reason = written.reason;
    return result;
}

} // namespace qlr
