/*
 * Builds a dialog from control specs in dialog units and checks the pixel geometry that comes out.
 * Labels too small for their caption grow in width alone, while one that already fits keeps its
 * specified rectangle. The second case checks that the units themselves scale with the font.
 */
#include "qt_layer/dialog.h"

#include <QLabel>
#include <QWidget>
#include <array>
#include <gtest/gtest.h>

namespace qlr::qt_layer {
namespace {

TEST(DialogTest, LabelsGrowToShowTheirWholeCaption) {
    // A box far too small for its caption, a multi-line caption whose widest line does not
    // fit, and a caption with room to spare.
    const std::array<ControlSpec, 3> controls = {{
        {1, ControlKind::Label, "Delta Noise Power Measurement (dB)", 4, 4, 8, 8, 0},
        {2, ControlKind::Label, "dB\nAntenna Under Test ID", 4, 20, 12, 16, 0},
        {3, ControlKind::Label, "dB/K", 4, 40, 120, 8, 0},
    }};
    QWidget host;
    Dialog dialog;
    dialog.Build(&host, {100, 200, 60, controls});
    const DialogUnits units(host.font());
    for (const int id : {1, 2}) {
        auto* label = dialog.Get<QLabel>(id);
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->width(), label->sizeHint().width()) << id;
        // The ids count from 1 in array order, so id 2 is controls[1].
        const ControlSpec& spec = controls[static_cast<std::size_t>(id - 1)];
        EXPECT_EQ(label->height(), units.ToPixels(spec.x, spec.y, spec.width, spec.height).height())
            << id;
    }
    EXPECT_EQ(dialog.Control(3)->geometry(), units.ToPixels(4, 40, 120, 8)) << "fits: kept";
}

TEST(DialogTest, DialogUnitsFollowTheFont) {
    QFont small;
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(30);
    const DialogUnits a(small), b(large);
    EXPECT_GT(a.BaseX(), 0);
    // Font metrics need not scale exactly with the pixel size, hence the tolerance around 30 / 10
    // = 3.
    EXPECT_NEAR(b.BaseX() / a.BaseX(), 3.0, 0.3);
    EXPECT_EQ(a.ToPixels(4, 8), QSize(qRound(a.BaseX()), qRound(a.BaseY())));
}

} // namespace
} // namespace qlr::qt_layer
