/*
 * Turns recorded tests into the plain rows and lines of the PDF's results, with no painting. The
 * constructor sets the titles and column layouts; each Add then appends one results row and, when
 * the test has a record, its budget rows, a conditions line and a line per warning. It all gathers
 * in parts_, in the order of the Add calls, and the caller reaches it through Parts(). Cells match
 * columns by position alone, so a column added, moved or removed needs the same change where the
 * rows are pushed.
 */
#include "report_pdf_results.h"

#include <algorithm>
#include <cmath>

#include "gt/evaluation.h"
#include "report_pdf_text.h"

namespace qlr {
namespace {

using pdf::Fixed;
using pdf::kNoRecord;
using pdf::SourceName;
using pdf::TestTime;

// An absent value means infinite freedom. Below 10000 one decimal is kept, so 37.26 gives "37.3";
// from there on three figures, so 2345678 gives "2.35e+06". The results row and the budget's
// combined row both take their text from here, so they agree.
QString NuText(const record::RecordedTest& t) {
    // Readings that scatter little give freedoms in the millions: three figures suffice.
    return !t.nuEff           ? QStringLiteral("infinite")
           : *t.nuEff < 1.0e4 ? Fixed(*t.nuEff, 1)
                              : QString::number(*t.nuEff, 'g', 3);
}

QString Str(const std::string& text) {
    return QString::fromStdString(text);
}

// The test's budget as rows of the budgets table: each term, its standard uncertainty and
// freedom, the combined and expanded uncertainty, and what else the figure rests on.
void AddBudget(const ReportEntry& e, const record::RecordedTest& t, pdf::TablePart& table) {
    // All tests share one budgets table, so every row carries the test's number to show whose it
    // is.
    const QString test = QString::number(e.index);
    const auto row = [&](const QString& term, const QString& u, const QString& nu) {
        table.rows.push_back({test, term, u, nu});
    };
    // The freedom is one less than the readings: 10 readings are listed with nu 9. With 0 or 1
    // there is no scatter to speak of, so the count is left out and nu is a dash; the test on n
    // also keeps the unsigned n - 1 from wrapping round at 0.
    const std::size_t n = t.TypeAReadings();
    row(n > 1 ? QStringLiteral("type A (repeated readings, %1)").arg(n)
              : QStringLiteral("type A (repeated readings)"),
        Fixed(t.typeADb, 3), n > 1 ? QString::number(n - 1) : QStringLiteral("-"));
    // Only %1 is a place marker; the lone percent sign after it is printed as it is.
    row(QStringLiteral("source flux %1 %").arg(QString::number(t.sourceFluxPercent)),
        Fixed(t.typeBDb, 3), QStringLiteral("infinite"));
    for (const record::RecordedTerm& term : t.terms) {
        row(Str(term.description), Fixed(term.uDb, 3), QStringLiteral("infinite"));
    }
    // The freedom column holds the effective freedom here, labelled so that it isn't read as one
    // term's own.
    row(QStringLiteral("combined standard uncertainty"), Fixed(t.combinedDb, 3),
        QStringLiteral("nu_eff = ") + NuText(t));
    // Two decimals, as in the results table, so the reader finds the same U in both places.
    row(QStringLiteral("expanded uncertainty U, k = %1").arg(Fixed(t.k, 2)), Fixed(t.expandedDb, 2),
        QStringLiteral("-"));
    // Notes become rows with dashes for u and nu, so that they don't read as further terms of the
    // sum.
    QStringList notes;
    if (t.fluxPairRule == kFluxPairRuleNames[1]) {
        notes << QStringLiteral("flux pair: the two NOAA frequencies around the test frequency");
    }
    // The sign is forced by %+.2f, so a difference of 0.1 reads "+0.10" and its direction is
    // plain.
    if (const auto& b = t.fluxBracketing) {
        notes << QStringLiteral("with the flux pair around f (%1 and %2 MHz): G/T %3 dB/K (%4 dB)")
                     .arg(b->lowMHz)
                     .arg(b->highMHz)
                     .arg(Fixed(b->gt, 4), QString::asprintf("%+.2f", b->differenceDb));
    }
    // The decibel figure is ten times the base-10 logarithm: 1000 Jy reads "1000 Jy (30.00 dBJy)".
    // The logarithm needs a value above zero.
    if (t.sefdJy) {
        notes << QStringLiteral("SEFD %1 Jy (%2 dBJy)")
                     .arg(QString::number(*t.sefdJy, 'g', 5), Fixed(10 * std::log10(*t.sefdJy), 2));
    }
    if (!t.cycles.empty()) {
        QStringList rises;
        for (const record::RecordedTest::Cycle& c : t.cycles) {
            rises << Fixed(c.riseDb, 3);
        }
        notes << QStringLiteral("the rise from %1 on/off cycles through the rotator: %2 dB")
                     .arg(t.cycles.size())
                     .arg(rises.join(QStringLiteral(", ")));
    }
    for (const QString& note : notes) {
        row(note, QStringLiteral("-"), QStringLiteral("-"));
    }
}

// What the test was made under, so that its figure can be derived again from the page.
QString Conditions(const ReportEntry& e, const record::RecordedTest& t) {
    // Clauses are collected and joined at the end, so one that doesn't apply leaves no stray
    // separator.
    QStringList said;
    if (const auto& air = t.air) {
        QStringList given;
        for (const std::string& name : air->given) {
            given << QString::fromStdString(name).replace(QLatin1Char('_'), QLatin1Char(' '));
        }
        // The three surface quantities decide the wording: none given is the standard atmosphere,
        // all three is "measured", and one or two are named with the rest called standard. The
        // seven strings go in with one arg call, which fills all markers in a single pass.
        said << QStringLiteral("air %1 hPa, %2 C, water vapour %3 g/m3 (%4); the gases "
                               "(ITU-R P.676-13) take %5 dB along the path: G/T with them %6 "
                               "dB/K (%7 dB)")
                    .arg(Fixed(air->pressureHpa, 1), Fixed(air->temperatureC, 1),
                         Fixed(air->waterVapourGm3, 2),
                         given.isEmpty()     ? QStringLiteral("the standard atmosphere at the site")
                         : given.size() == 3 ? QStringLiteral("measured")
                                             : QStringLiteral("measured: %1; the rest standard")
                                                   .arg(given.join(QStringLiteral(", "))),
                         Fixed(air->slantDb, 3), Fixed(air->gt, 4),
                         QString::asprintf("%+.2f", air->differenceDb));
    } else {
        said << QStringLiteral("air not recorded");
    }
    // Just these two sources have a figure of their own to state; for another source no clause is
    // added.
    if (e.source == kSourceMoon) {
        said << QStringLiteral("the Moon's illuminated fraction %1").arg(Fixed(t.moonFraction, 3));
    } else if (e.source == kSourceCassA) {
        said << QStringLiteral("Cas A's flux density of the year %1").arg(t.year);
    }
    said << (t.instrument.empty() ? QStringLiteral("the rise typed, no instrument recorded")
                                  : QStringLiteral("instrument: ") + Str(t.instrument));
    // The largest error of all cycles is quoted, so the stated bound holds for each: 0.01, 0.03
    // and 0.02 degrees give "within 0.0300 degrees".
    if (!t.cycles.empty()) {
        double worst = 0;
        for (const record::RecordedTest::Cycle& c : t.cycles) {
            worst = std::max(worst, c.onErrorMaxDeg);
        }
        said << QStringLiteral("automatic: %1 on/off cycles through the rotator, the antenna "
                               "within %2 degrees of the source while reading")
                    .arg(t.cycles.size())
                    .arg(Fixed(worst, 4));
    }
    // The joined text goes in last, so a percent sign inside it, say from an instrument's name,
    // can't be taken for a place marker.
    return QStringLiteral("Test %1: %2").arg(e.index).arg(said.join(QStringLiteral("; ")));
}

} // namespace

Results::Results() {
    // One row per test, the item as the figure can be derived again from it; times,
    // numbers and names are never broken inside.
    ResultsParts& parts = parts_;
    parts.table.title = QStringLiteral("Results");
    // The shares add up to 1, so a wider column has to take its width from another. Add fills
    // these fifteen columns in this order.
    parts.table.columns = {
        {QStringLiteral("#"), 0.03, true},
        {QStringLiteral("Test time (UTC)"), 0.12, true},
        {QStringLiteral("Item: antenna, type, size, beam factor"), 0.15, false},
        {QStringLiteral("Source"), 0.05, true},
        {QStringLiteral("MHz"), 0.04, true},
        {QStringLiteral("Pol."), 0.04, true},
        {QStringLiteral("Tx"), 0.03, true},
        {QStringLiteral("El. deg"), 0.04, true},
        {QStringLiteral("Rise dB"), 0.05, true},
        {QStringLiteral("G/T dB/K \u00b1 U"), 0.10, true},
        {QStringLiteral("k"), 0.04, true},
        {QStringLiteral("nu_eff"), 0.05, true},
        {QStringLiteral("Published \u2212 ours dB"), 0.08, true},
        {QStringLiteral("Decision"), 0.09, false},
        {QStringLiteral("Deviations"), 0.09, false},
    };
    parts.budgets.title = QStringLiteral("Uncertainty budgets");
    // The term column is by far the widest and may wrap, since AddBudget also puts its long notes
    // there.
    parts.budgets.columns = {
        {QStringLiteral("Test"), 0.05, true},
        {QStringLiteral("Term"), 0.71, false},
        {QStringLiteral("u dB"), 0.08, true},
        {QStringLiteral("nu"), 0.16, true},
    };
    parts.conditions.title = QStringLiteral("Conditions of each test");
}

// Starts from the cells of a test without a record and overwrites them from the record if there is
// one. Without a record the test still gets its results row, but no budget, conditions or
// deviations.
void Results::Add(const PdfRow& r) {
    ResultsParts& parts = parts_;
    const ReportEntry& e = r.entry;
    QString tx = QStringLiteral("-"), el = QStringLiteral("-"), delta = QStringLiteral("-");
    QString item = QString::fromStdString(e.antennaId);
    QString gt = QString::fromStdString(e.gtText), diff = QStringLiteral("-"), warnings;
    QString conformity = QStringLiteral("-");
    QString k = QStringLiteral("-"), nu = QStringLiteral("-");
    if (r.record) {
        const record::RecordedTest& t = *r.record;
        // Selects both the antenna's name and its beam factor; a type other than "cassegrain" is
        // written as prime focus.
        const bool cassegrain = t.antenna == "cassegrain";
        item +=
            QStringLiteral(", %1, %2 m, %3")
                .arg(cassegrain ? QStringLiteral("Cassegrain") : QStringLiteral("prime focus"),
                     QString::number(t.sizeM), QString::number(cassegrain ? t.bfCass : t.bfPrime));
        tx = Str(t.transmitter);
        el = QString::number(t.elevationDeg);
        delta = Fixed(t.noiseDeltaDb, 2);
        // The entry's own G/T text is kept and U appended: "30.12" with U 0.456 reads "30.12 ±
        // 0.46".
        gt += QStringLiteral(" \u00b1 %1").arg(Fixed(t.expandedDb, 2));
        k = Fixed(t.k, 2);
        nu = NuText(t);
        if (t.publishedDifferenceDb) {
            diff = Fixed(*t.publishedDifferenceDb, 2);
        }
        if (t.conformity) {
            // The first decided test puts the decision rule under the table, and the flag keeps
            // later ones from setting it again. When no test is decided the paragraph stays empty.
            if (!anyConformity_) {
                anyConformity_ = true;
                parts.table.after = QStringLiteral("Decision rule: ") +
                                    QString::fromLatin1(kDecisionRule) + QStringLiteral(".");
            }
            conformity = QStringLiteral("%1 %2").arg(Str(t.conformity->decision),
                                                     QString::number(t.conformity->requiredGt));
        }
        for (const std::string& w : t.warnings) {
            parts.deviations << QStringLiteral("Test %1: %2").arg(e.index).arg(Str(w));
        }
        // The cell gives just the count: two warnings read "2, see below", and the loop above has
        // put both in the deviations under this test's number.
        warnings = t.warnings.empty() ? QStringLiteral("none")
                                      : QStringLiteral("%1, see below").arg(t.warnings.size());
        AddBudget(e, *r.record, parts.budgets);
        parts.conditions.items << Conditions(e, *r.record);
    } else {
        warnings = QString::fromLatin1(kNoRecord);
    }
    parts.table.rows.push_back({QString::number(e.index), TestTime(r), item, SourceName(e.source),
                                QString::number(e.frequencyMHz),
                                QString::fromStdString(e.polarization), tx, el, delta, gt, k, nu,
                                diff, conformity, warnings});
}

} // namespace qlr
