#include "report_pdf_results.h"

#include "gt/evaluation.h"
#include "report_pdf_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace qlr {
namespace {

using pdf::Fixed;
using pdf::kNoRecord;
using pdf::SourceName;
using pdf::TestTime;

QString NuText(const QJsonObject& u) {
    // Records before nu_eff was written hold k = 2 alone: infinite freedom.
    const QJsonValue nu = u.value(QStringLiteral("nu_eff"));
    return nu.isDouble() ? Fixed(nu.toDouble(), 1) : QStringLiteral("infinite");
}

// The test's budget: each term, its standard uncertainty and freedom.
QString Budget(const ReportEntry& e, const QJsonObject& record) {
    const QJsonObject u = record.value(QStringLiteral("uncertainty")).toObject();
    const QJsonArray each = u.value(QStringLiteral("readings")).toArray();
    const QJsonArray readings = record.value(QStringLiteral("inputs"))
                                    .toObject()
                                    .value(QStringLiteral("readings_db"))
                                    .toArray();
    QStringList terms;
    terms << QStringLiteral("type A (repeated readings) %1 dB, nu = %2")
                 .arg(Fixed(u.value(QStringLiteral("type_a_db")).toDouble(), 3),
                      each.size() > 1 ? QString::number(each.size() - 1) : QStringLiteral("-"));
    terms << QStringLiteral("source flux %1 %: %2 dB, nu = infinite")
                 .arg(QString::number(u.value(QStringLiteral("source_flux_percent")).toDouble()),
                      Fixed(u.value(QStringLiteral("type_b_db")).toDouble(), 3));
    for (const QJsonValue t : u.value(QStringLiteral("terms")).toArray()) {
        terms << QStringLiteral("%1: %2 dB, nu = infinite")
                     .arg(t.toObject().value(QStringLiteral("description")).toString(),
                          Fixed(t.toObject().value(QStringLiteral("u_db")).toDouble(), 3));
    }
    QString text =
        QStringLiteral("Test %1: %2; combined %3 dB, nu_eff = %4, k = %5, U = %6 dB")
            .arg(QString::number(e.index) +
                     (readings.size() > 1 ? QStringLiteral(" (%1 readings)").arg(readings.size())
                                          : QString()),
                 terms.join(QStringLiteral("; ")),
                 Fixed(u.value(QStringLiteral("combined_db")).toDouble(), 3), NuText(u),
                 Fixed(u.value(QStringLiteral("k")).toDouble(2.0), 2),
                 Fixed(u.value(QStringLiteral("expanded_db")).toDouble(), 2));
    const QJsonValue instrument = record.value(QStringLiteral("instrument"));
    if (instrument.isString() && !instrument.toString().isEmpty()) {
        text += QStringLiteral("; instrument: ") + instrument.toString();
    }
    return text;
}

} // namespace

Results::Results() {
    // One row per test, the item as the figure can be derived again from it; times,
    // numbers and names are never broken inside.
    ResultsParts& parts = parts_;
    parts.table.title = QStringLiteral("Results");
    parts.table.columns = {
        {QStringLiteral("#"), 0.03, true},
        {QStringLiteral("Test time (UTC)"), 0.12, true},
        {QStringLiteral("Item: antenna, type, size, beam factor"), 0.16, false},
        {QStringLiteral("Source"), 0.05, true},
        {QStringLiteral("MHz"), 0.04, true},
        {QStringLiteral("Pol."), 0.04, true},
        {QStringLiteral("Tx"), 0.03, true},
        {QStringLiteral("El. deg"), 0.04, true},
        {QStringLiteral("Rise dB"), 0.05, true},
        {QStringLiteral("G/T dB/K \u00b1 U (k, nu_eff)"), 0.18, false},
        {QStringLiteral("Published \u2212 ours dB"), 0.08, true},
        {QStringLiteral("Decision"), 0.09, false},
        {QStringLiteral("Deviations"), 0.09, false},
    };
    parts.budgets.title = QStringLiteral("Uncertainty budgets");
}

void Results::Add(const PdfRow& r) {
    ResultsParts& parts = parts_;
    const ReportEntry& e = r.entry;
    QString tx = QStringLiteral("-"), el = QStringLiteral("-"), delta = QStringLiteral("-");
    QString item = QString::fromStdString(e.antennaId);
    QString gt = QString::fromStdString(e.gtText), diff = QStringLiteral("-"), warnings;
    QString conformity = QStringLiteral("-");
    if (r.record) {
        const QJsonObject in = r.record->value(QStringLiteral("inputs")).toObject();
        const bool cassegrain =
            in.value(QStringLiteral("antenna")).toString() == QStringLiteral("cassegrain");
        item += QStringLiteral(", %1, %2 m, %3")
                    .arg(cassegrain ? QStringLiteral("Cassegrain") : QStringLiteral("prime focus"),
                         QString::number(in.value(QStringLiteral("size_m")).toDouble()),
                         QString::number(in.value(cassegrain ? QStringLiteral("bf_cass")
                                                             : QStringLiteral("bf_prime"))
                                             .toDouble()));
        tx = in.value(QStringLiteral("transmitter")).toString();
        el = QString::number(in.value(QStringLiteral("elevation_deg")).toInt());
        delta = Fixed(in.value(QStringLiteral("noise_delta_db")).toDouble(), 2);
        const QJsonObject u = r.record->value(QStringLiteral("uncertainty")).toObject();
        gt += QStringLiteral(" \u00b1 %1 (k = %2, nu_eff = %3)")
                  .arg(Fixed(u.value(QStringLiteral("expanded_db")).toDouble(), 2),
                       Fixed(u.value(QStringLiteral("k")).toDouble(2.0), 2), NuText(u));
        const QJsonValue published = r.record->value(QStringLiteral("published"));
        if (published.isObject()) {
            diff = Fixed(published.toObject().value(QStringLiteral("difference_db")).toDouble(), 2);
        }
        const QJsonValue decided = r.record->value(QStringLiteral("conformity"));
        if (decided.isObject()) {
            if (!anyConformity_) {
                anyConformity_ = true;
                parts.table.after = QStringLiteral("Decision rule: ") +
                                    QString::fromLatin1(kDecisionRule) + QStringLiteral(".");
            }
            const QJsonObject c = decided.toObject();
            conformity = QStringLiteral("%1 %2").arg(
                c.value(QStringLiteral("decision")).toString(),
                QString::number(c.value(QStringLiteral("required_gt")).toDouble()));
        }
        const QJsonArray list = r.record->value(QStringLiteral("warnings")).toArray();
        for (const QJsonValue w : list) {
            parts.deviations << QStringLiteral("Test %1: %2").arg(e.index).arg(w.toString());
        }
        warnings = list.isEmpty() ? QStringLiteral("none")
                                  : QStringLiteral("%1, see below").arg(list.size());
        parts.budgets.items << Budget(e, *r.record);
    } else {
        warnings = QString::fromLatin1(kNoRecord);
    }
    parts.table.rows.push_back({QString::number(e.index), TestTime(r), item, SourceName(e.source),
                                QString::number(e.frequencyMHz),
                                QString::fromStdString(e.polarization), tx, el, delta, gt, diff,
                                conformity, warnings});
}

} // namespace qlr
