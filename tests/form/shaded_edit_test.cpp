/*
 * Checks, through the palette and one rendered pixel, that a shaded line edit shows the colours
 * its setters were given. A text colour alone changes nothing; once a background is set both
 * apply, in whichever order the setters ran. The yardstick is a plain QLineEdit, or a second field
 * set up in the other order.
 */
#include "form/shaded_edit.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace qlr {
namespace {

// The value carries an alpha byte on top, so callers mask it with 0xFFFFFF before comparing it
// with a plain RGB number.
QRgb Base(const QWidget& w) {
    return w.palette().color(QPalette::Active, QPalette::Base).rgb();
}
QRgb Text(const QWidget& w) {
    return w.palette().color(QPalette::Active, QPalette::Text).rgb();
}

TEST(CShadedEdit, DefaultColoursUntilABackgroundIsSet) {
    CShadedEdit edit;
    const QLineEdit plain;
    edit.SetTextColor(0xFF0000);
    EXPECT_EQ(Base(edit), Base(plain));
    EXPECT_EQ(Text(edit), Text(plain)) << "the text colour waits for a background";
    EXPECT_FALSE(edit.BackgroundColor().has_value());

    edit.SetBackgroundColor(0xFFFF90);
    EXPECT_EQ(Base(edit) & 0xFFFFFF, 0xFFFF90u);
    EXPECT_EQ(Text(edit) & 0xFFFFFF, 0xFF0000u);
}

TEST(CShadedEdit, OrderOfTheSettersDoesNotMatterAndReadOnlyKeepsTheColours) {
    CShadedEdit a;
    CShadedEdit b;
    a.SetBackgroundColor(0xDDDDDD);
    a.SetTextColor(0xAAAAAA);
    b.SetTextColor(0xAAAAAA);
    b.SetBackgroundColor(0xDDDDDD);
    b.setReadOnly(true);
    a.show();
    b.show();
    // Qt paints with the Inactive group when the window loses focus, so a colour set for Active
    // alone would vanish there.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(a.palette().color(group, QPalette::Base),
                  b.palette().color(group, QPalette::Base));
        EXPECT_EQ(b.palette().color(group, QPalette::Base).rgb() & 0xFFFFFF, 0xDDDDDDu);
        EXPECT_EQ(b.palette().color(group, QPalette::Text).rgb() & 0xFFFFFF, 0xAAAAAAu);
    }
    // What the style paints: a read-only field is not greyed by Fusion.
    const QImage shot = b.grab().toImage();
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF, 0xDDDDDDu);
}

TEST(CShadedEdit, SettingTheBackgroundManyTimesKeepsOneShade) {
    CShadedEdit edit;
    for (int i = 0; i < 1000; ++i) {
        // The last index, 999, is odd, so white must win.
        edit.SetBackgroundColor(i % 2 ? 0xFFFFFF : 0x00FF00); // ends on white
    }
    EXPECT_EQ(edit.BackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(Base(edit) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(edit.styleSheet().isEmpty()) << "colours live in the one palette";
}

} // namespace
} // namespace qlr
