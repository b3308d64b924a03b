#pragma once

#include <vector>

// The solar flux spectrum: the chosen observatory's six values on log-log axes, the other
// observatories fainter, the power-law segment of the last solar calculation and the
// interpolated flux at its test frequency.

#include "chart_window.h"
#include "flux/flux_spectrum.h"
#include "qt_layer/late_modules.h"

class QLineSeries;
class QScatterSeries;

class QGraphicsSimpleTextItem;

namespace qlr::charts {

inline constexpr char kSpectrumTitle[] = "Solar flux spectrum";

class FluxSpectrumWindow : public ChartWindow, public qt_layer::SpectrumChart {
public:
    FluxSpectrumWindow(qt_layer::FileDialogService& files, qt_layer::MessageBoxService& messages,
                       QWidget* parent = nullptr);
    QWidget* Window() override { return this; }
    void Show(const FluxSpectrum& spectrum) override;

private:
    void Restyle() override;
    // Labels at 2 and 5 times each power of ten between the axes' own decade labels: a
    // file of 41-690 sfu would otherwise show one label ("100").
    void PlaceStepLabels();

    FluxSpectrum m_spectrum;
    QLineSeries* m_law = nullptr; // the segment of the last solar calculation, if drawn
    std::vector<QGraphicsSimpleTextItem*> m_stepLabels;
};

} // namespace qlr::charts
