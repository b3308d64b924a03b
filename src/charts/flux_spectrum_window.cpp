/*
 * Draws the stations' solar flux on two logarithmic axes, with the power law and the test
 * frequency when the data has them. Show rebuilds everything for each new spectrum: it collects
 * the series while widening the ranges, makes new axes to fit, attaches the series, then fills the
 * table and the note. Restyle comes last and runs again after a theme change, so it works from the
 * kept m_spectrum and m_law. PlaceStepLabels reads its ranges from the axes, and also runs
 * whenever the plot area changes.
 */
#include "flux_spectrum_window.h"

#include "chart_colours.h"

#include "gt/conversions.h"
#include "gt/g_over_t.h"

#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <algorithm>
#include <cmath>

namespace qlr::charts {
namespace {

// The value is narrowed to float first, so labels and table cells carry about seven significant
// digits at most.
QString Number(double value) {
    return QString::fromStdString(ShowDecimal(static_cast<float>(value)));
}

// Both ends must be above zero, as a logarithmic axis has no place for zero or less. Eight minor
// ticks between two decades fall on 2 to 9 times the lower one. The axis has no parent until the
// chart takes it over in addAxis.
QLogValueAxis* LogAxis(const QString& title, double low, double high) {
    auto* axis = new QLogValueAxis;
    axis->setTitleText(title);
    axis->setBase(10);
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setMinorTickCount(8);
    axis->setRange(low, high);
    return axis;
}

} // namespace

FluxSpectrumWindow::FluxSpectrumWindow(qt_layer::FileDialogService& files,
                                       qt_layer::MessageBoxService& messages, QWidget* parent)
    : ChartWindow(QString::fromLatin1(kSpectrumTitle), files, messages, parent) {
    // The step labels follow the plot as the window is resized.
    connect(Chart(), &QChart::plotAreaChanged, this, &FluxSpectrumWindow::PlaceStepLabels);
    // An empty spectrum gives the window its axes, table header and note before any data arrives.
    Show(FluxSpectrum{});
}

void FluxSpectrumWindow::Show(const FluxSpectrum& spectrum) {
    // Kept for Restyle, which needs the station names and the choice again when only the theme
    // changes.
    m_spectrum = spectrum;
    QChart* chart = Chart();
    chart->removeAllSeries();
    // removeAllSeries has deleted the series this pointed to, so it must not outlive that call.
    m_law = nullptr;
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        // removeAxis hands ownership back to the caller, so without the delete each call of Show
        // would leak the old axes.
        delete axis;
    }
    // The choice is used directly as an index, so it must lie within the stations, even for an
    // empty spectrum.
    const StationSpectrum& chosen = spectrum.stations[static_cast<std::size_t>(spectrum.selected)];
    chart->setTitle(QStringLiteral("Solar radio flux, %1:%2")
                        .arg(QString::fromStdString(chosen.name),
                             spectrum.timeStamp.empty()
                                 ? QStringLiteral(" no NOAA file read yet")
                                 : QString::fromLatin1(spectrum.timeStamp.c_str())));

    // The ranges take in every point, the segment and the marker.
    double fLow = 1000, fHigh = 20000, sLow = 1e9, sHigh = 0;
    // Frequency starts from 1000 to 20000 MHz and only ever widens, with a margin of 1.2: a point
    // at 600 MHz moves the lower end to 500. Flux starts inverted (low 1e9, high 0), so the first
    // point sets both ends.
    const auto take = [&](double f, double s) {
        fLow = std::min(fLow, f / 1.2);
        fHigh = std::max(fHigh, f * 1.2);
        sLow = std::min(sLow, s);
        sHigh = std::max(sHigh, s);
    };
    std::vector<QAbstractSeries*> all;
    for (const StationSpectrum& station : spectrum.stations) {
        if (station.points.empty()) {
            continue;
        }
        auto* line = new QLineSeries;
        line->setName(QString::fromStdString(station.name));
        for (const SpectrumPoint& p : station.points) {
            line->append(p.frequencyMHz, p.fluxSfu);
            take(p.frequencyMHz, p.fluxSfu);
        }
        line->setPointsVisible(true);
        all.push_back(line);
    }
    if (spectrum.segment) {
        // The power law between the pair, drawn on to the test frequency when it lies
        // outside (extrapolated).
        const SolarSegment& s = *spectrum.segment;
        const double from = std::min(s.low.frequencyMHz, s.testFrequencyMHz);
        const double to = std::max(s.high.frequencyMHz, s.testFrequencyMHz);
        auto* law = new QLineSeries;
        // Short, so that the legend keeps it whole; whose values, the marker's label says.
        law->setName(QStringLiteral("Power law (%1-%2 MHz)")
                         .arg(s.low.frequencyMHz)
                         .arg(s.high.frequencyMHz));
        // The 21 points are spaced by equal ratios, which is equal distance on the logarithmic
        // axis: from 1000 to 4000 MHz, step 10 lands on 2000. With both ends equal the ratio is 1,
        // and every point falls on that frequency.
        for (int i = 0; i <= 20; ++i) {
            const double f = from * std::pow(to / from, i / 20.0);
            const double flux = InterpolateSolarFlux(f, s.low.frequencyMHz, s.high.frequencyMHz,
                                                     s.low.fluxSfu, s.high.fluxSfu);
            law->append(f, flux);
            take(f, flux);
        }
        all.push_back(law);
        m_law = law;
    }
    if (spectrum.marker) {
        auto* marker = new QScatterSeries;
        marker->setName(QStringLiteral("Test frequency"));
        marker->append(spectrum.marker->frequencyMHz, spectrum.marker->fluxSfu);
        marker->setMarkerSize(12);
        marker->setPointLabelsVisible(true);
        marker->setPointLabelsClipping(false); // the label may reach past the plot's edge
        // The conditional yields a temporary, and binding it to a const reference keeps it alive
        // to the end of this block.
        const std::string& whose = spectrum.segment ? spectrum.segment->source : std::string();
        marker->setPointLabelsFormat(
            QStringLiteral("%1 MHz: %2 sfu%3")
                .arg(Number(spectrum.marker->frequencyMHz), Number(spectrum.marker->fluxSfu),
                     whose.empty() ? QString()
                                   : QStringLiteral(" (") + QString::fromStdString(whose) +
                                         QStringLiteral(")")));
        take(spectrum.marker->frequencyMHz, spectrum.marker->fluxSfu);
        all.push_back(marker);
    }
    if (sHigh <= 0) {
        sLow = 10;
        sHigh = 1000;
    }
    if (spectrum.marker) {
        // The marker's label is centred on it: kept between a quarter and three quarters of
        // the axis, the label stays on the chart at any window size.
        const double at = std::log10(spectrum.marker->frequencyMHz);
        // Worked in logarithms, since that is how distance runs on the axis; each case moves one
        // end outwards, so no point is lost. With lo 3, hi 4.3 and the marker at 4.2, 1.2 is more
        // than 0.975, so hi becomes 3 + 1.2 / 0.75 = 4.6 and the marker sits at three quarters.
        // With the marker at 3.1, 0.1 is less than 0.325, so lo becomes (3.1 - 1.075) / 0.75 =
        // 2.7, which puts it at one quarter.
        double lo = std::log10(fLow);
        double hi = std::log10(fHigh);
        if (at - lo > 0.75 * (hi - lo)) {
            hi = lo + (at - lo) / 0.75;
        }
        if (at - lo < 0.25 * (hi - lo)) {
            lo = (at - 0.25 * hi) / 0.75;
        }
        fLow = std::pow(10.0, lo);
        fHigh = std::pow(10.0, hi);
    }
    QLogValueAxis* x = LogAxis(QStringLiteral("Frequency (MHz)"), fLow, fHigh);
    QLogValueAxis* y = LogAxis(QStringLiteral("Flux (sfu)"), sLow / 1.5, sHigh * 1.5);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : all) {
        // A series can be attached only to axes of the chart it belongs to, so the axes were added
        // first and each series is added before it is attached.
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // Below the plot the legend has the window's width: long names stay whole.
    chart->legend()->setAlignment(Qt::AlignBottom);
    PlaceStepLabels();

    // The data for screen readers and copying: one row a frequency.
    QStringList header{QStringLiteral("Frequency (MHz)")};
    for (const StationSpectrum& station : spectrum.stations) {
        header << QString::fromStdString(station.name) + QStringLiteral(" (sfu)");
    }
    std::vector<QStringList> rows;
    for (const std::int32_t f : kFluxFrequenciesMHz) {
        QStringList row{QString::number(f)};
        for (const StationSpectrum& station : spectrum.stations) {
            // Points match a table row by exact frequency; a station without one gets the no-data
            // text, so each row keeps one cell per station.
            const auto found =
                std::find_if(station.points.begin(), station.points.end(),
                             [f](const SpectrumPoint& p) { return p.frequencyMHz == f; });
            row << (found == station.points.end() ? QString::fromLatin1(kNoData)
                                                  : Number(found->fluxSfu));
        }
        rows.push_back(row);
    }
    if (spectrum.marker) {
        QStringList row{Number(spectrum.marker->frequencyMHz)};
        for (const StationSpectrum& station : spectrum.stations) {
            // The marker's flux belongs to the chosen station alone; the other columns stay empty
            // to keep the row aligned.
            row << (station.station == spectrum.selected
                        ? Number(spectrum.marker->fluxSfu) + QStringLiteral(" (interpolated)")
                        : QString());
        }
        rows.push_back(row);
    }
    SetTable(header, rows);

    QStringList missing;
    for (const StationSpectrum& station : spectrum.stations) {
        if (station.missingMHz.empty()) {
            continue;
        }
        QStringList frequencies;
        for (const std::int32_t f : station.missingMHz) {
            frequencies << QString::number(f);
        }
        // A station lacking every frequency is listed as "all"; otherwise its gaps are named, as
        // in "Name: 1415, 2695 MHz".
        missing << QString::fromStdString(station.name) + QStringLiteral(": ") +
                       (station.missingMHz.size() == kFluxCount
                            ? QStringLiteral("all")
                            : frequencies.join(QStringLiteral(", ")) + QStringLiteral(" MHz"));
    }
    SetNote(spectrum.timeStamp.empty() && spectrum.stations[0].points.empty()
                ? QStringLiteral("No NOAA file has been read yet: choose an observatory or "
                                 "Get Current Solar Flux.")
                : QStringLiteral("No data (left out): ") + missing.join(QStringLiteral("; ")));
    // After the series are in the chart, because adding them gives them the theme's colours.
    Restyle();
}

// The axes write numbers only at whole decades, so this adds the 2 and 5 steps between them as
// text items on the chart. All earlier labels are deleted and made anew, as both ranges and
// positions may have changed. It can be called while the axes are being replaced, hence the early
// return when either is absent.
void FluxSpectrumWindow::PlaceStepLabels() {
    for (QGraphicsSimpleTextItem* label : m_stepLabels) {
        delete label;
    }
    m_stepLabels.clear();
    QChart* chart = Chart();
    const QList<QAbstractAxis*> xs = chart->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> ys = chart->axes(Qt::Vertical);
    if (xs.isEmpty() || ys.isEmpty()) {
        return;
    }
    // The casts hold because Show adds no axis but those made by LogAxis.
    auto* x = static_cast<QLogValueAxis*>(xs.front());
    auto* y = static_cast<QLogValueAxis*>(ys.front());
    const auto place = [&](QLogValueAxis* axis, bool horizontal) {
        // Starts at the decade at or below the axis minimum, so steps inside a partly shown decade
        // are found: for 400 to 24000 it starts at 100, skips 200, and labels 500, 2000, 5000 and
        // 20000.
        for (double decade = std::pow(10.0, std::floor(std::log10(axis->min())));
             decade <= axis->max(); decade *= 10) {
            for (const double step : {2.0, 5.0}) {
                const double value = decade * step;
                if (value < axis->min() || value > axis->max()) {
                    continue;
                }
                auto* label = new QGraphicsSimpleTextItem(QString::number(value), chart);
                label->setFont(axis->labelsFont());
                label->setBrush(axis->labelsBrush());
                const QRectF box = label->boundingRect();
                const QPointF at = chart->mapToPosition(horizontal ? QPointF(value, y->min())
                                                                   : QPointF(x->min(), value));
                // Frequency labels are centred under their value, 4 below the plot's lower edge;
                // flux labels end 6 left of its left edge and are centred on their height.
                label->setPos(horizontal
                                  ? QPointF(at.x() - box.width() / 2, at.y() + 4)
                                  : QPointF(at.x() - box.width() - 6, at.y() - box.height() / 2));
                m_stepLabels.push_back(label);
            }
        }
    };
    place(x, true);
    place(y, false);
}

void FluxSpectrumWindow::Restyle() {
    // Colours of their own, set again after every theme change: the chosen observatory
    // stands out, the others fainter, the calculation's power law and marker apart.
    for (QAbstractSeries* series : Chart()->series()) {
        if (auto* marker = qobject_cast<QScatterSeries*>(series)) {
            marker->setColor(colours::kTestMarker);
            marker->setBorderColor(colours::kTestMarker);
            continue;
        }
        auto* line = qobject_cast<QLineSeries*>(series);
        if (!line) {
            continue;
        }
        QPen pen = line->pen();
        // The power law is known by its pointer and is settled before the name search, which is
        // for station lines only.
        if (line == m_law) {
            pen.setColor(colours::kPowerLaw);
            pen.setStyle(Qt::DashLine);
            pen.setWidth(2);
            line->setPen(pen);
            continue;
        }
        for (std::size_t s = 0; s < m_spectrum.stations.size(); ++s) {
            // A line is tied to its station by name, so station names must differ from one
            // another. Empty stations have no line, which is why the series' position in the chart
            // cannot serve as the index.
            if (line->name() != QString::fromStdString(m_spectrum.stations[s].name)) {
                continue;
            }
            // The chosen station is drawn opaque and 3 wide, the others 1 wide at the faint alpha;
            // the index also picks the colour, so kStations must keep the station order.
            const bool isChosen = static_cast<std::int32_t>(s) == m_spectrum.selected;
            QColor colour = colours::kStations[s];
            colour.setAlpha(isChosen ? 255 : colours::kFaintAlpha);
            pen.setColor(colour);
            pen.setWidth(isChosen ? 3 : 1);
            line->setPen(pen);
            line->setColor(colour);
        }
    }
}

} // namespace qlr::charts
