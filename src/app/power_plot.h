#pragma once

// The live plot of a hands-free test: each reading's power against the time since the run
// began, the periods on the source shaded behind the trace. Drawn with QPainter, so that it
// needs no chart module while the run goes.

#include <QWidget>
#include <vector>

namespace qlr {

class PowerPlot : public QWidget {
    Q_OBJECT
public:
    explicit PowerPlot(QWidget* parent = nullptr);

    struct Point {
        double seconds = 0; // since the run began
        double value = 0;   // dBm or dBm/Hz
        bool onSource = false;
    };
    void Clear();
    void Add(const Point& point, const QString& unit);
    const std::vector<Point>& Points() const { return points_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Point> points_;
    QString unit_;
};

} // namespace qlr
