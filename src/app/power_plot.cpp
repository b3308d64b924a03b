/*
 * Keeps a run's readings in arrival order and redraws the whole plot from them at each paint. Add
 * and Clear change the list, renew the description for assistive tools and call update, which only
 * schedules the paint. paintEvent takes its margins from the font and its ranges from the
 * readings, then draws the grid and ticks, and last the shaded periods with their trace. Readings
 * must arrive in time order, since the first and last of them set the time axis.
 */
#include "power_plot.h"

#include "charts/chart_colours.h"
#include "round_ticks.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qlr {

PowerPlot::PowerPlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(420, 180);
    setAccessibleName(QStringLiteral("Power against time"));
    setAccessibleDescription(QStringLiteral("No readings yet"));
}

void PowerPlot::Clear() {
    points_.clear();
    setAccessibleDescription(QStringLiteral("No readings yet"));
    update();
}

void PowerPlot::Add(const Point& point, const QString& unit) {
    points_.push_back(point);
    // One unit serves the whole plot: the latest reading's unit labels the earlier readings too.
    unit_ = unit;
    // What the plot shows, for a screen reader: the latest reading and where it was taken.
    setAccessibleDescription(QStringLiteral("%1 readings; last %2 %3 %4 at %5 s")
                                 .arg(points_.size())
                                 .arg(point.value, 0, 'f', 3)
                                 .arg(unit, point.onSource ? QStringLiteral("on the source")
                                                           : QStringLiteral("off the source"))
                                 .arg(point.seconds, 0, 'f', 1));
    update();
}

void PowerPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    // Room for the widest expected value label, the 4-pixel tick and a gap; the labels themselves
    // end 6 pixels short of the frame.
    const int left = metrics.horizontalAdvance(QStringLiteral("-000.0")) + 10;
    // Time labels are centred on their ticks, so half of one can stick out past the right edge.
    const int right = metrics.horizontalAdvance(QStringLiteral("000")) / 2 + 8;
    // Two lines of text go below the frame: the tick labels, then the caption.
    const int bottom = 2 * metrics.height() + 8;
    const QRectF frame(left, 6, width() - left - right, height() - bottom - 6);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    painter.drawRect(frame);
    // Returning here also protects what follows, which dereferences the lowest, highest, first and
    // last readings.
    if (points_.empty()) {
        painter.drawText(frame, Qt::AlignCenter, QStringLiteral("No readings yet"));
        return;
    }
    // The readings stand inside the frame with room for their marks; the time axis spans
    // the readings themselves, not the slew before the first.
    constexpr double kInset = 6;
    const QRectF area = frame.adjusted(kInset, kInset, -kInset, -kInset);
    const auto [low, high] =
        std::minmax_element(points_.begin(), points_.end(),
                            [](const Point& a, const Point& b) { return a.value < b.value; });
    // Whole units with half a unit to spare: readings from -71.3 to -70.2 give an axis from -72.5
    // to -69.5. Equal readings of -70 still give -70.5 to -69.5, so y never divides by zero.
    const double bottomValue = std::floor(low->value) - 0.5;
    const double topValue = std::ceil(high->value) + 0.5;
    const double firstSecond = points_.front().seconds;
    // The axis spans at least one second, so that a single reading does not make x divide by zero.
    const double lastSecond = std::max(firstSecond + 1.0, points_.back().seconds);
    const auto x = [&](double s) {
        return area.left() + area.width() * (s - firstSecond) / (lastSecond - firstSecond);
    };
    const auto y = [&](double v) {
        return area.bottom() - area.height() * (v - bottomValue) / (topValue - bottomValue);
    };

    // Ticks at round values on both axes, with a faint grid.
    QColor grid = palette().text().color();
    grid.setAlpha(40);
    // About one tick per 70 pixels, so 350 pixels ask for 5; a narrow plot still asks for 2.
    const int timeTicks = std::max(2, static_cast<int>(area.width() / 70));
    for (const double s : RoundTicksFor(firstSecond, lastSecond, timeTicks).values) {
        painter.setPen(grid);
        painter.drawLine(QPointF(x(s), frame.top()), QPointF(x(s), frame.bottom()));
        painter.setPen(palette().text().color());
        painter.drawLine(QPointF(x(s), frame.bottom()), QPointF(x(s), frame.bottom() + 4));
        painter.drawText(QRectF(x(s) - 40, frame.bottom() + 4, 80, metrics.height()),
                         Qt::AlignHCenter, QString::number(s, 'f', 0));
    }
    const int valueTicks = std::max(2, static_cast<int>(area.height() / (2 * metrics.height())));
    const RoundTicks levels = RoundTicksFor(bottomValue, topValue, valueTicks);
    // Steps below one unit need a decimal, or neighbouring levels such as -70.5 and -70.0 could
    // show the same number.
    const int decimals = levels.step < 1 ? 1 : 0;
    for (const double v : levels.values) {
        painter.setPen(grid);
        painter.drawLine(QPointF(frame.left(), y(v)), QPointF(frame.right(), y(v)));
        painter.setPen(palette().text().color());
        painter.drawLine(QPointF(frame.left() - 4, y(v)), QPointF(frame.left(), y(v)));
        painter.drawText(QRectF(0, y(v) - metrics.height() / 2.0, left - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', decimals));
    }

    // Each period on the source, from its first reading to its last; the antenna moves
    // between periods, when nothing is read: only readings of one period are joined.
    painter.save();
    // The shading runs the frame's full height; the clip keeps it off the border line.
    painter.setClipRect(frame.adjusted(1, 1, -1, -1));
    std::size_t from = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        // A period ends at the last reading or where the next one differs in onSource. The size
        // test comes first and keeps i + 1 in range. Flags off, off, on, on, off give the periods
        // 0-1, 2-3 and 4.
        const bool ends = i + 1 == points_.size() || points_[i + 1].onSource != points_[i].onSource;
        if (!ends) {
            continue;
        }
        const double x0 = x(points_[from].seconds);
        // A period of one reading has no width of its own; it gets one pixel, and 4 more on each
        // side when shaded.
        const double x1 = std::max(x(points_[i].seconds), x0 + 1);
        if (points_[i].onSource) {
            painter.fillRect(QRectF(QPointF(x0 - 4, frame.top()), QPointF(x1 + 4, frame.bottom())),
                             charts::colours::kOnSource);
        }
        painter.setPen(QPen(charts::colours::kPowerTrace, 2));
        for (std::size_t j = from; j <= i; ++j) {
            const QPointF at(x(points_[j].seconds), y(points_[j].value));
            if (j > from) {
                painter.drawLine(QPointF(x(points_[j - 1].seconds), y(points_[j - 1].value)), at);
            }
            painter.drawEllipse(at, 2.5, 2.5);
        }
        from = i + 1;
    }
    // Lifts the clip, which would otherwise hide the caption below the frame.
    painter.restore();
    painter.setPen(palette().text().color());
    painter.drawText(
        QRectF(frame.left(), frame.bottom() + 4 + metrics.height(), frame.width(),
               metrics.height()),
        Qt::AlignCenter,
        QStringLiteral("%1 against time since the start, s; shaded: on the source").arg(unit_));
}

} // namespace qlr
