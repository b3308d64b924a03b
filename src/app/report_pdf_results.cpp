#include "report_pdf_results.h"

#include "gt/evaluation.h"
#include "report_pdf_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace qlr {

using pdf::Fixed;
using pdf::Html;
using pdf::kNewSection;
using pdf::kNoRecord;
using pdf::SourceName;
using pdf::TestTime;

// Rows a landscape page holds with room to spare (a row of three lines at 6.5 pt).
constexpr int kRowsPerSection = 18;

QString ResultsHtml(const std::vector<PdfRow>& rows, QString& deviations, std::set<int>& read) {
    // Results: one row per test, the item as the figure can be derived again from it. A
    // section of its own, a page's worth of rows a section, the column headings on each.
    const QString heading = QStringLiteral(
        "<table border='1' cellspacing='0' cellpadding='2' width='100%' "
        "style='font-size: 6.5pt'>"
        "<thead><tr><th width='2%'>#</th><th width='16%'>Test time (UTC)</th><th "
        "width='13%'>Item: antenna, type, size, beam factor</th><th width='6%'>Source</th><th "
        "width='4%'>MHz</th><th width='5%'>Pol.</th><th width='4%'>Tx</th><th width='4%'>El. "
        "deg</th><th width='7%'>Rise dB</th><th width='12%'>G/T dB/K &plusmn; U (k, "
        "nu_eff)</th><th width='8%'>Published &minus; ours dB</th><th "
        "width='9%'>Decision</th><th width='9%'>Deviations</th></tr></thead>");
    QString html = QString::fromLatin1(kNewSection) + QStringLiteral("<h3>Results</h3>") + heading;
    int onPage = 0;
    QString budgets;
    bool anyConformity = false;
    for (const PdfRow& r : rows) {
        if (onPage == kRowsPerSection) {
            html += QStringLiteral("</table>") + QString::fromLatin1(kNewSection) +
                    QStringLiteral("<h3>Results (continued)</h3>") + heading;
            onPage = 0;
        }
        ++onPage;
        read.insert(r.entry.index);
        const ReportEntry& e = r.entry;
        QString tx = QStringLiteral("-"), el = QStringLiteral("-"), delta = QStringLiteral("-");
        QString item = Html(e.antennaId);
        QString gt = Html(e.gtText), diff = QStringLiteral("-"), warnings;
        QString conformity = QStringLiteral("-");
        if (r.record) {
            const QJsonObject in = r.record->value(QStringLiteral("inputs")).toObject();
            const bool cassegrain =
                in.value(QStringLiteral("antenna")).toString() == QStringLiteral("cassegrain");
            item +=
                QStringLiteral(", %1, %2 m, %3")
                    .arg(cassegrain ? QStringLiteral("Cassegrain") : QStringLiteral("prime focus"),
                         QString::number(in.value(QStringLiteral("size_m")).toDouble()),
                         QString::number(in.value(cassegrain ? QStringLiteral("bf_cass")
                                                             : QStringLiteral("bf_prime"))
                                             .toDouble()));
            tx = Html(in.value(QStringLiteral("transmitter")).toString());
            el = QString::number(in.value(QStringLiteral("elevation_deg")).toInt());
            delta = Fixed(in.value(QStringLiteral("noise_delta_db")).toDouble(), 2);
            const QJsonArray readings = in.value(QStringLiteral("readings_db")).toArray();
            const QString count = readings.size() > 1
                                      ? QStringLiteral(" (%1 readings)").arg(readings.size())
                                      : QString();
            const QJsonObject u = r.record->value(QStringLiteral("uncertainty")).toObject();
            // Records before nu_eff was written hold k = 2 alone: infinite freedom.
            const QJsonValue nu = u.value(QStringLiteral("nu_eff"));
            const QString nuText =
                nu.isDouble() ? Fixed(nu.toDouble(), 1) : QStringLiteral("infinite");
            const QString k = Fixed(u.value(QStringLiteral("k")).toDouble(2.0), 2);
            gt += QStringLiteral(" &plusmn; %1 (k = %2, nu_eff = %3)")
                      .arg(Fixed(u.value(QStringLiteral("expanded_db")).toDouble(), 2), k, nuText);
            const QJsonValue published = r.record->value(QStringLiteral("published"));
            if (published.isObject()) {
                diff = Fixed(published.toObject().value(QStringLiteral("difference_db")).toDouble(),
                             2);
            }
            const QJsonValue decided = r.record->value(QStringLiteral("conformity"));
            if (decided.isObject()) {
                anyConformity = true;
                const QJsonObject c = decided.toObject();
                conformity = QStringLiteral("%1 %2").arg(
                    Html(c.value(QStringLiteral("decision")).toString()),
                    QString::number(c.value(QStringLiteral("required_gt")).toDouble()));
            }
            const QJsonArray list = r.record->value(QStringLiteral("warnings")).toArray();
            for (const QJsonValue w : list) {
                deviations +=
                    QStringLiteral("<li>Test %1: %2</li>").arg(e.index).arg(Html(w.toString()));
            }
            warnings = list.isEmpty() ? QStringLiteral("none")
                                      : QStringLiteral("%1, see below").arg(list.size());
            // The test's budget: each term, its standard uncertainty and freedom.
            QStringList terms;
            const QJsonArray each = u.value(QStringLiteral("readings")).toArray();
            terms << QStringLiteral("type A (repeated readings) %1 dB, nu = %2")
                         .arg(Fixed(u.value(QStringLiteral("type_a_db")).toDouble(), 3),
                              each.size() > 1 ? QString::number(each.size() - 1)
                                              : QStringLiteral("-"));
            terms << QStringLiteral("source flux %1 %: %2 dB, nu = infinite")
                         .arg(QString::number(
                                  u.value(QStringLiteral("source_flux_percent")).toDouble()),
                              Fixed(u.value(QStringLiteral("type_b_db")).toDouble(), 3));
            for (const QJsonValue t : u.value(QStringLiteral("terms")).toArray()) {
                terms << QStringLiteral("%1: %2 dB, nu = infinite")
                             .arg(
                                 Html(t.toObject().value(QStringLiteral("description")).toString()),
                                 Fixed(t.toObject().value(QStringLiteral("u_db")).toDouble(), 3));
            }
            budgets += QStringLiteral("<li>Test %1: %2; combined %3 dB, nu_eff = %4, k = %5, "
                                      "U = %6 dB")
                           .arg(QString::number(e.index) + count, terms.join(QStringLiteral("; ")),
                                Fixed(u.value(QStringLiteral("combined_db")).toDouble(), 3), nuText,
                                k, Fixed(u.value(QStringLiteral("expanded_db")).toDouble(), 2));
            const QJsonValue instrument = r.record->value(QStringLiteral("instrument"));
            if (instrument.isString() && !instrument.toString().isEmpty()) {
                budgets += QStringLiteral("; instrument: ") + Html(instrument.toString());
            }
            budgets += QStringLiteral("</li>");
        } else {
            warnings = QString::fromLatin1(kNoRecord);
        }
        // Times, numbers and words are never broken inside.
        html += QStringLiteral("<tr><td nowrap>%1</td><td nowrap>%2</td><td>%3</td><td "
                               "nowrap>%4</td><td nowrap>%5</td><td nowrap>%6</td><td "
                               "nowrap>%7</td><td nowrap>%8</td><td>%9</td>")
                    .arg(QString::number(e.index), TestTime(r), item, SourceName(e.source),
                         QString::number(e.frequencyMHz), Html(e.polarization), tx, el, delta) +
                QStringLiteral("<td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(gt, diff, conformity, warnings);
    }
    html += QStringLiteral("</table>");
    if (anyConformity) {
        html += QStringLiteral("<p>Decision rule: ") + Html(QString::fromLatin1(kDecisionRule)) +
                QStringLiteral(".</p>");
    }
    if (!budgets.isEmpty()) {
        html += QString::fromLatin1(kNewSection) +
                pdf::ListInSections(QStringLiteral("Uncertainty budgets"), budgets);
    }
    return html;
}

} // namespace qlr
