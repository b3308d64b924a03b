/*
 * Draws a report's G/T against frequency as a scatter chart, with a table and a note beside it.
 * Load reads the file and hands a usable result to Show, which discards the previous series and
 * axes and builds everything again. Entries are grouped by series name, and m_entries keeps each
 * group under the pointer of its series. PointText looks a hovered marker up in that map, so the
 * map has to change together with the chart's series.
 */
#include "report_chart_window.h"

#include "chart_colours.h"

#include "qt_layer/paths.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFileInfo>
#include <QLegend>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace qlr::charts {
namespace {

// Indexed by an entry's source number, so the order has to match those numbers; Show picks
// colours::kSources by the same number.
constexpr const char* kSourceNames[] = {"Sun", "Moon", "Cas-A"};

QString SeriesName(const ReportEntry& e) {
    return QString::fromLatin1(kSourceNames[e.source]) + QLatin1Char(' ') +
           QString::fromStdString(e.polarization);
}

} // namespace

ReportChartWindow::ReportChartWindow(qt_layer::FileDialogService& files,
                                     qt_layer::MessageBoxService& messages, QWidget* parent)
    : ChartWindow(QString::fromLatin1(kReportChartTitle), files, messages, parent) {
    Show({}, {});
}

bool ReportChartWindow::Load(const QString& path, QString* error) {
    std::string reason;
    const std::optional<ReportContents> contents = ReadReportFile(qt_layer::PathOf(path), &reason);
    if (!contents) {
        if (error) {
            *error = path + QStringLiteral(": ") + QString::fromStdString(reason);
        }
        return false;
    }
    // A file whose entries were all skipped still counts as a report: it gets empty axes and a
    // note with the number left out.
    if (contents->entries.empty() && contents->skipped == 0) {
        if (error) {
            *error = path + QStringLiteral(": not a report (it holds no test entry)");
        }
        return false;
    }
    // Reached only on success, so a failed load leaves the previous chart, table and path as they
    // were.
    m_path = path;
    Show(QFileInfo(path).fileName(), *contents);
    return true;
}

void ReportChartWindow::Show(const QString& name, const ReportContents& contents) {
    QChart* chart = Chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        // removeAxis hands ownership back to the caller, hence the delete that follows.
        chart->removeAxis(axis);
        delete axis;
    }
    // The keys point to series that removeAllSeries has deleted; a stale one could match a new
    // series at the same address.
    m_entries.clear();
    chart->setTitle(name.isEmpty() ? QStringLiteral("G/T by frequency")
                                   : QStringLiteral("G/T by frequency: ") + name);

    // Series in a fixed order (source, then polarization), so colours stay put.
    std::map<QString, std::vector<ReportEntry>> groups;
    double fLow = 1e9, fHigh = 0, gLow = 1e9, gHigh = -1e9;
    for (const ReportEntry& e : contents.entries) {
        if (e.frequencyMHz <= 0 || !std::isfinite(e.gt)) {
            continue; // a log axis and a value axis cannot hold them
        }
        groups[SeriesName(e)].push_back(e);
        fLow = std::min(fLow, static_cast<double>(e.frequencyMHz));
        fHigh = std::max(fHigh, static_cast<double>(e.frequencyMHz));
        gLow = std::min(gLow, e.gt);
        gHigh = std::max(gHigh, e.gt);
    }
    // fHigh is still 0 when no entry could be plotted; the starting bounds would then give
    // reversed ranges.
    if (fHigh <= 0) {
        fLow = 1000;
        fHigh = 20000;
        gLow = 0;
        gHigh = 40;
    }
    // A campaign spans a few GHz: a linear axis labels it better than a log one.
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("Frequency (MHz)"));
    x->setLabelFormat(QStringLiteral("%.0f"));
    // A tenth of the span plus 100 MHz on either side, but not below 0: tests from 8000 to 12000
    // MHz give 7500 to 12500. The fixed 100 keeps the range from being empty when all tests share
    // one frequency.
    x->setRange(std::max(0.0, fLow - 0.1 * (fHigh - fLow) - 100),
                fHigh + 0.1 * (fHigh - fLow) + 100);
    x->applyNiceNumbers();
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("G/T (dB/K)"));
    // At least 1 dB of room on each side, out to whole numbers: 20.3 to 31.6 becomes 19 to 33.
    y->setRange(std::floor(gLow - 1), std::ceil(gHigh + 1));
    y->applyNiceNumbers();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (const auto& [seriesName, entries] : groups) {
        auto* series = new QScatterSeries;
        series->setName(seriesName);
        series->setMarkerSize(11);
        // Each source its colour and shape, each polarization its fill (LHCP open).
        const std::int32_t source = entries.front().source;
        const bool lhcp = entries.front().polarization == "LHCP";
        series->setMarkerShape(source == kSourceSolar  ? QScatterSeries::MarkerShapeCircle
                               : source == kSourceMoon ? QScatterSeries::MarkerShapeRectangle
                                                       : QScatterSeries::MarkerShapeTriangle);
        const QColor colour = colours::kSources[static_cast<std::size_t>(source)];
        series->setColor(lhcp ? QColor(Qt::transparent) : colour);
        series->setBorderColor(colour);
        QPen border(colour);
        border.setWidth(2);
        series->setPen(border);
        // Tests at one frequency stand side by side, a little apart (a fraction of the axis,
        // so that it shows), never on each other.
        const double spreadMHz =
            0.003 * (x->max() - x->min()) * (source * 2 + (lhcp ? 1 : 0) - 2.5);
        // For sources 0 to 2 the last factor runs from -2.5 to 2.5. On an axis 10000 MHz wide one
        // step is 30 MHz, so source 0 is shifted by -75 MHz, or by -45 for LHCP. Only the drawn
        // point moves; m_entries keeps the true frequency.
        for (const ReportEntry& e : entries) {
            series->append(e.frequencyMHz + spreadMHz, e.gt);
        }
        chart->addSeries(series);
        // attachAxis needs the series and the axes to be in the chart already, so it follows
        // addAxis and addSeries.
        series->attachAxis(x);
        series->attachAxis(y);
        m_entries[series] = entries;
        connect(series, &QXYSeries::hovered, this, [this, series](const QPointF& point, bool on) {
            if (on) {
                QToolTip::showText(QCursor::pos(), PointText(series, point), View());
            } else {
                QToolTip::hideText();
            }
        });
    }
    chart->legend()->setAlignment(Qt::AlignRight);

    std::vector<QStringList> rows;
    // The table takes every entry, including those the chart had to pass over.
    for (const ReportEntry& e : contents.entries) {
        rows.push_back({QString::fromStdString(e.utc), QString::fromStdString(e.antennaId),
                        QString::fromLatin1(kSourceNames[e.source]),
                        QString::number(e.frequencyMHz), QString::fromStdString(e.polarization),
                        QString::fromStdString(e.gtText)});
    }
    SetTable({QStringLiteral("UTC"), QStringLiteral("Antenna"), QStringLiteral("Source"),
              QStringLiteral("Frequency (MHz)"), QStringLiteral("Polarization"),
              QStringLiteral("G/T (dB/K)")},
             rows);
    QString note = QStringLiteral("%1 tests").arg(contents.entries.size());
    if (contents.skipped) {
        note += QStringLiteral("; %1 entries could not be read (edited by hand?) and are left out")
                    .arg(contents.skipped);
    }
    SetNote(name.isEmpty() ? QString() : note + QLatin1Char('.'));
}

QString ReportChartWindow::PointText(const QXYSeries* series, const QPointF& point) const {
    const auto found = m_entries.find(series);
    if (found == m_entries.end()) {
        return {};
    }
    // The entry nearest the point (tests at one frequency may repeat).
    const ReportEntry* nearest = nullptr;
    double best = 0;
    for (const ReportEntry& e : found->second) {
        // The hovered point carries the sideways shift, so an exact match would fail; the smallest
        // sum of the MHz and dB differences decides. On a tie the earlier entry wins.
        const double d = std::abs(e.frequencyMHz - point.x()) + std::abs(e.gt - point.y());
        if (!nearest || d < best) {
            nearest = &e;
            best = d;
        }
    }
    // nearest is set by now, because Show stores a group only once it holds an entry.
    return QString::fromStdString(nearest->antennaId) + QLatin1Char('\n') +
           QStringLiteral("%1, %2 MHz, %3, %4 dB/K\n")
               .arg(QString::fromLatin1(kSourceNames[nearest->source]))
               .arg(nearest->frequencyMHz)
               .arg(QString::fromStdString(nearest->polarization),
                    QString::fromStdString(nearest->gtText)) +
           QString::fromStdString(nearest->utc);
}

} // namespace qlr::charts
