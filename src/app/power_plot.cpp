#include "power_plot.h"

#include "charts/chart_colours.h"

#include <QPainter>
#include <QPainterPath>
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
    const int left = metrics.horizontalAdvance(QStringLiteral("-000.00")) + 8;
    const int bottom = metrics.height() + 6;
    const QRectF area(left, 6, width() - left - 8, height() - bottom - 12);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    painter.drawRect(area);
    if (points_.empty()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No readings yet"));
        return;
    }
    const auto [low, high] =
        std::minmax_element(points_.begin(), points_.end(),
                            [](const Point& a, const Point& b) { return a.value < b.value; });
    const double bottomValue = std::floor(low->value) - 0.5;
    const double topValue = std::ceil(high->value) + 0.5;
    const double lastSecond = std::max(1.0, points_.back().seconds);
    const auto x = [&](double s) { return area.left() + area.width() * s / lastSecond; };
    const auto y = [&](double v) {
        return area.bottom() - area.height() * (v - bottomValue) / (topValue - bottomValue);
    };
    // The periods on the source, from each run of readings there to the next reading.
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (points_[i].onSource) {
            const double to = i + 1 < points_.size() ? points_[i + 1].seconds : points_[i].seconds;
            painter.fillRect(
                QRectF(QPointF(x(points_[i].seconds), area.top()),
                       QPointF(std::max(x(to), x(points_[i].seconds) + 2), area.bottom())),
                charts::colours::kOnSource);
        }
    }
    QPainterPath trace;
    trace.moveTo(x(points_[0].seconds), y(points_[0].value));
    for (const Point& p : points_) {
        trace.lineTo(x(p.seconds), y(p.value));
    }
    painter.setPen(QPen(charts::colours::kPowerTrace, 2));
    painter.drawPath(trace);
    painter.setPen(palette().text().color());
    painter.drawText(QRectF(0, area.top(), left - 4, metrics.height()), Qt::AlignRight,
                     QString::number(topValue, 'f', 1));
    painter.drawText(QRectF(0, area.bottom() - metrics.height(), left - 4, metrics.height()),
                     Qt::AlignRight, QString::number(bottomValue, 'f', 1));
    painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), metrics.height()),
                     Qt::AlignCenter,
                     QStringLiteral("%1 against time (0 to %2 s); shaded: on the source")
                         .arg(unit_)
                         .arg(lastSecond, 0, 'f', 0));
}

} // namespace qlr
