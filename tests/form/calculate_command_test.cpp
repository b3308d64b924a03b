/*
 * Drives the Calculate command through the form's own fields and buttons, then checks the
 * messages, the stored result, the displayed text and the field colours. Most tests fill in the
 * required inputs, type flux values and click Calculate. The view and the message log belong to
 * the fixture and carry over between clicks within a test, so loops over rows reset them. Values
 * typed into fields reach the calculation when the command reads the form, and a successful run
 * shows the form again with formatted numbers.
 */
#include "form/form_colours.h"
#include "form_fixture.h"
#include "gt/conversions.h"
#include "gt/messages.h"

namespace qlr::test_support {
namespace {

using Texts = std::vector<std::string>;

class CalculateTest : public FormTest {
protected:
    // Resets the existing view instead of building a new one, and drops earlier messages so that
    // the next check sees only its own.
    void OnInitialUpdateAgain() {
        view->OnInitialUpdate();
        messages.Clear();
    }
    // Relies on the flux fields having consecutive IDs from kFlux1415. A shorter list fills the
    // first fields and leaves the others as they were.
    void SetFlux(std::initializer_list<const char*> texts) {
        int id = idc::kFlux1415;
        for (const char* text : texts) {
            Type(id++, QString::fromLatin1(text));
        }
    }
    std::vector<std::optional<std::uint32_t>> FluxBackgrounds() const {
        std::vector<std::optional<std::uint32_t>> colours;
        for (int id = idc::kFlux1415; id < idc::kFlux1415 + kFluxCount; ++id) {
            colours.push_back(Background(id));
        }
        return colours;
    }
};

constexpr std::uint32_t Y = colours::kLightYellow;
constexpr std::uint32_t W = colours::kWhite;

TEST_F(CalculateTest, SunThroughClicksAndTyping) {
    FillRequired();
    SetFlux({"100", "120"});
    Type(idc::kAntennaSize, "13.00");
    Click(idc::kCalculate);

    EXPECT_TRUE(messages.shown().empty()) << messages.Texts().front();
    // This value is exactly representable as a float (22 + 115/512), so plain equality works. The
    // field shows the same number to six significant digits, 22.2246.
    EXPECT_EQ(view->m_calc.m_gt, 22.224609375f);
    EXPECT_EQ(view->m_calc.m_gtPending, 1);
    EXPECT_EQ(view->m_calc.m_fluxInterval, 1);
    EXPECT_EQ(Edit(idc::kGt)->text(), "22.2246");
    EXPECT_EQ(Edit(idc::kAntennaSize)->text(), "13") << "the form is shown again, formatted";
    EXPECT_EQ(Background(idc::kGt), colours::kGreen);
    EXPECT_EQ(Shaded(idc::kGt)->TextColor(), colours::kBlack);
    EXPECT_TRUE(Control(idc::kAddTest)->isEnabled());
    EXPECT_EQ(FluxBackgrounds(), (std::vector<std::optional<std::uint32_t>>{Y, Y, W, W, W, W}));
}

TEST_F(CalculateTest, HighlightFollowsTheInterval) {
    FillRequired();
    SetFlux({"100", "120", "125", "150", "250", "550"});
    // Each frequency highlights the two neighbouring flux fields it lies between: 10000 marks the
    // fourth and fifth. The last row goes back down to 2250, so a highlight left over from 18000
    // would fail the test.
    const std::pair<const char*, std::vector<std::optional<std::uint32_t>>> rows[] = {
        {"3000", {W, Y, Y, W, W, W}},  {"4000", {W, W, Y, Y, W, W}}, {"10000", {W, W, W, Y, Y, W}},
        {"18000", {W, W, W, W, Y, Y}}, {"2250", {Y, Y, W, W, W, W}},
    };
    for (const auto& [frequency, expected] : rows) {
        Type(idc::kFrequency, frequency);
        Click(idc::kCalculate);
        EXPECT_EQ(FluxBackgrounds(), expected) << frequency;
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CalculateTest, MessageSequences) {
    struct Row {
        const char* elevation;
        bool polarization;
        const char* antennaId;
        bool transmitter;
        Texts expected;
        bool computed;
    };
    // An elevation of 10 warns but still computes, while 11 gives no warning. The other checks
    // stop at the first missing input, so the last row, lacking both polarization and antenna ID,
    // reports the polarization alone. The third row shows that the elevation warning comes before
    // that check.
    const Row rows[] = {
        {"10", true, "A", true, {msg::kLowElevation}, true},
        {"11", true, "A", true, {}, true},
        {"5", false, "A", true, {msg::kLowElevation, msg::kSelectPolarization}, false},
        {"35", true, "", true, {msg::kEnterAntennaId}, false},
        {"35", true, "A", false, {msg::kSelectTransmitter}, false},
        {"35", false, "", false, {msg::kSelectPolarization}, false},
    };
    for (const Row& row : rows) {
        // A fresh form for each row: the set flags are never cleared.
        SetUp();
        // SetUp replaces the view but not the message log, which would otherwise still hold the
        // previous row's messages.
        messages.Clear();
        SetFlux({"100", "120"});
        Type(idc::kElevation, row.elevation);
        if (row.polarization) {
            Click(idc::kLhcp);
        }
        Type(idc::kAntennaId, row.antennaId);
        if (row.transmitter) {
            Click(idc::kTransmitterOff);
        }
        // A recognisable figure in the result field: a refused calculation must leave 7 there, and
        // a computed one overwrites it.
        Type(idc::kGt, "7");
        Click(idc::kCalculate);
        EXPECT_EQ(messages.Texts(), row.expected) << "elevation " << row.elevation;
        EXPECT_EQ(view->m_calc.m_gtPending, row.computed ? 1 : 0);
        if (!row.computed) {
            EXPECT_EQ(view->m_calc.m_gt, 7.0f) << "read from the field, then left alone";
            EXPECT_EQ(Background(idc::kGt), colours::kLightGrey);
            EXPECT_FALSE(Control(idc::kAddTest)->isEnabled());
        }
        for (const auto& shown : messages.shown()) {
            EXPECT_EQ(shown.icon, qt_layer::MbIcon::Warning);
            EXPECT_EQ(shown.buttons, qt_layer::MbButtons::Ok);
        }
    }
}

TEST_F(CalculateTest, MissingFluxKeepsTheHighlightAndThePreviousResult) {
    FillRequired();
    SetFlux({"100", "120", "125", "150", "250", "550"});
    Click(idc::kCalculate);
    ASSERT_EQ(view->m_calc.m_gt, 22.224609375f);

    // At 4000 the third and fourth flux values are needed, and the fourth, index 3, is the one
    // made missing below.
    Type(idc::kFrequency, "4000");
    // As the flux retrieval fills a value the observatory did not publish.
    Edit(idc::kFlux1415 + 3)->setText("no data");
    view->m_calc.m_fluxValue[3] = 0;
    Type(idc::kAntennaSize, "13.00");
    Click(idc::kCalculate);
    EXPECT_EQ(messages.Texts(), Texts{msg::kEnterFlux});
    // The highlight has already moved from the first pair to the third and fourth fields, so it is
    // set before the missing flux stops the command.
    EXPECT_EQ(FluxBackgrounds(), (std::vector<std::optional<std::uint32_t>>{W, W, Y, Y, W, W}));
    // Unchanged since the form was read: the G/T is exchanged both ways, so it holds
    // what its field showed.
    EXPECT_EQ(view->m_calc.m_gt, 22.2246f);
    EXPECT_EQ(Edit(idc::kGt)->text(), "22.2246");
    EXPECT_EQ(Edit(idc::kAntennaSize)->text(), "13.00") << "nothing is shown again";

    // An empty field counts as missing too.
    messages.Clear();
    Edit(idc::kFlux1415 + 3)->clear();
    Click(idc::kCalculate);
    EXPECT_EQ(messages.Texts(), Texts{msg::kEnterFlux});
}

TEST_F(CalculateTest, NoFigureWhereTheG_TIsNotDefined) {
    struct Row {
        const char* what;
        int source;
        const char* frequency;
        const char* delta;
        const char* moonFraction;
        const char* message;
    };
    // A rise of 0 dB is a power ratio of 1 and -1 dB about 0.79, so neither leaves any excess over
    // the background. The third row has a positive rise and passes that check, but is refused
    // later with a different message.
    const Row rows[] = {
        {"Cas-A with a rise of 0 dB", idc::kCassA, "12000", "0", nullptr,
         msg::kNoiseDeltaNotPositive},
        {"the Moon with a rise below 0 dB", idc::kMoon, "2250", "-1", "0.5",
         msg::kNoiseDeltaNotPositive},
        {"the Moon's model below 0 K", idc::kMoon, "84000", "3.11", "0.93", msg::kGtNotFinite},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OnInitialUpdateAgain();
        // The source is chosen before the fields are filled, because choosing it shows the stored
        // values again and would overwrite typed text.
        Click(row.source);
        FillRequired();
        Type(idc::kFrequency, row.frequency);
        Type(idc::kNoiseDelta, row.delta);
        if (row.moonFraction) {
            Type(idc::kMoonFraction, row.moonFraction);
        }
        Click(idc::kCalculate);
        EXPECT_EQ(messages.Texts(), Texts{row.message});
        EXPECT_EQ(view->m_calc.m_gtPending, 0);
        EXPECT_EQ(Edit(idc::kGt)->text(), "0") << "no inf or nan on the form";
        EXPECT_FALSE(Control(idc::kAddTest)->isEnabled());
        EXPECT_FALSE(view->LastEvaluation().has_value());
    }
}

TEST_F(CalculateTest, MoonAndCassANeedNoFluxAndLeaveItsColoursAlone) {
    Click(idc::kMoon); // shows the stored values: fill in what Calculate needs afterwards
    FillRequired();
    Click(idc::kCalculate);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(Edit(idc::kGt)->text(), "24.0464");
    // Kept for comparison, so the test needs no fixed colours: the Cass-A run must leave whatever
    // the Moon run left.
    const auto moonColours = FluxBackgrounds();

    Click(idc::kCassA); // the stamp's year, 2007, dates the Cass-A flux
    // Only the ID is typed again after the change of source; the polarization and transmitter
    // chosen earlier still count.
    Type(idc::kAntennaId, "ANT-1");
    Click(idc::kCalculate);
    EXPECT_TRUE(messages.shown().empty());
    // Widening the float to double makes this an exact comparison, much stricter than the six
    // digits shown in the field.
    EXPECT_EQ(static_cast<double>(view->m_calc.m_gt), 22.77420425415039);
    EXPECT_EQ(Edit(idc::kGt)->text(), "22.7742");
    EXPECT_EQ(FluxBackgrounds(), moonColours);
    EXPECT_EQ(view->m_calc.m_fluxInterval, 0) << "no solar calculation yet";
}

TEST_F(CalculateTest, TwoCalculationsInARowOfferOnlyTheLatest) {
    FillRequired();
    SetFlux({"100", "120"});
    Click(idc::kCalculate);
    Type(idc::kElevation, "20");
    Click(idc::kCalculate);
    // The pending mark stays at 1 after a second run and does not count up to 2.
    EXPECT_EQ(view->m_calc.m_gtPending, 1);
    EXPECT_NE(view->m_calc.m_gt, 22.224609375f);
    // Compares with the formatted current value, so the field must have followed the second result
    // and not kept 22.2246.
    EXPECT_EQ(Edit(idc::kGt)->text().toStdString(), ShowDecimal(view->m_calc.m_gt));
}

TEST_F(CalculateTest, AFieldThatDoesNotConvertIsReportedAndTheCommandGoesOn) {
    FillRequired();
    SetFlux({"100", "120"});
    Type(idc::kNoiseDelta, "x");
    Click(idc::kCalculate);
    // The antenna ID comes after the faulty field, so it was not read: the ID check stops.
    EXPECT_EQ(messages.Texts(), (Texts{msg::kEnterNumber, msg::kEnterAntennaId}));
    EXPECT_EQ(view->m_calc.m_gtPending, 0);
}

} // namespace
} // namespace qlr::test_support
