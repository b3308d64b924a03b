/*
 * Drives an up-down control and its buddy edit with simulated clicks and keys. With writeBuddy
 * set, a step starts from the number in the edit and writes the result back; without it, only the
 * control's own position moves. The owner hears of a step before it is taken and can refuse it.
 */
#include "qt_layer/up_down.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace qlr::qt_layer {
namespace {

struct Spin {
    QWidget host;
    // Both belong to host, which deletes them; host is declared first so that it exists when these
    // initialisers run.
    QLineEdit* edit = new QLineEdit(&host);
    UpDownControl* spin = new UpDownControl(&host);
    Spin(bool writeBuddy) {
        spin->SetBuddy(edit, writeBuddy);
        host.show();
    }
    void ClickUp() { QTest::mouseClick(spin->findChild<QToolButton*>("up"), Qt::LeftButton); }
    void ClickDown() { QTest::mouseClick(spin->findChild<QToolButton*>("down"), Qt::LeftButton); }
};

TEST(UpDown, IntegerSpinTakesItsBuddysNumberAndStopsAtTheEnds) {
    Spin s(true);
    s.spin->SetRange(0, 20000);
    // Sets a step of 5, which is why 2250 becomes 2255 below.
    s.spin->SetAccel({{1000, 5}});
    s.edit->setText("2250");
    s.ClickUp();
    EXPECT_EQ(s.edit->text(), "2255");
    s.edit->setText("20000");
    s.ClickUp();
    EXPECT_EQ(s.edit->text(), "20000");
    s.edit->setText("abc"); // not a number: the spin keeps its own position
    s.ClickDown();
    EXPECT_EQ(s.edit->text(), "19995");
    s.edit->setText("30000"); // out of range: likewise
    s.ClickDown();
    EXPECT_EQ(s.edit->text(), "19990");
}

TEST(UpDown, ArrowKeysInTheBuddyStepIt) {
    Spin s(true);
    s.spin->SetRange(0, 10000);
    s.edit->setText("35");
    s.edit->setFocus();
    QTest::keyClick(s.edit, Qt::Key_Up);
    EXPECT_EQ(s.edit->text(), "36");
    QTest::keyClick(s.edit, Qt::Key_Down);
    QTest::keyClick(s.edit, Qt::Key_Down);
    EXPECT_EQ(s.edit->text(), "34");
}

TEST(UpDown, OwnerSeesEachStepAndMayRefuseIt) {
    Spin s(false);
    s.spin->SetRange(0, 10000);
    s.spin->SetPos(500);
    std::vector<std::pair<int, int>> seen;
    bool refuse = false;
    // The signal carries the position before the step and the signed change: from 500, up then
    // down twice reports (500, 1), (501, -1), (500, -1) and ends at 499.
    QObject::connect(s.spin, &UpDownControl::deltaPos, [&](int pos, int delta, bool* no) {
        seen.emplace_back(pos, delta);
        *no = refuse;
    });
    s.ClickUp();
    s.ClickDown();
    s.ClickDown();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{500, 1}, {501, -1}, {500, -1}}));
    EXPECT_EQ(s.spin->Pos(), 499);
    EXPECT_EQ(s.edit->text(), "") << "a spin without writeBuddy leaves its edit alone";
    refuse = true;
    s.ClickUp();
    EXPECT_EQ(s.spin->Pos(), 499);
}

} // namespace
} // namespace qlr::qt_layer
