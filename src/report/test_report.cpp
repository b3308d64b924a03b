#include "test_report.h"

#include "formula_appendix.h"
#include "report_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qlr {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool WriteAll(File file, const std::string& bytes, std::string* reason) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    const bool flushed = std::fflush(file.get()) == 0;
    if (!written || !flushed) {
        *reason = std::strerror(errno);
        return false;
    }
    if (std::fclose(file.release()) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool AppendToFile(const std::filesystem::path& path, const std::string& bytes,
                  std::string* reason) {
    errno = 0;
    // "r+b" never creates: a report that disappeared is an error, not a new empty file.
    File file(std::fopen(path.string().c_str(), "r+b"), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        *reason = std::strerror(errno ? errno : EIO);
        return false;
    }
    return WriteAll(std::move(file), bytes, reason);
}

bool CreateNewFile(const std::filesystem::path& path, const std::string& bytes,
                   std::string* reason) {
    errno = 0;
    // "x": fail rather than empty a file that already has this name.
    File file(std::fopen(path.string().c_str(), "wbx"), &std::fclose);
    if (!file) {
        *reason = std::strerror(errno ? errno : EIO);
        return false;
    }
    return WriteAll(std::move(file), bytes, reason);
}

std::string TestReport::BeginEntry(const UtcStamp& stamp) {
    m_reportName = ReportFileName(stamp);
    m_reportText = m_reportOpen ? std::string() : ReportHeader(m_reportName);
    return m_reportOpen ? m_reportPath : m_reportName;
}

TestReport::WriteResult TestReport::AddEntry(const std::string& entry) {
    m_reportExists = true;
    m_reportText += entry;
    return WriteReport();
}

TestReport::WriteResult TestReport::CloseOut() {
    m_reportExists = false;
    m_reportText = FormulaAppendix();
    WriteResult result = WriteReport();
    m_reportOpen = false;
    return result;
}

TestReport::WriteResult TestReport::WriteReport() {
    WriteResult result;
    if (m_reportOpen) {
        result.file = m_reportPath;
        result.ok = AppendToFile(m_folder / m_reportPath, m_reportText, &result.reason);
        return result;
    }
    result.file = m_reportName;
    result.ok = CreateNewFile(m_folder / m_reportName, m_reportText, &result.reason);
    if (result.ok) {
        m_reportOpen = true;
        m_reportPath = m_reportName;
    }
    return result;
}

} // namespace qlr
