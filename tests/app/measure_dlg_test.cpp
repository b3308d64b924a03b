// The "Measure noise rise" dialog against a simulated instrument on 127.0.0.1, and its way
// into the form.

#include "app/main_frame.h"
#include "app/measure_dlg.h"
#include "app/qlr_app.h"
#include "form/control_ids.h"
#include "form/qlr_view.h"
#include "qt_layer/editor_launcher.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "qt_layer/qt_downloader.h"
#include "support/fixed_clock.h"
#include "support/scpi_simulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace qlr::test_support {
namespace {

// Lets the window's event loop run until the dialog is idle again; counts the loop's turns
// on the way, to show the window never waited.
int WaitIdle(const CMeasureDlg& dialog, int limitMs = 10000) {
    // Reaching the limit is not reported as a failure, so each caller has to check what it expects
    // afterwards. A dialog that is already idle passes straight through to the last round of
    // events.
    QElapsedTimer clock;
    clock.start();
    int turns = 0;
    while (dialog.Busy() && clock.elapsed() < limitMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
        ++turns;
    }
    QApplication::processEvents();
    return turns;
}

// The message service belongs to the fixture, while dialogs are made inside the tests, so it
// outlives each dialog that refers to it.
class MeasureDialogTest : public ::testing::Test {
protected:
    qt_layer::ScriptedMessageBoxService messages;
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }

    // Returns a visible dialog that points at the simulator but is not yet connected. The caller
    // owns it and clicks Connect itself.
    std::unique_ptr<CMeasureDlg> Dialog(const ScpiSimulator& simulator, int readings) {
        auto dialog = std::make_unique<CMeasureDlg>(messages);
        dialog->Host()->setText(QStringLiteral("127.0.0.1"));
        dialog->Port()->setValue(simulator.Port());
        dialog->Readings()->setValue(readings);
        dialog->Preset()->setCurrentText(QStringLiteral("keysight-noise-marker"));
        dialog->show();
        return dialog;
    }
};

TEST_F(MeasureDialogTest, ColdThenSourceGivesYAndUseHandsItOn) {
    // The answers are used up in order: the first two go to the cold sky, the last two to the
    // source. The identity asked for on connecting does not take one of them.
    ScpiSimulator simulator({.answers = {"-100", "-100", "-97", "-96"}});
    auto dialog = Dialog(simulator, 2);
    EXPECT_FALSE(dialog->ColdButton()->isEnabled()) << "connect first";
    QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
    WaitIdle(*dialog);
    EXPECT_EQ(dialog->Identity()->text(), "Quillary Test,Simulated Analyser,0001,1.0");
    EXPECT_FALSE(dialog->HotButton()->isEnabled()) << "cold sky first";
    QTest::mouseClick(dialog->ColdButton(), Qt::LeftButton);
    WaitIdle(*dialog);
    QTest::mouseClick(dialog->HotButton(), Qt::LeftButton);
    WaitIdle(*dialog);
    ASSERT_TRUE(messages.shown().empty()) << messages.Texts().front();
    EXPECT_EQ(dialog->List()->count(), 4);
    // Both series share one list, so the first source reading is item 2, after the two cold ones.
    EXPECT_EQ(dialog->List()->item(2)->text(), "source 1: -97 dBm/Hz");
    // 10 log10((10^0.3 + 10^0.4) / 2); the cold sky's two equal readings are warned about.
    EXPECT_TRUE(dialog->Result()->text().startsWith(QStringLiteral("Y = 3.5287 dB\n")));
    EXPECT_TRUE(dialog->Result()->text().contains(
        QStringLiteral("Warning: cold sky: all 2 readings are the same value")));

    float y = 0;
    std::vector<float> readings;
    // The dialog and this lambda live on the same thread, so the signal is delivered directly and
    // both variables are filled in by the time the click returns.
    QObject::connect(dialog.get(), &CMeasureDlg::used, dialog.get(),
                     [&](float yDb, const std::vector<float>& r, const QString&) {
                         y = yDb;
                         readings = r;
                     });
    ASSERT_TRUE(dialog->UseButton()->isEnabled());
    QTest::mouseClick(dialog->UseButton(), Qt::LeftButton);
    // The mean is taken in linear power: 3 dB and 4 dB are ratios of 1.9953 and 2.5119, their mean
    // is 2.2536, and that is 3.5287 dB. Averaging the decibels would give 3.5.
    EXPECT_NEAR(y, 3.5287f, 1e-4f);
    ASSERT_EQ(readings.size(), 2u);
    // What is handed on is each source reading's rise over the cold sky, not its level: -97 + 100
    // = 3 and -96 + 100 = 4.
    EXPECT_NEAR(readings[0], 3.0f, 1e-5f);
    EXPECT_NEAR(readings[1], 4.0f, 1e-5f);
}

TEST_F(MeasureDialogTest, FaultsSayWhyAndFillNothing) {
    struct Row {
        const char* what;
        ScpiSimulator::Script script;
        const char* says;
    };
    // Each script starts with a good reading, so the fault strikes in the middle of the cold
    // series, after connecting has worked. The -999 row is a valid number that must still be
    // turned down.
    const Row rows[] = {
        {"an error answer",
         {.answers = {"-100", "-113,\"Undefined header\""}},
         "The instrument could not be read: the instrument answered an error: -113,"
         "\"Undefined header\""},
        {"garbage",
         {.answers = {"-100", "hello"}},
         "The instrument could not be read: the instrument answered 'hello', not a number"},
        {"a family's no measurement",
         {.answers = {"-100", "-999"}},
         "The instrument could not be read: the instrument answered '-999' (no measurement)"},
        {"a hang-up mid-series",
         {.answers = {"-100", "-100"}, .closeAfter = 1},
         "The instrument could not be read: the instrument closed the connection"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this the messages of earlier rows would add up and the count of one below would
        // fail from the second row on.
        messages.Clear();
        ScpiSimulator simulator(row.script);
        auto dialog = Dialog(simulator, 2);
        QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
        WaitIdle(*dialog);
        QTest::mouseClick(dialog->ColdButton(), Qt::LeftButton);
        WaitIdle(*dialog);
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(messages.Texts().front(), row.says);
        EXPECT_FALSE(dialog->UseButton()->isEnabled());
        EXPECT_FALSE(dialog->ColdButton()->isEnabled()) << "connect again after a failure";
    }

    // Nobody listening, and a host that does not exist.
    messages.Clear();
    // This simulator is only here because Dialog needs one; its port is replaced before anything
    // connects.
    ScpiSimulator closed({});
    auto dialog = Dialog(closed, 1);
    dialog->Port()->setValue(1); // a privileged port nothing here listens on
    QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
    WaitIdle(*dialog);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts().front(), "The instrument could not be read: connection refused");
}

TEST_F(MeasureDialogTest, TheWindowStaysResponsiveWhileTheInstrumentStalls) {
    // One answer arrives and then silence, so the cold series of two cannot finish by itself.
    ScpiSimulator simulator({.answers = {"-100", "-100"}, .stallAfter = 1});
    auto dialog = Dialog(simulator, 2);
    QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
    WaitIdle(*dialog);
    QTest::mouseClick(dialog->ColdButton(), Qt::LeftButton);
    // The second answer never comes: the dialog goes on painting and takes Cancel.
    QElapsedTimer clock;
    clock.start();
    int turns = 0;
    // WaitIdle would not do here, since the dialog is meant to stay busy. The loop runs for a
    // fixed 400 ms instead.
    while (clock.elapsed() < 400) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
        ++turns;
    }
    // More than 20 turns in about 400 ms means an average turn of less than about 20 ms.
    EXPECT_GT(turns, 20) << "the event loop kept turning";
    EXPECT_TRUE(dialog->Busy());
    EXPECT_EQ(dialog->List()->count(), 1);
    ASSERT_TRUE(dialog->CancelButton()->isEnabled());
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    // The limit of 2 s is below the instrument's 5 s time-out, so being idle by then shows that
    // Cancel ended the reading and not the time-out.
    WaitIdle(*dialog, 2000);
    EXPECT_FALSE(dialog->Busy()) << "cancelled long before the 5 s time-out";
    EXPECT_TRUE(messages.shown().empty()) << "a cancel needs no message";
}

TEST_F(MeasureDialogTest, TheFormTakesTheRiseAndItsReadings) {
    FixedClock clock{kDec15th2007};
    qt_layer::QtDownloader downloader;
    qt_layer::ScriptedFileDialogService files;
    qt_layer::RecordingEditorLauncher editor;
    CQLRApp app{ViewServices{messages, clock, downloader, files, editor}};
    ASSERT_TRUE(app.InitInstance({}));
    // A keyboard shortcut is only matched in the active window, so the main frame is made active
    // before Ctrl+M is sent.
    QApplication::setActiveWindow(app.MainFrame());
    ScpiSimulator simulator({.answers = {"-100", "-100", "-97", "-96"}});

    QTest::keyClick(app.MainFrame(), Qt::Key_M, Qt::ControlModifier);
    CMeasureDlg* dialog = app.MeasureDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->Host()->setText(QStringLiteral("127.0.0.1"));
    dialog->Port()->setValue(simulator.Port());
    dialog->Readings()->setValue(2);
    dialog->Preset()->setCurrentText(QStringLiteral("noise-marker"));
    // The order matters: each button is enabled by the step before it, so the loop waits for idle
    // after each click.
    for (QPushButton* button :
         {dialog->ConnectButton(), dialog->ColdButton(), dialog->HotButton()}) {
        QTest::mouseClick(button, Qt::LeftButton);
        WaitIdle(*dialog);
    }
    QTest::mouseClick(dialog->UseButton(), Qt::LeftButton);

    const auto& form = app.View()->Form();
    EXPECT_EQ(form.Get<QLineEdit>(idc::kNoiseDelta)->text(), "3.52872");
    EXPECT_NE(app.View()->m_log.Text().find("Noise rise measured: 3.52872 dB from 2 readings"),
              std::string::npos);

    // Calculate: the figure from the field, the readings in the uncertainty's type A.
    app.View()->Form().Get<QAbstractButton>(idc::kMoon)->click();
    // Entering the figure the measurement gave keeps its readings attached, as the budget's two
    // readings below show.
    form.Get<QLineEdit>(idc::kNoiseDelta)->setText(QStringLiteral("3.52872"));
    app.View()->Form().Get<QAbstractButton>(idc::kRhcp)->click();
    app.View()->Form().Get<QAbstractButton>(idc::kTransmitterOn)->click();
    form.Get<QLineEdit>(idc::kAntennaId)->setText(QStringLiteral("ANT"));
    app.View()->Form().Get<QAbstractButton>(idc::kCalculate)->click();
    ASSERT_TRUE(app.View()->LastEvaluation().has_value()) << messages.Texts().front();
    const Evaluation& e = *app.View()->LastEvaluation();
    EXPECT_EQ(e.input.setup.m_noiseDelta, 3.52872f);
    EXPECT_EQ(e.judged.budget.readings.size(), 2u);
    // The two rises, 3 and 4 dB, differ, so their scatter gives a type A part above zero.
    EXPECT_GT(e.judged.budget.typeADb, 0.0);

    // A value typed afterwards is used as typed, without the instrument's readings.
    form.Get<QLineEdit>(idc::kNoiseDelta)->setText(QStringLiteral("3.6"));
    app.View()->Form().Get<QAbstractButton>(idc::kCalculate)->click();
    // The typed 3.6 counts as a single reading; the two from the instrument no longer take part.
    EXPECT_EQ(app.View()->LastEvaluation()->judged.budget.readings.size(), 1u);
}

} // namespace
} // namespace qlr::test_support
