/*
 * Draws the G/T chart as a fixed-size picture, which the PDF later scales to its page. It first
 * finds the range of the tests' frequencies and G/T values, widens it to whole tick steps, and
 * then maps values to pixels through two small functions shared by the ticks and the marks. The
 * ranges must therefore be final before anything but the empty picture is drawn. Without tests the
 * picture holds only a short notice.
 */
#include "report_pdf_chart.h"

#include "round_ticks.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace qlr {
namespace {

QString Fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

} // namespace

// G/T against frequency: one mark per test, a shape per source.
QImage GtChartImage(const std::vector<ReportEntry>& rows) {
    QImage image(1600, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(24);
    p.setFont(font);
    const QRectF plot(140, 40, 1400, 640);
    if (rows.empty()) {
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("No tests to chart"));
        return image;
    }
    // Started inside out, so that the first test sets both ends of each range.
    double fMin = 1e9, fMax = 0, gMin = 1e9, gMax = -1e9;
    for (const ReportEntry& e : rows) {
        fMin = std::min(fMin, static_cast<double>(e.frequencyMHz));
        fMax = std::max(fMax, static_cast<double>(e.frequencyMHz));
        gMin = std::min(gMin, e.gt);
        gMax = std::max(gMax, e.gt);
    }
    // Tests at a single frequency would make the range zero and x() divide by it. With all at 2300
    // MHz the axis is first widened to 2200 to 2400.
    if (fMax - fMin < 1) {
        fMin -= 100;
        fMax += 100;
    }
    // Leaves at least 1 dB above and below the marks and keeps the range from being zero: 23.4 to
    // 25.1 becomes 22 to 27.
    gMin = std::floor(gMin - 1);
    gMax = std::ceil(gMax + 1);
    // The axes run from one round tick to another (2000, 2500, 3000 MHz; 20, 22, 24 dB/K).
    const RoundTicks fTicks = RoundTicksFor(fMin, fMax, 6);
    // With a step of 500, a range of 2215 to 2750 MHz becomes 2000 to 3000, so both ends of the
    // axis fall on a tick.
    fMin = std::floor(fMin / fTicks.step) * fTicks.step;
    fMax = std::ceil(fMax / fTicks.step) * fTicks.step;
    const RoundTicks gTicks = RoundTicksFor(gMin, gMax, 6);
    gMin = std::floor(gMin / gTicks.step) * gTicks.step;
    gMax = std::ceil(gMax / gTicks.step) * gTicks.step;
    const auto x = [&](double f) {
        return plot.left() + (f - fMin) / (fMax - fMin) * plot.width();
    };
    // Pixels count downwards, so the value is taken off the bottom edge: gMin lies at 680 and gMax
    // at 40.
    const auto y = [&](double g) {
        return plot.bottom() - (g - gMin) / (gMax - gMin) * plot.height();
    };
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(plot);
    // The ticks are asked for again because the range has grown since the step was chosen.
    for (const double f : RoundTicksFor(fMin, fMax, 6).values) {
        p.drawLine(QPointF(x(f), plot.bottom()), QPointF(x(f), plot.bottom() + 6));
        p.drawText(QRectF(x(f) - 100, plot.bottom() + 8, 200, 30), Qt::AlignHCenter,
                   QString::number(std::lround(f)));
    }
    const RoundTicks levels = RoundTicksFor(gMin, gMax, 6);
    for (const double g : levels.values) {
        p.drawLine(QPointF(plot.left() - 6, y(g)), QPointF(plot.left(), y(g)));
        // One decimal when the step is below 1, or neighbouring ticks such as 22.0 and 22.5 could
        // not be told apart.
        p.drawText(QRectF(0, y(g) - 15, 130, 30), Qt::AlignRight | Qt::AlignVCenter,
                   Fixed(g, levels.step < 1 ? 1 : 0));
    }
    p.drawText(QRectF(plot.left(), plot.bottom() + 40, plot.width(), 30), Qt::AlignHCenter,
               QStringLiteral("Frequency (MHz)"));
    // The turned axis title needs its own coordinates; restoring them keeps the marks below
    // upright and in place.
    p.save();
    p.translate(30, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-200, -15, 400, 30), Qt::AlignCenter, QStringLiteral("G/T (dB/K)"));
    p.restore();
    // Indexed by the entry's source, so a source must be 0 to 2, and a new one needs a colour here
    // as well as a shape below.
    const QColor colours[] = {QColor(0xd9, 0x5f, 0x02), QColor(0x1b, 0x9e, 0x77),
                              QColor(0x75, 0x70, 0xb3)};
    for (const ReportEntry& e : rows) {
        const QPointF at(x(e.frequencyMHz), y(e.gt));
        p.setPen(QPen(colours[e.source], 3));
        // Only "LHCP" is drawn open; any other polarization text gives a filled mark. The white
        // filling also hides what lies beneath, so later tests cover earlier ones.
        p.setBrush(e.polarization == "LHCP" ? QBrush(Qt::white) : QBrush(colours[e.source]));
        if (e.source == kSourceSolar) {
            p.drawEllipse(at, 12, 12);
        } else if (e.source == kSourceMoon) {
            p.drawRect(QRectF(at.x() - 11, at.y() - 11, 22, 22));
        } else {
            p.drawPolygon(
                QPolygonF({at + QPointF(0, -14), at + QPointF(13, 10), at + QPointF(-13, 10)}));
        }
    }
    p.setPen(Qt::black);
    p.drawText(
        QRectF(plot.left(), 0, plot.width(), 36), Qt::AlignLeft,
        QStringLiteral("Sun: circles, Moon: squares, Cas A: triangles; filled RHCP, open LHCP"));
    return image;
}

} // namespace qlr
