#include "report_pdf.h"

#include "report_pdf_chart.h"
#include "report_pdf_results.h"
#include "report_pdf_text.h"

#include "platform/paths.h"
#include "platform/settings.h"
#include "report/formula_appendix.h"
#include "report/report_file.h"
#include "report/report_reader.h"
#include "report/report_record.h"
#include "version.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace qlr {
namespace {

using pdf::Fixed;
using pdf::Html;
using pdf::kNoRecord;
using pdf::TestTime;

// A record line longer than this is not one the program wrote: passed over, said.
constexpr qint64 kMaxRecordLineBytes = qint64{1} << 20;

// The records of the report's entries by entry index; unreadable counts the lines passed
// over for their length. Memory stays within one line's bound whatever the file holds.
std::map<int, QJsonObject> ReadRecords(const QString& reportPath, int& unreadable) {
    std::map<int, QJsonObject> records;
    unreadable = 0;
    QFile file(reportPath + QStringLiteral(".jsonl"));
    if (!file.open(QIODevice::ReadOnly)) {
        return records;
    }
    while (!file.atEnd()) {
        // readLine(n) takes at most n - 1 bytes: a line of the bound and its end fit.
        const QByteArray line = file.readLine(kMaxRecordLineBytes + 2);
        if (line.size() > kMaxRecordLineBytes && !line.endsWith('\n')) {
            ++unreadable;
            while (!file.atEnd() && !file.readLine(kMaxRecordLineBytes + 2).endsWith('\n')) {
            }
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("kind")).toString() == QStringLiteral("test")) {
            records[o.value(QStringLiteral("entry")).toInt()] = o;
        }
    }
    return records;
}

} // namespace

QString DefaultPdfPath(const QString& reportPath) {
    const QFileInfo info(reportPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
}

bool ExportReportPdf(const QString& reportPath, const QString& pdfPath, QString* error) {
    // The PDF never takes the place of the report or its record (a link or another name
    // for the same file included).
    for (const QString& kept : {reportPath, reportPath + QStringLiteral(".jsonl")}) {
        std::error_code same;
        if (std::filesystem::equivalent(platform::PathOf(kept), platform::PathOf(pdfPath), same)) {
            *error = QStringLiteral("%1 is %2: the PDF would take its place").arg(pdfPath, kept);
            return false;
        }
    }
    std::vector<PdfRow> rows;
    std::string reason;
    int starts = 0;
    const std::optional<int> skipped = ReadReportFile(
        platform::PathOf(reportPath),
        [&](ReportEntry&& e) {
            rows.push_back({std::move(e), std::nullopt});
        },
        &reason);
    if (!skipped) {
        *error =
            QStringLiteral("cannot read %1: %2").arg(reportPath, QString::fromStdString(reason));
        return false;
    }
    starts = CountReportEntries(platform::PathOf(reportPath));
    if (starts == 0) {
        *error = QStringLiteral("%1 has no test entries: nothing to export").arg(reportPath);
        return false;
    }
    int unreadable = 0;
    const std::map<int, QJsonObject> records = ReadRecords(reportPath, unreadable);
    for (PdfRow& r : rows) {
        const auto found = records.find(r.entry.index);
        if (found != records.end() &&
            found->second.value(QStringLiteral("utc")).toString().toStdString() == r.entry.utc) {
            r.record = found->second;
        }
    }
    const QString name = QFileInfo(reportPath).fileName();

    // Title block.
    std::set<std::string> antennas;
    for (const PdfRow& r : rows) {
        antennas.insert(r.entry.antennaId);
    }
    QStringList antennaList;
    for (const std::string& a : antennas) {
        antennaList << Html(a);
    }
    // Where the tests were made: the sites their records name (never this machine's).
    QStringList locations;
    for (const PdfRow& r : rows) {
        const QJsonValue site = r.record ? r.record->value(QStringLiteral("site")) : QJsonValue();
        if (site.isObject()) {
            const QJsonObject s = site.toObject();
            const QString place =
                QStringLiteral("%1 (%2, %3, %4 m)")
                    .arg(Html(s.value(QStringLiteral("name")).toString()),
                         Fixed(s.value(QStringLiteral("latitude_deg")).toDouble(), 4),
                         Fixed(s.value(QStringLiteral("longitude_deg")).toDouble(), 4),
                         Fixed(s.value(QStringLiteral("height_m")).toDouble(), 0));
            if (!locations.contains(place)) {
                locations << place;
            }
        }
    }
    const auto setting = [](const char* key) {
        const QString value = platform::settings::ReportSetting(key);
        return value.isEmpty() ? QStringLiteral("______________________________") : Html(value);
    };
    QString html;
    html += QStringLiteral("<h2>G/T acceptance test report</h2><table cellpadding='2'>");
    const auto field = [&html](const QString& label, const QString& value) {
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(label, value);
    };
    field(QStringLiteral("Report"), Html(QFileInfo(reportPath).completeBaseName()) +
                                        QStringLiteral(" (") + Html(name) + QStringLiteral(")"));
    field(QStringLiteral("Date of issue"),
          QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));
    field(QStringLiteral("Laboratory"), setting(platform::settings::kReportLaboratoryKey));
    field(QStringLiteral("Address"), setting(platform::settings::kReportAddressKey));
    field(QStringLiteral("Customer"), setting(platform::settings::kReportCustomerKey));
    field(QStringLiteral("Location"), locations.isEmpty()
                                          ? QStringLiteral("not recorded with the tests")
                                          : locations.join(QStringLiteral("; ")));
    field(QStringLiteral("Items tested"), antennaList.join(QStringLiteral(", ")));
    field(QStringLiteral("First test (UTC)"),
          rows.empty() ? QStringLiteral("-") : TestTime(rows.front()));
    field(QStringLiteral("Last test (UTC)"),
          rows.empty() ? QStringLiteral("-") : TestTime(rows.back()));
    field(QStringLiteral("Program"), QStringLiteral(QLR_PRODUCT_NAME " " QLR_VERSION));
    html += QStringLiteral("</table><p>The results relate only to the items tested.</p>");

    html += QStringLiteral(
        "<h3>Method</h3><p>Y-factor method: the rise in receiver noise from cold sky to the "
        "Sun, the Moon or Cassiopeia A gives the antenna's G/T with the source's flux density, "
        "corrected for the atmosphere and for the source's size against the beam (aperture "
        "correction). The Sun's flux is NOAA's solar radio flux at the two NOAA frequencies "
        "around the test frequency, interpolated on a power law (data provided by NOAA); the "
        "Moon's by its brightness temperature model at the illuminated fraction; Cas A's by "
        "its flux density with its secular decline. The formulas, as computed, follow the "
        "results. The "
        "expanded uncertainty U is given for about 95 % with the coverage factor k of Student's "
        "t at the effective degrees of freedom nu_eff (Welch-Satterthwaite; k = 2 when only "
        "type B terms are known).</p>");

    // Results, the decision rule and each test's budget; the deviations and the entries
    // read are gathered on the way.
    QString deviations;
    std::set<int> read;
    html += ResultsHtml(rows, deviations, read) + QString::fromLatin1(pdf::kNewSection);
    if (!deviations.isEmpty()) {
        html += pdf::ListInSections(QStringLiteral("Deviations (warnings)"), deviations);
    }
    if (unreadable > 0) {
        html += QStringLiteral("<p>The record holds %1 line(s) longer than 1 MiB: not read.</p>")
                    .arg(unreadable);
    }
    for (int i = 1; i <= starts; ++i) {
        if (!read.count(i)) {
            html += QStringLiteral("<p>Entry %1: not read (the report's text of this test was "
                                   "changed by hand).</p>")
                        .arg(i);
        }
    }

    // The flux used, where it came from.
    QString flux;
    for (const PdfRow& r : rows) {
        if (r.entry.source != kSourceSolar) {
            continue;
        }
        flux += QStringLiteral("<li>Test %1, %2, %3 MHz: ")
                    .arg(QString::number(r.entry.index), TestTime(r))
                    .arg(r.entry.frequencyMHz);
        if (!r.record) {
            flux += QString::fromLatin1(kNoRecord) + QStringLiteral("</li>");
            continue;
        }
        const QJsonObject in = r.record->value(QStringLiteral("inputs")).toObject();
        const QJsonArray values = in.value(QStringLiteral("flux_sfu")).toArray();
        QStringList pairs;
        const int mhz[] = {1415, 2695, 2800, 4995, 8800, 15400};
        for (int i = 0; i < values.size() && i < 6; ++i) {
            if (values[i].toInt() > 0) {
                pairs << QStringLiteral("%1 sfu at %2 MHz").arg(values[i].toInt()).arg(mhz[i]);
            }
        }
        flux += pairs.join(QStringLiteral(", "));
        const QJsonValue source = r.record->value(QStringLiteral("flux_source"));
        if (source.isObject()) {
            const QJsonObject s = source.toObject();
            flux += QStringLiteral("; NOAA %1 issued %2, station %3")
                        .arg(Html(s.value(QStringLiteral("product")).toString()),
                             Html(s.value(QStringLiteral("issued")).toString()),
                             Html(s.value(QStringLiteral("station")).toString()));
            if (s.value(QStringLiteral("day")).isString()) {
                flux += QStringLiteral(", day %1, observed %2")
                            .arg(Html(s.value(QStringLiteral("day")).toString()),
                                 Html(s.value(QStringLiteral("observed_utc")).toString()));
            }
        } else {
            flux += QStringLiteral("; typed by the engineer");
        }
        flux += QStringLiteral(" (data provided by NOAA)</li>");
    }
    if (!flux.isEmpty()) {
        html += pdf::ListInSections(QStringLiteral("Solar flux used"), flux);
    }

    html += QString::fromLatin1(pdf::kNewSection) +
            QStringLiteral("<h3>G/T by frequency</h3><img src='chart:gt' width='480' "
                           "height='240'>");
    html += QStringLiteral("<h3>Formulas (as computed)</h3><pre style='font-size: 7pt'>") +
            Html(FormulasAsComputed()) + QStringLiteral("</pre>");
    const auto signer = [](const char* key) {
        const QString who = platform::settings::ReportSetting(key);
        return who.isEmpty() ? QStringLiteral("______________________________") : Html(who);
    };
    html += QStringLiteral(
                "<h3>Sign-off</h3><table cellpadding='8'>"
                "<tr><td>Tested by:</td><td>%1</td><td>Signature:</td><td>______________</td></tr>"
                "<tr><td>Checked by:</td><td>%2</td><td>Signature:</td><td>______________</td></tr>"
                "<tr><td>Date:</td><td>______________</td></tr></table>")
                .arg(signer(platform::settings::kReportTestedByKey),
                     signer(platform::settings::kReportCheckedByKey));

    // Written beside OUT and put in its place only once whole: a full disk or a failed
    // painter leaves no PDF, and an earlier one stays as it was.
    QSaveFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(pdfPath, out.errorString());
        return false;
    }
    QPdfWriter writer(&out);
    const bool letter = platform::settings::ReportSetting(platform::settings::kReportPageSizeKey)
                            .compare(QStringLiteral("letter"), Qt::CaseInsensitive) == 0;
    writer.setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
    // Landscape: the results table's columns fit the page without breaking a word.
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(15, 15, 15, 20), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(name);
    writer.setCreator(QStringLiteral(QLR_PRODUCT_NAME " " QLR_VERSION));
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QStringLiteral("cannot write %1: the PDF writer did not start").arg(pdfPath);
        return false;
    }
    const QRectF page = painter.viewport();
    const double footer = 60;
    // Laid out at 72 points an inch, drawn scaled to the writer's resolution.
    const double scale = writer.resolution() / 72.0;
    const QSizeF pageSize(page.width() / scale, (page.height() - footer) / scale);
    const QImage chart = GtChartImage(rows);
    // Each section is its own document starting a page: a campaign's thousands of rows are
    // laid out a page at a time (time and memory grow with the rows, not their square).
    // Counted first, so that every page can say how many there are.
    const QStringList sections = html.split(QString::fromLatin1(pdf::kNewSection));
    const auto layOut = [&](const QString& section, QTextDocument& document) {
        document.setPageSize(pageSize);
        if (section.contains(QStringLiteral("chart:gt"))) {
            document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:gt")),
                                 chart);
        }
        document.setHtml(QString::fromLatin1(pdf::kBodyStart) + section +
                         QStringLiteral("</body></html>"));
    };
    int pages = 0;
    for (const QString& section : sections) {
        QTextDocument document;
        layOut(section, document);
        pages += document.pageCount();
    }
    QFont footerFont = painter.font();
    footerFont.setPointSizeF(8);
    int n = 0;
    for (const QString& section : sections) {
        QTextDocument document;
        layOut(section, document);
        for (int p = 0; p < document.pageCount(); ++p, ++n) {
            if (n > 0) {
                writer.newPage();
            }
            painter.save();
            painter.scale(scale, scale);
            painter.translate(0, -p * pageSize.height());
            document.drawContents(
                &painter, QRectF(0, p * pageSize.height(), pageSize.width(), pageSize.height()));
            painter.restore();
            painter.setFont(footerFont);
            painter.drawText(QRectF(0, page.height() - footer + 10, page.width(), footer - 10),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("%1 - page %2 of %3").arg(name).arg(n + 1).arg(pages));
        }
    }
    const bool painted = painter.end();
    if (!painted || !out.commit()) {
        const QString why = out.error() != QFileDevice::NoError ? out.errorString()
                                                                : QStringLiteral("the PDF was not "
                                                                                 "completed");
        out.cancelWriting();
        *error = QStringLiteral("cannot write %1: %2").arg(pdfPath, why);
        return false;
    }
    return true;
}

} // namespace qlr
