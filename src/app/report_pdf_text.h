#pragma once

// The acceptance PDF's texts: escaping (for its rich-text parts) and numbers as every part
// of it writes them.

#include "gt/civil_time.h"
#include "report/utc_stamp.h"
#include "report_pdf_chart.h"

#include <QString>
#include <cstdint>
#include <string>

namespace qlr::pdf {

inline constexpr char kNoRecord[] = "no record: uncertainty not available";

inline QString Html(const QString& text) {
    return text.toHtmlEscaped();
}

inline QString Html(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

inline QString Fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals); // QString::number ignores the locale
}

// The test's own time in ISO 8601: from its record, else the entry's UTC line as written.
inline QString TestTime(const PdfRow& r) {
    if (r.record && !r.record->testUtc.empty()) {
        return QString::fromStdString(r.record->testUtc);
    }
    const std::optional<std::int64_t> written = ParseUtcStamp(r.entry.utc);
    return QString::fromStdString(written ? UtcSecondText(*written) : r.entry.utc);
}

inline QString SourceName(std::int32_t source) {
    return source == kSourceMoon    ? QStringLiteral("Moon")
           : source == kSourceCassA ? QStringLiteral("Cas A")
                                    : QStringLiteral("Sun");
}

} // namespace qlr::pdf
