#include "power_plot.h"

#include "charts/chart_colours.h"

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
    // Each period on the source, from its first reading to its last; the antenna moves
    // between periods, when nothing is read: only readings of one period are joined.
    std::size_t from = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const bool ends = i + 1 == points_.size() || points_[i + 1].onSource != points_[i].onSource;
        if (!ends) {
            continue;
        }
        const double x0 = x(points_[from].seconds);
        const double x1 = std::max(x(points_[i].seconds), x0 + 1);
        if (points_[i].onSource) {
            painter.fillRect(QRectF(QPointF(x0 - 4, area.top()), QPointF(x1 + 4, area.bottom())),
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
