/*
 * Turns a report file and the record beside it into one PDF, in two halves joined by
 * pdf::Document. The first half reads the report's entries, walks them once beside their records,
 * collects results, places, times and flux lines, and lays these out as an ordered list of parts
 * with the chart picture. The second half knows nothing of reports: it has the parts painted
 * through a device that notices a failed write, and puts the file in place only when all of it
 * went out. Failures travel as a false or empty result with the reason in *error, which a success
 * leaves alone.
 */
#include "report_pdf.h"

#include "system/system.h"

#include "report_pdf_chart.h"
#include "report_pdf_pages.h"
#include "report_pdf_results.h"
#include "report_pdf_text.h"

#include "gt/test_setup.h"
#include "gt/words.h"
#include "qt_layer/paths.h"
#include "qt_layer/settings.h"
#include "report/formula_appendix.h"
#include "report/report_file.h"
#include "report/report_reader.h"
#include "version.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <set>

namespace qlr {
namespace {

using pdf::Fixed;
using pdf::Html;
using pdf::kNoRecord;
using pdf::TestTime;

// The PDF writer's device over the file: Qt's writer goes on after a write that failed (a
// full disk, a file size limit), its painter ends well and the file reports no error;
// here every byte must go out, or the export has failed.
class EveryByte final : public QIODevice {
public:
    // The device opens itself, so it is ready for the PDF writer as soon as it is built. It holds
    // the file by reference: the file must be open already and outlive it.
    explicit EveryByte(QIODevice& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool Failed() const { return failed_; }
    int Error() const { return error_; } // the system's, of the write that failed

protected:
    // Only writing is offered, so a read reports an error rather than an end of data.
    qint64 readData(char*, qint64) override { return -1; }
    // The file may take fewer bytes than it is given, so the rest is offered again until all are
    // out: of 1000 bytes with 600 taken, the next turn sends 400 from offset 600. After one
    // failure failed_ stays set, and later calls return -1 without touching the file, so nothing
    // is written after the gap.
    qint64 writeData(const char* data, qint64 length) override {
        for (qint64 done = 0; !failed_ && done < length;) {
            // Cleared first, so that a value found after the write belongs to this write and not
            // to an earlier call.
            errno = 0;
            const qint64 written = file_.write(data + done, length - done);
            // A write of 0 bytes counts as a failure too, since the loop would otherwise go round
            // for ever. The -1 then added to done does no harm, because failed_ ends the loop.
            failed_ = written <= 0;
            error_ = failed_ ? errno : 0;
            done += written;
        }
        return failed_ ? -1 : length;
    }

private:
    QIODevice& file_;
    bool failed_ = false;
    int error_ = 0;
};

// Where a solar test's flux came from.
// An observatory as people name it ("San Vito"), from the record's word ("san-vito").
QString ObservatoryName(const std::string& word) {
    // The two tables are matched by position: the name at index i belongs to the record's word at
    // index i, so they must keep the same order and length.
    for (std::size_t i = 0; i < words::kStations.size(); ++i) {
        if (word == words::kStations[i]) {
            return QString::fromLatin1(kStationNames[i]);
        }
    }
    // A word that is not in the table is shown as the record has it, so the report still says
    // which station it was.
    return QString::fromStdString(word);
}

// Builds one line of the "Solar flux used" list: the test, then its flux values, then their
// source. Without a record the line ends after the test with the kNoRecord text. BuildPdfDocument
// passes rows whose hand-changed record has been dropped, so those read the same way.
QString FluxUsed(const PdfRow& r) {
    QString item = QStringLiteral("Test %1, %2, %3 MHz: ")
                       .arg(QString::number(r.entry.index), TestTime(r))
                       .arg(r.entry.frequencyMHz);
    if (!r.record) {
        return item + QString::fromLatin1(kNoRecord);
    }
    QStringList pairs;
    for (int i = 0; i < kFluxCount; ++i) {
        // A value of 0 or less means no flux at that frequency and is left out. The position i
        // ties the value to its frequency, so both arrays must keep the same order.
        if (const int sfu = r.record->fluxSfu[static_cast<std::size_t>(i)]; sfu > 0) {
            pairs << QStringLiteral("%1 sfu at %2 MHz")
                         .arg(sfu)
                         .arg(kFluxFrequenciesMHz[static_cast<std::size_t>(i)]);
        }
    }
    item += pairs.join(QStringLiteral(", "));
    if (const auto& s = r.record->fluxSource) {
        item += QStringLiteral("; NOAA %1 issued %2, station %3")
                    .arg(QString::fromStdString(s->product), QString::fromStdString(s->issued),
                         ObservatoryName(s->station));
        // The day and the time of observation are printed together, or not at all when the source
        // names no day.
        if (!s->day.empty()) {
            item +=
                QStringLiteral(", day %1, observed %2")
                    .arg(QString::fromStdString(s->day), QString::fromStdString(s->observedUtc));
        }
    } else {
        item += QStringLiteral("; typed by the engineer");
    }
    return item + QStringLiteral(" (data provided by NOAA)");
}

// The report's name and the first 8 hex digits of the SHA-256 of the report and its record:
// the same files give the same id, any change another.
QString ReportId(const QString& reportPath) {
    // A file that cannot be opened adds nothing but its separator, so a report without a record
    // still gets a steady id. The order, report first, is part of the id.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString& path : {reportPath, reportPath + QStringLiteral(".jsonl")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            digest.addData(&file);
        }
        // Without the separator, a report "AB" with a record "C" would give the same digest as "A"
        // with "BC".
        digest.addData(QByteArrayView("\0", 1)); // the report's end apart from the record's
    }
    // For site.qrp the id looks like "site-1A2B3C4D". The digits come from the contents alone, so
    // a renamed copy keeps them and changes only the part before the dash.
    return QFileInfo(reportPath).completeBaseName() + QLatin1Char('-') +
           QString::fromLatin1(digest.result().toHex().left(8).toUpper());
}

} // namespace

// Only the last suffix is replaced and the folder is kept: "north.v2.qrp" gives "north.v2.pdf"
// beside it.
QString DefaultPdfPath(const QString& reportPath) {
    const QFileInfo info(reportPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
}

bool ExportReportPdf(const QString& reportPath, const QString& pdfPath, QString* error) {
    // The PDF never takes the place of the report or its record (a link or another name
    // for the same file included).
    for (const QString& kept : {reportPath, reportPath + QStringLiteral(".jsonl")}) {
        std::error_code same;
        // Compares the files themselves rather than the spelling of their paths. When the
        // comparison fails, as it does when no PDF exists yet, the answer is false and the export
        // goes on; the error code is there so that this does not throw.
        if (std::filesystem::equivalent(qt_layer::PathOf(kept), qt_layer::PathOf(pdfPath), same)) {
            *error = QStringLiteral("%1 is %2: the PDF would take its place").arg(pdfPath, kept);
            return false;
        }
    }
    // The content is complete before the output is opened, so a report that cannot be read leaves
    // an earlier PDF untouched.
    const std::optional<pdf::Document> document = BuildPdfDocument(reportPath, error);
    if (!document) {
        return false;
    }
    return WritePdf(*document, pdfPath, error);
}

// Fills the document in the order in which its pages will come: the head with the method, the
// results, what was not read, the flux, and the closing part. On a failure it returns nothing and
// sets *error.
std::optional<pdf::Document> BuildPdfDocument(const QString& reportPath, QString* error) {
    std::vector<ReportEntry> entries;
    std::string reason;
    // The entries arrive one by one through the callback. The returned number serves here only to
    // tell success from failure; what was left out is worked out below from the entry numbers.
    const std::optional<int> skipped = ReadReportFile(
        qt_layer::PathOf(reportPath), [&](ReportEntry&& e) { entries.push_back(std::move(e)); },
        &reason);
    if (!skipped) {
        *error =
            QStringLiteral("cannot read %1: %2").arg(reportPath, QString::fromStdString(reason));
        return std::nullopt;
    }
    // Counts the entries that the report begins, whether or not they could be read. A report with
    // entries of which none was readable therefore still gives a PDF, which lists them as not
    // read.
    const int starts = CountReportEntries(qt_layer::PathOf(reportPath));
    if (starts == 0) {
        *error = QStringLiteral("%1 has no test entries: nothing to export").arg(reportPath);
        return std::nullopt;
    }
    record::RecordAlongReport records(qt_layer::PathOf(reportPath));
    const QString name = QFileInfo(reportPath).fileName();
    const QString reportId = ReportId(reportPath);

    // One pass over the tests, each record parsed, used and let go: the results, the
    // items and where they were tested (the sites their records name, never this
    // machine's), the flux used.
    Results results;
    std::set<std::string> antennas;
    QStringList locations;
    QString firstTest = QStringLiteral("-");
    QString lastTest = QStringLiteral("-");
    pdf::ListPart flux{QStringLiteral("Solar flux used"), {}};
    // The numbers of the entries that were read, compared after the loop with 1 to starts.
    std::set<int> read;
    QStringList edited;              // records a hand changed: read as none, said why
    std::set<std::string> pairRules; // of the solar tests' records
    for (const ReportEntry& entry : entries) {
        // The entry is copied into the row, not moved, because the chart needs the whole list
        // again at the end.
        PdfRow r{entry, records.For(entry.index, entry.utc)};
        if (r.record && entry.source == kSourceSolar) {
            // A rule name other than the second counts as the first, so the set holds at most two
            // names and its size tells whether the tests differ.
            pairRules.insert(r.record->fluxPairRule == kFluxPairRuleNames[1]
                                 ? kFluxPairRuleNames[1]
                                 : kFluxPairRuleNames[0]);
        }
        if (r.record && !r.record->changedByHand.empty()) {
            edited << QStringLiteral("Entry %1: its record was changed by hand (%2): not read.")
                          .arg(entry.index)
                          .arg(Html(r.record->changedByHand));
            // From here on the test counts as one without a record. This has to come before the
            // time, the site, the results and the flux line, which would otherwise use the changed
            // figures.
            r.record.reset();
        }
        read.insert(entry.index);
        antennas.insert(entry.antennaId);
        // First and last by time, not by their place in the report (ISO 8601 sorts).
        const QString time = TestTime(r);
        // "-" stands for a test without a time. It is kept out of the comparison, since as text it
        // would sort before the digits and become the first test.
        if (time != QStringLiteral("-")) {
            if (firstTest == QStringLiteral("-") || time < firstTest) {
                firstTest = time;
            }
            if (lastTest == QStringLiteral("-") || time > lastTest) {
                lastTest = time;
            }
        }
        // The place is compared as printed, so tests at one site give one entry. Latitudes
        // 48.12341 and 48.12344 both print as 48.1234 and count as the same place if the rest
        // agrees.
        if (r.record && r.record->site) {
            const TestSite& s = *r.record->site;
            const QString place = QStringLiteral("%1 (%2, %3, %4 m)")
                                      .arg(Html(s.name), Fixed(s.latitudeDeg, 4),
                                           Fixed(s.longitudeDeg, 4), Fixed(s.heightM, 0));
            if (!locations.contains(place)) {
                locations << place;
            }
        }
        results.Add(r);
        if (entry.source == kSourceSolar) {
            flux.items << FluxUsed(r);
        }
    }
    // The set has already removed repeated antennas and sorted them, so the list is in text order
    // and not in the order of the tests.
    QStringList antennaList;
    for (const std::string& a : antennas) {
        antennaList << Html(a);
    }
    // A setting left empty becomes a ruled line, to be filled in by hand on the printed page.
    const auto setting = [](const char* key) {
        const QString value = qt_layer::settings::ReportSetting(key);
        return value.isEmpty() ? QStringLiteral("______________________________") : Html(value);
    };
    QString html;
    html += QStringLiteral("<h2>G/T acceptance test report</h2><table cellpadding='2'>");
    const auto field = [&html](const QString& label, const QString& value) {
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(label, value);
    };
    field(QStringLiteral("Report"), Html(QFileInfo(reportPath).completeBaseName()) +
                                        QStringLiteral(" (") + Html(name) + QStringLiteral(")"));
    field(QStringLiteral("Report id"), Html(reportId));
    // The day is taken in UTC like the test times: an export at 23:30 in a zone five hours behind
    // UTC bears the next day's date.
    field(QStringLiteral("Date of issue"),
          QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));
    field(QStringLiteral("Laboratory"), setting(qt_layer::settings::kReportLaboratoryKey));
    field(QStringLiteral("Address"), setting(qt_layer::settings::kReportAddressKey));
    field(QStringLiteral("Customer"), setting(qt_layer::settings::kReportCustomerKey));
    field(QStringLiteral("Location"), locations.isEmpty()
                                          ? QStringLiteral("not recorded with the tests")
                                          : locations.join(QStringLiteral("; ")));
    field(QStringLiteral("Items tested"), antennaList.join(QStringLiteral(", ")));
    field(QStringLiteral("First test (UTC)"), Html(firstTest));
    field(QStringLiteral("Last test (UTC)"), Html(lastTest));
    field(QStringLiteral("Program"), QStringLiteral(QLR_PRODUCT_NAME " " QLR_VERSION));
    html += QStringLiteral("</table><p>The results relate only to the items tested.</p>");

    // Which flux pair the Sun's figures took, as their records say.
    const std::string tablePair =
        "the pair of the interval table: 1415/2695 MHz up to 2750 MHz, 2695/2800 up to 3690, "
        "2800/4995 up to 6900, 4995/8800 up to 12000, 8800/15400 above (extrapolated where it "
        "does not bracket f)";
    const std::string aroundPair = "the two NOAA frequencies around f";
    // Two names in the set mean that the tests differ, so both rules are printed. One name gives
    // that rule, and an empty set, a report without solar tests, gives the interval table.
    const std::string pairRule =
        pairRules.size() > 1 ? "per test, as its budget says: " + tablePair + ", or " + aroundPair
        : pairRules.count(kFluxPairRuleNames[1]) ? aroundPair
                                                 : tablePair;
    // The flux rule goes into the first literal only; the second is joined on afterwards and has
    // no place to fill.
    html +=
        QStringLiteral(
            "<h3>Method</h3><p>Y-factor method: the rise in receiver noise from cold sky to "
            "the Sun, the Moon or Cassiopeia A gives the antenna's G/T with the source's flux "
            "density, corrected for the atmosphere and for the source's size against the "
            "beam (aperture correction). The Sun's flux is NOAA's solar radio flux at a pair "
            "of NOAA frequencies (%1), interpolated on a power law (data provided by NOAA); "
            "the Moon's by its brightness temperature model at the illuminated fraction; Cas "
            "A's by its flux density with its secular decline. The formulas, as computed, "
            "follow the results. The ")
            .arg(Html(pairRule)) +
        QStringLiteral(
            "expanded uncertainty U is given for about 95 % with the coverage factor k of "
            "Student's "
            "t at the effective degrees of freedom nu_eff (Welch-Satterthwaite; k = 2 when only "
            "type B terms are known).</p>");
    // The same choice of rule in the wording that the formulas need, so that the Method text and
    // the appendix agree.
    const std::string formulaPair =
        pairRule == aroundPair ? "the flux pair f_L, f_H around f" : "f_L, f_H: " + pairRule;

    pdf::Document document;
    document.name = name;
    document.id = reportId;
    document.parts.push_back(pdf::HtmlPart{html});
    // Results, the decision rule and each test's budget, the deviations.
    ResultsParts& parts = results.Parts();
    // The results table goes in even when it has no rows, while the parts after it are added only
    // when they hold something. They are moved out of results, which must not be used for them
    // afterwards.
    document.parts.push_back(std::move(parts.table));
    if (!parts.budgets.rows.empty()) {
        document.parts.push_back(std::move(parts.budgets));
    }
    if (!parts.conditions.items.isEmpty()) {
        document.parts.push_back(std::move(parts.conditions));
    }
    if (!parts.deviations.isEmpty()) {
        document.parts.push_back(
            pdf::ListPart{QStringLiteral("Deviations (warnings)"), std::move(parts.deviations)});
    }
    // Gathers three kinds of loss under one title: record lines that were too long, records
    // changed by hand, and entries whose text could not be read.
    pdf::ListPart notRead{QStringLiteral("Not read"), {}};
    if (const int tooLong = records.TooLong()) {
        notRead.items << QStringLiteral("The record holds %1 line(s) longer than 1 MiB: not read.")
                             .arg(tooLong);
    }
    notRead.items << edited;
    // Relies on entries being numbered from 1 in the order they begin. With starts at 4 and
    // entries 1, 2 and 4 read, entry 3 is listed.
    for (int i = 1; i <= starts; ++i) {
        if (!read.count(i)) {
            notRead.items << QStringLiteral("Entry %1: not read (the report's text of this test "
                                            "was changed by hand).")
                                 .arg(i);
        }
    }
    if (!notRead.items.isEmpty()) {
        document.parts.push_back(std::move(notRead));
    }
    if (!flux.items.isEmpty()) {
        document.parts.push_back(std::move(flux));
    }

    // "chart:gt" is no file: the page layout looks for this very name and supplies document.chart
    // for it. 480 by 240 keeps the 2:1 shape of the 1600 by 800 picture.
    QString closing = QStringLiteral("<h3>G/T by frequency</h3><p><img src='chart:gt' width='480' "
                                     "height='240'></p>");
    // The decision rule in numbers, for a required 20 dB/K and U of 0.6: 21.0 meets it (20.4 is
    // not below 20), 19.0 does not (19.6 is below), and 20.3 is undecided (19.7 to 20.9). About 95
    // % inside G/T ± U leaves some 2.5 % on either side, and only one side can lead to a false
    // acceptance.
    const QString reference =
        QStringLiteral(
            "<h3>Method reference</h3><p>The Y-factor method on a radio source as this program "
            "(%1) "
            "computes it, with the formulas below; the gases along the path by ITU-R "
            "P.676-13 (Annex 2) over the site's surface air (ITU-R P.835 where not "
            "measured); the uncertainty by the GUM (JCGM 100:2008), its law of propagation "
            "and Welch-Satterthwaite. Decision rule: a test meets its required G/T when "
            "G/T - U is at or above it, does not meet it when G/T + U is below it, and is not "
            "decided between: with U as the guard band, the risk of a false acceptance is at "
            "most about 2.5 %.</p>")
            .arg(QStringLiteral(QLR_PRODUCT_NAME " " QLR_VERSION));
    closing += reference;
    // The pre element keeps the line breaks and spaces of the formulas, which HTML would otherwise
    // run together.
    closing += QStringLiteral("<h3>Formulas (as computed)</h3><pre style='font-size: 7pt'>") +
               Html(FormulasAsComputed(formulaPair)) + QStringLiteral("</pre>");
    const auto signer = [](const char* key) {
        const QString who = qt_layer::settings::ReportSetting(key);
        return who.isEmpty() ? QStringLiteral("______________________________") : Html(who);
    };
    closing +=
        QStringLiteral(
            "<h3>Sign-off</h3><table cellpadding='8'>"
            "<tr><td>Tested by:</td><td>%1</td><td>Signature:</td><td>______________</td></tr>"
            "<tr><td>Checked by:</td><td>%2</td><td>Signature:</td><td>______________</td></tr>"
            "<tr><td>Authorised by:</td><td>%3</td><td>Signature:</td><td>______________</td>"
            "</tr><tr><td>Date:</td><td>______________</td></tr></table>")
            .arg(signer(qt_layer::settings::kReportTestedByKey),
                 signer(qt_layer::settings::kReportCheckedByKey),
                 signer(qt_layer::settings::kReportAuthorisedByKey));

    document.parts.push_back(pdf::HtmlPart{closing});
    // Drawn from all the entries read, including those whose record was dropped, since the chart
    // needs only the report's own figures.
    document.chart = GtChartImage(entries);
    return document;
}

bool WritePdf(const pdf::Document& document, const QString& pdfPath, QString* error) {
    // Written beside OUT and put in its place only once whole: a full disk or a failed
    // painter leaves no PDF, and an earlier one stays as it was.
    QSaveFile out(pdfPath);
    // Unbuffered: a full disk fails the write that meets it, with the system's reason.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = QStringLiteral("cannot write %1: %2").arg(pdfPath, out.errorString());
        return false;
    }
    // Stands between the writer and the file. The order of these three declarations matters: they
    // are destroyed in reverse, so the writer goes before the device it writes to, and the device
    // before its file.
    EveryByte device(out);
    QPdfWriter writer(&device);
    // Any other value of the setting, an empty one included, gives A4.
    const bool letter = qt_layer::settings::ReportSetting(qt_layer::settings::kReportPageSizeKey)
                            .compare(QStringLiteral("letter"), Qt::CaseInsensitive) == 0;
    writer.setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
    // Landscape: the results table's columns fit the page without breaking a word.
    writer.setPageOrientation(QPageLayout::Landscape);
    // Left, top, right, bottom. On A4 landscape this leaves 267 by 175 mm for the content and the
    // footer. Size, orientation, margins and resolution are all set before painting, because the
    // layout is measured from them.
    writer.setPageMargins(QMarginsF(15, 15, 15, 20), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(document.name);
    writer.setCreator(QStringLiteral(QLR_PRODUCT_NAME " " QLR_VERSION));
    // Painting also ends the document, so the writer's last bytes have passed through the device
    // before its state is checked and the file is committed.
    const bool painted = pdf::PaintDocument(document, writer);
    errno = 0;
    // Checked from left to right, stopping at the first failure: the commit, which replaces an
    // earlier PDF, is reached only when the painting, the writes and the flush went well.
    if (!painted || device.Failed() || !out.flush() || !out.commit()) {
        // The system's reason of the call that failed: Qt's own text is "Unknown error"
        // where its buffer or the commit met the full disk.
        const int failure = device.Failed() ? device.Error() : errno;
        // Takes the most exact reason there is: the system's error number, then the file's own
        // text, then a fixed sentence for a painter that failed without either.
        const QString why = failure != 0 ? QString::fromLocal8Bit(system::ErrorText(failure))
                            : out.error() != QFileDevice::NoError
                                ? out.errorString()
                                : QStringLiteral("the PDF was not completed");
        // Drops the unfinished temporary file, so that whatever stood at pdfPath before is still
        // there.
        out.cancelWriting();
        *error = QStringLiteral("cannot write %1: %2").arg(pdfPath, why);
        return false;
    }
    return true;
}

} // namespace qlr
