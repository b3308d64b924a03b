/*
 * Drives the form mostly by simulated clicks and key presses and compares what its controls show
 * with the members behind them. Two copies of the data matter: the text in the fields and the
 * stored values in m_test and m_calc. UpdateData(true) carries the text into the members and stops
 * at the first field that fails, while choosing a source or a list line writes stored values back
 * over unread text. A test that needs typed text to survive such a step must read the form first.
 * The last cases work on the antenna list, which a repeated OnInitialUpdate fills a second time.
 */
#include "form/form_colours.h"
#include "form_fixture.h"
#include "gt/messages.h"
#include "qt_layer/up_down.h"

#include <QButtonGroup>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace qlr::test_support {
namespace {

TEST_F(FormTest, InitialState) {
    for (const int id : {idc::kSolar, idc::kPrimeFocus, idc::kLearmonth}) {
        EXPECT_TRUE(Button(id)->isChecked()) << id;
    }
    for (const int id : {idc::kMoon, idc::kCassA, idc::kCassegrain, idc::kRhcp, idc::kLhcp,
                         idc::kTransmitterOn, idc::kTransmitterOff, idc::kTransmitterNone}) {
        EXPECT_FALSE(Button(id)->isChecked()) << id;
    }
    // The Moon field: grey on grey, read-only; its spin and label disabled.
    EXPECT_EQ(Background(idc::kMoonFraction), colours::kLightGrey);
    EXPECT_EQ(Shaded(idc::kMoonFraction)->TextColor(), colours::kMidGrey);
    EXPECT_TRUE(Edit(idc::kMoonFraction)->isReadOnly());
    EXPECT_FALSE(Control(idc::kMoonFractionSpin)->isEnabled());
    EXPECT_FALSE(Control(idc::kMoonFractionLabel)->isEnabled());
    // The G/T field: grey on grey, but editable.
    EXPECT_EQ(Background(idc::kGt), colours::kLightGrey);
    EXPECT_EQ(Shaded(idc::kGt)->TextColor(), colours::kMidGrey);
    EXPECT_FALSE(Edit(idc::kGt)->isReadOnly());
    // Flux fields untouched: default colours, editable.
    for (int id = idc::kFlux1415; id < idc::kFlux1415 + kFluxCount; ++id) {
        // An empty optional means that no colour has been set on the field. After a change of
        // source the same fields carry an explicit white or grey instead.
        EXPECT_FALSE(Background(id).has_value()) << id;
        EXPECT_FALSE(Edit(id)->isReadOnly()) << id;
    }
    for (const int id : {idc::kAddTest, idc::kViewReport, idc::kCloseOut}) {
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    }
    for (const int id : {idc::kGetFlux, idc::kUsePreviousFlux, idc::kCalculate}) {
        EXPECT_TRUE(Control(id)->isEnabled()) << id;
    }
    // One status line, the list of presets, the stored values shown.
    EXPECT_EQ(view->m_status, "Application started: UTC:Sat Dec 15 14:30:07 2007\r\n");
    // 21 characters of "Application started: ", 28 of the stamp from "UTC:" to the year and 2 for
    // the line end make 51.
    EXPECT_EQ(view->m_status.size(), 51u);
    EXPECT_EQ(view->Form().Get<QPlainTextEdit>(idc::kStatus)->toPlainText(),
              "Application started: UTC:Sat Dec 15 14:30:07 2007\n");
    auto* list = view->Form().Get<QListWidget>(idc::kAntennaList);
    ASSERT_EQ(list->count(), 10);
    EXPECT_EQ(list->item(0)->text(), "KVN-SITA01");
    EXPECT_EQ(list->item(9)->text(), "ORLR-AN2");
    const std::pair<int, const char*> shown[] = {
        {idc::kAntennaSize, "13"},    {idc::kElevation, "35"},
        {idc::kFrequency, "2250"},    {idc::kNoiseDelta, "19.01"},
        {idc::kMoonFraction, "0.5"},  {idc::kBeamFactorPrime, "70"},
        {idc::kBeamFactorCass, "59"}, {idc::kGt, "0"},
        {idc::kAntennaId, ""},
    };
    for (const auto& [id, text] : shown) {
        EXPECT_EQ(Edit(id)->text(), text) << id;
    }
    EXPECT_EQ(view->m_calc.m_beamFactor, 70.0f);
    // The Calculate button shows its picture instead of its text.
    auto* calculate = view->Form().Get<QPushButton>(idc::kCalculate);
    EXPECT_FALSE(calculate->icon().isNull());
    EXPECT_EQ(calculate->iconSize(), QSize(150, 45));
    EXPECT_TRUE(calculate->text().isEmpty());
}

// Ranges and positions are whole numbers although some fields show fractions: the size spin stands
// at 500 of 0 to 10000 beside a field showing 13. The position is therefore no copy of the field's
// value, and SpinSteps checks the stepping by the text instead.
TEST_F(FormTest, SpinsAreSetUpAsTheInitialUpdateSays) {
    struct Row {
        int id;
        int buddy;
        int lower, upper, pos;
    };
    const Row rows[] = {
        {idc::kAntennaSizeSpin, idc::kAntennaSize, 0, 10000, 500},
        {idc::kNoiseDeltaSpin, idc::kNoiseDelta, 0, 10000, 500},
        {idc::kMoonFractionSpin, idc::kMoonFraction, 0, 10000, 500},
        {idc::kElevationSpin, idc::kElevation, 0, 10000, 0},
        {idc::kFrequencySpin, idc::kFrequency, 0, 20000, 0},
    };
    for (const Row& row : rows) {
        auto* spin = view->Form().Get<qt_layer::UpDownControl>(row.id);
        ASSERT_NE(spin, nullptr) << row.id;
        EXPECT_EQ(spin->Lower(), row.lower) << row.id;
        EXPECT_EQ(spin->Upper(), row.upper) << row.id;
        EXPECT_EQ(spin->Pos(), row.pos) << row.id;
        EXPECT_EQ(spin->Buddy(), Edit(row.buddy)) << row.id;
    }
}

// The template's order, each radio group one stop (its first button) where the group
// begins: source, observatory, antenna type, polarization, transmitter.
TEST_F(FormTest, TabOrderIsTheTemplateOrder) {
    // 29 stops by control id. 1010 follows 1008 directly because 1009 belongs to the group that
    // 1008 opens, and 1060 stands between 1013 and 1015, so sorting the ids would not give this
    // order.
    const int expected[] = {1000, 1003, 1008, 1010, 1013, 1060, 1015, 1017, 1019, 1020,
                            1021, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1035,
                            1022, 1037, 1039, 1051, 1054, 1055, 1041, 1056, 1058};
    std::vector<int> order;
    QWidget* w = Control(1000);
    // The focus chain is a ring, so the walk ends when it meets control 1000 again. The limit of
    // 40 collected stops ends it too if the ring leads on without coming back; the comparison then
    // fails.
    do {
        const QString name = w->objectName();
        // Widgets that are no template controls or take no Tab are passed over. The prefix
        // "control_" is 8 characters long, so mid(8) turns "control_1013" into 1013.
        if (name.startsWith("control_") && (w->focusPolicy() & Qt::TabFocus)) {
            order.push_back(name.mid(8).toInt());
        }
        w = w->nextInFocusChain();
    } while (w != Control(1000) && order.size() < 40);
    EXPECT_EQ(order, std::vector<int>(std::begin(expected), std::end(expected)));
    for (const int other : {1001, 1002, 1004, 1009, 1038, 1052, 1053}) {
        EXPECT_FALSE(Control(other)->focusPolicy() & Qt::TabFocus) << other;
    }
}

// Keyboard only, on a fresh form: Tab reaches every radio group, once each, the arrows
// choose within it, and Tab into a group lands on its chosen button.
TEST_F(FormTest, TheKeyboardReachesAndChoosesEveryRadioGroup) {
    // Focus starts just behind the first three groups, so Tab has to run round the end of the
    // order to reach 1000, 1003 and 1008. With 29 stops that takes at most 28 presses; 40 leave
    // room to spare, and a group met twice does no harm because only its presence is checked.
    Control(1010)->setFocus(Qt::TabFocusReason);
    std::vector<int> groups;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (qobject_cast<const QRadioButton*>(focus)) {
            groups.push_back(focus->objectName().mid(8).toInt());
        }
    }
    for (const int group : {1000, 1003, 1008, 1037, 1051}) {
        EXPECT_NE(std::find(groups.begin(), groups.end(), group), groups.end()) << group;
    }
    // Space chooses RHCP, Down then LHCP; Tab away and back lands on the chosen one.
    Control(1037)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Control(1037), Qt::Key_Space);
    EXPECT_TRUE(static_cast<QRadioButton*>(Control(1037))->isChecked());
    QTest::keyClick(Control(1037), Qt::Key_Down);
    EXPECT_TRUE(static_cast<QRadioButton*>(Control(1038))->isChecked());
    EXPECT_TRUE(Control(1038)->hasFocus());
    QTest::keyClick(Control(1038), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(Control(1038)->hasFocus());
}

// UpdateData(true) copies the fields into the members one after another and gives up at the first
// that fails, with one message and the focus on that field. The members behind it keep their
// earlier values, 35 and 19.01, although 40 and 3 stand in the fields.
TEST_F(FormTest, ReadingStopsAtTheFirstFieldThatDoesNotConvert) {
    Type(idc::kAntennaSize, "m12");
    Type(idc::kElevation, "40");
    Type(idc::kNoiseDelta, "3");
    EXPECT_FALSE(view->UpdateData(true));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{msg::kEnterNumber});
    EXPECT_TRUE(Edit(idc::kAntennaSize)->hasFocus());
    EXPECT_EQ(view->m_test.m_antennaSize, 13.0f);
    EXPECT_EQ(view->m_test.m_elevation, 35) << "fields after the faulty one are not read";
    EXPECT_EQ(view->m_test.m_noiseDelta, 19.01f);

    messages.Clear();
    // A number followed by other characters converts: "12.5m" gives 12.5, whereas "m12" has no
    // number at its start. The 40 and 3 typed earlier are still in their fields and now reach the
    // members too.
    Type(idc::kAntennaSize, "12.5m");
    EXPECT_TRUE(view->UpdateData(true));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(view->m_test.m_antennaSize, 12.5f);
    EXPECT_EQ(view->m_test.m_elevation, 40);
    EXPECT_EQ(view->m_test.m_noiseDelta, 3.0f);
}

// Shows the reading order by failing in the middle: the elevation comes before the G/T and takes
// 12, the flux text comes after it and keeps "77" instead of "88".
TEST_F(FormTest, TheGtFieldIsReadBothWaysAndStopsBeforeTheFluxTexts) {
    Type(idc::kGt, "21.5");
    Type(idc::kFlux1415, "77");
    ASSERT_TRUE(view->UpdateData(true));
    EXPECT_EQ(view->m_calc.m_gt, 21.5f);
    EXPECT_EQ(view->m_test.m_fluxText[0], "77");

    Type(idc::kGt, "abc");
    Type(idc::kFlux1415, "88");
    Type(idc::kElevation, "12");
    EXPECT_FALSE(view->UpdateData(true));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{msg::kEnterNumber});
    EXPECT_EQ(view->m_test.m_elevation, 12) << "fields before the G/T are read";
    EXPECT_EQ(view->m_test.m_fluxText[0], "77") << "the flux texts come after the G/T";
}

TEST_F(FormTest, IntegerFieldsSayPleaseEnterAnInteger) {
    Edit(idc::kFrequency)->setText("x"); // typing letters is refused; the text can be set
    EXPECT_FALSE(view->UpdateData(true));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{msg::kEnterInteger});
    EXPECT_TRUE(Edit(idc::kFrequency)->hasFocus());
}

TEST_F(FormTest, DigitOnlyFieldsRefuseLettersAndOthersTakeAnything) {
    // A refused character is dropped and the typing goes on, so "a1b2-3." leaves "123". Minus sign
    // and point are refused as well, which keeps negative and fractional values from being typed
    // here.
    for (const int id : {1013, 1015, 1024, 1025, 1026, 1027, 1028, 1029}) {
        Type(id, "a1b2-3.");
        EXPECT_EQ(Edit(id)->text(), "123") << id;
    }
    for (const int id : {1010, 1017, 1039, 1041, 1054, 1056}) {
        Type(id, "a1b2-3.");
        EXPECT_EQ(Edit(id)->text(), "a1b2-3.") << id;
    }
}

TEST_F(FormTest, TypingChangesNothingUntilACommandReadsTheForm) {
    Type(idc::kAntennaSize, "15");
    Type(idc::kFrequency, "3000");
    EXPECT_EQ(view->m_test.m_antennaSize, 13.0f);
    EXPECT_EQ(view->m_test.m_frequency, 2250);
    EXPECT_FALSE(Control(idc::kAddTest)->isEnabled());
}

TEST_F(FormTest, NewRunsTheInitialUpdateAgainOnTheSameValues) {
    Type(idc::kAntennaSize, "14");
    // Without this reading the stored size would still be 13, and the update would show that over
    // the typed 14.
    ASSERT_TRUE(view->UpdateData(true));
    clock.Set(kDec15th2007 + 60);
    view->OnInitialUpdate();
    auto* list = view->Form().Get<QListWidget>(idc::kAntennaList);
    // The presets are appended without clearing the list, 10 + 10, so row 10 is the first preset
    // again. The status, by contrast, is replaced and holds one line.
    ASSERT_EQ(list->count(), 20);
    EXPECT_EQ(list->item(10)->text(), "KVN-SITA01");
    EXPECT_EQ(view->m_status, "Application started: UTC:Sat Dec 15 14:31:07 2007\r\n");
    EXPECT_EQ(Edit(idc::kAntennaSize)->text(), "14") << "values are kept";
}

TEST_F(FormTest, AntennaTypePolarizationAndTransmitterClicksSetTheirMembers) {
    Click(idc::kLhcp);
    EXPECT_EQ(view->m_test.m_polarization, kPolarizationLhcp);
    EXPECT_EQ(view->m_test.m_polarizationSet, 1);
    Click(idc::kRhcp);
    EXPECT_EQ(view->m_test.m_polarization, kPolarizationRhcp);
    EXPECT_EQ(view->m_test.m_polarizationSet, 1);
    EXPECT_FALSE(Button(idc::kLhcp)->isChecked());

    const std::pair<int, std::int32_t> transmitter[] = {{idc::kTransmitterOff, kTransmitterOff},
                                                        {idc::kTransmitterNone, kTransmitterNone},
                                                        {idc::kTransmitterOn, kTransmitterOn}};
    for (const auto& [id, value] : transmitter) {
        Click(id);
        EXPECT_EQ(view->m_test.m_transmitter, value);
        EXPECT_EQ(view->m_test.m_transmitterSet, 1);
    }

    // The stored factor is copied, not what the field shows now.
    Type(idc::kBeamFactorCass, "61");
    Click(idc::kCassegrain);
    EXPECT_EQ(view->m_test.m_antennaType, kAntennaCassegrain);
    EXPECT_EQ(view->m_calc.m_beamFactor, 59.0f);
    Click(idc::kPrimeFocus);
    EXPECT_EQ(view->m_calc.m_beamFactor, 70.0f);
    EXPECT_TRUE(Button(idc::kSolar)->isChecked()) << "groups are independent";
}

TEST_F(FormTest, SourceSwitchingRearrangesTheForm) {
    Type(idc::kAntennaSize, "15");
    // Switching presets the noise delta for the source, 0.44 for Cas-A, 1 for the Moon and 19 for
    // the Sun, and writes the members back to the form without reading it first; that is how the
    // typed 15 is lost.
    Click(idc::kCassA);
    EXPECT_EQ(Edit(idc::kNoiseDelta)->text(), "0.44");
    EXPECT_EQ(Edit(idc::kAntennaSize)->text(), "13") << "the stored size is shown again";
    EXPECT_EQ(view->m_test.m_source, kSourceCassA);
    EXPECT_TRUE(Edit(idc::kMoonFraction)->isReadOnly());
    for (int id = idc::kFlux1415; id < idc::kFlux1415 + kFluxCount; ++id) {
        EXPECT_EQ(Background(id), colours::kLightGrey);
        EXPECT_EQ(Shaded(id)->TextColor(), colours::kMidGrey);
        EXPECT_TRUE(Edit(id)->isReadOnly());
    }
    for (const int id : {1003, 1004, 1005, 1006, 1007, 1042, 1043, 1044, 1045, 1046, 1047, 1048,
                         1049, 1050, 1030, 1055, 1036}) {
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    }

    Click(idc::kMoon);
    EXPECT_EQ(Edit(idc::kNoiseDelta)->text(), "1");
    EXPECT_FALSE(Edit(idc::kMoonFraction)->isReadOnly());
    EXPECT_EQ(Background(idc::kMoonFraction), colours::kWhite);
    EXPECT_EQ(Shaded(idc::kMoonFraction)->TextColor(), colours::kBlack);
    EXPECT_TRUE(Control(idc::kMoonFractionSpin)->isEnabled());
    EXPECT_TRUE(Control(idc::kMoonFractionLabel)->isEnabled());
    EXPECT_TRUE(Edit(idc::kFlux1415)->isReadOnly());

    Click(idc::kSolar);
    EXPECT_EQ(Edit(idc::kNoiseDelta)->text(), "19");
    for (int id = idc::kFlux1415; id < idc::kFlux1415 + kFluxCount; ++id) {
        EXPECT_EQ(Background(id), colours::kWhite);
        EXPECT_EQ(Shaded(id)->TextColor(), colours::kBlack);
        EXPECT_FALSE(Edit(id)->isReadOnly());
    }
    EXPECT_TRUE(Control(idc::kGetFlux)->isEnabled());
    EXPECT_FALSE(Control(idc::kMoonFractionSpin)->isEnabled());
}

TEST_F(FormTest, SpinSteps) {
    // Clicks on the spin's own arrow buttons.
    const auto arrow = [this](int spin, const char* which) {
        auto* button = Control(spin)->findChild<QToolButton*>(which);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    Type(idc::kAntennaSize, "15");
    // A step reads the form first, unlike a change of source, so it starts from the typed 15. The
    // step is 0.1 for the size and 0.01 for the noise delta, where 19.01 becomes 19.
    arrow(idc::kAntennaSizeSpin, "up");
    EXPECT_EQ(Edit(idc::kAntennaSize)->text(), "15.1");
    arrow(idc::kNoiseDeltaSpin, "down");
    EXPECT_EQ(Edit(idc::kNoiseDelta)->text(), "19");

    Click(idc::kMoon);
    for (const char* shown : {"0.4", "0.3", "0.2", "0.1"}) {
        arrow(idc::kMoonFractionSpin, "down");
        EXPECT_EQ(Edit(idc::kMoonFraction)->text(), shown);
    }
    arrow(idc::kMoonFractionSpin, "down");
    // Each step reads the shown "0.1" back first: float(0.1) - 0.1 leaves 1.49e-9.
    EXPECT_GT(view->m_test.m_moonFraction, 0.0f) << "single-precision rounding, not zero";
    EXPECT_NEAR(view->m_test.m_moonFraction, 1.49e-9, 1e-11);
    // Zero is no stop for this field: one more step of 0.1 takes the tiny remainder to about -0.1.
    arrow(idc::kMoonFractionSpin, "down");
    EXPECT_NEAR(view->m_test.m_moonFraction, -0.1, 1e-6);

    arrow(idc::kFrequencySpin, "up");
    EXPECT_EQ(Edit(idc::kFrequency)->text(), "2255");
    EXPECT_EQ(view->m_test.m_frequency, 2250) << "the member follows at the next reading";
    // 20000 is the upper end of this spin's range, so a further step up changes nothing.
    Type(idc::kFrequency, "20000");
    arrow(idc::kFrequencySpin, "up");
    EXPECT_EQ(Edit(idc::kFrequency)->text(), "20000");

    Type(idc::kElevation, "35");
    QTest::keyClick(Edit(idc::kElevation), Qt::Key_Up); // the arrow keys step it too
    EXPECT_EQ(Edit(idc::kElevation)->text(), "36");
    ASSERT_TRUE(view->UpdateData(true));
    EXPECT_EQ(view->m_test.m_elevation, 36);
}

} // namespace
} // namespace qlr::test_support

namespace qlr::test_support {
namespace {

class AntennaListTest : public FormTest {
protected:
    QListWidget* List() const { return view->Form().Get<QListWidget>(idc::kAntennaList); }
    // The row is scrolled into view first, because visualItemRect gives viewport coordinates and
    // the centre of a hidden row would lie outside the clickable area. A plain click goes before
    // the double click, as a user's mouse would send it.
    void DoubleClickRow(int row) {
        QListWidget* list = List();
        list->scrollToItem(list->item(row));
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

TEST_F(AntennaListTest, DoubleClickCopiesTheLineIntoTheIdentifier) {
    Type(idc::kAntennaId, "typed");
    Type(idc::kAntennaSize, "15"); // not read: the field shows the stored size again
    // Rows count from 0. The double click sets the identifier and then shows the members again, so
    // the unread 15 gives way to 13.
    DoubleClickRow(7);
    EXPECT_EQ(view->m_test.m_antennaId, "ORLR-ANB");
    EXPECT_EQ(Edit(idc::kAntennaId)->text(), "ORLR-ANB");
    EXPECT_EQ(Edit(idc::kAntennaSize)->text(), "13");
}

TEST_F(AntennaListTest, ASingleClickOnlySelects) {
    Type(idc::kAntennaId, "typed");
    QListWidget* list = List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(Edit(idc::kAntennaId)->text(), "typed");
    EXPECT_EQ(view->m_test.m_antennaId, "");
}

TEST_F(AntennaListTest, AfterNewBothCopiesGiveTheSameText) {
    view->OnInitialUpdate();
    ASSERT_EQ(List()->count(), 20);
    // Row 12 is row 2 of the second copy, since a copy has 10 lines (12 - 10 = 2).
    DoubleClickRow(12);
    EXPECT_EQ(view->m_test.m_antennaId, "KVN-SITB01");
    DoubleClickRow(2);
    EXPECT_EQ(view->m_test.m_antennaId, "KVN-SITB01");
}

} // namespace
} // namespace qlr::test_support
