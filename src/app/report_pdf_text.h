#pragma once

// The acceptance PDF's texts: escaping and numbers as every part of it writes them.

#include "report_pdf_chart.h"

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <string>

namespace qlr::pdf {

// Where a new section starts a page (each section is laid out on its own), and how each
// section's document opens.
inline constexpr char kNewSection[] = "<!--section-->";
inline constexpr char kBodyStart[] =
    "<html><body style='font-family: DejaVu Sans; font-size: 9pt'>";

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
    const QJsonValue t = r.record ? r.record->value(QStringLiteral("test_utc")) : QJsonValue();
    return t.isString() ? Html(t.toString()) : Html(r.entry.utc);
}

inline QString SourceName(std::int32_t source) {
    return source == kSourceMoon    ? QStringLiteral("Moon")
           : source == kSourceCassA ? QStringLiteral("Cas A")
                                    : QStringLiteral("Sun");
}

// A list of <li> items under its heading, a new section every perSection items (a long
// list is laid out a page at a time); the heading repeats with "(continued)".
inline QString ListInSections(const QString& title, const QString& items, int perSection = 30) {
    QString out = QStringLiteral("<h3>") + title + QStringLiteral("</h3><ul>");
    qsizetype from = 0;
    for (int count = 1;; ++count) {
        qsizetype end = items.indexOf(QStringLiteral("</li>"), from);
        if (end < 0) {
            out += items.mid(from);
            break;
        }
        end += 5;
        out += items.mid(from, end - from);
        from = end;
        if (count % perSection == 0 && from < items.size()) {
            out += QStringLiteral("</ul>") + QString::fromLatin1(kNewSection) +
                   QStringLiteral("<h3>") + title + QStringLiteral(" (continued)</h3><ul>");
        }
    }
    return out + QStringLiteral("</ul>");
}

} // namespace qlr::pdf
