// Tools > Automatic test... end to end against a real rotctld (the dummy rotator) and the
// simulated analyser that asks it where the antenna points; its rise into the form.

#include "app/auto_test_dlg.h"
#include "app/power_plot.h"
#include "app/qlr_app.h"
#include "form/control_ids.h"
#include "form/qlr_view.h"
#include "qt_layer/editor_launcher.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "qt_layer/qt_downloader.h"
#include "qt_layer/settings.h"
#include "support/fixed_clock.h"
#include "support/pointed_analyser.h"
#include "support/rotctld_daemon.h"
#include "support/scpi_simulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace qlr::test_support {
namespace {

// Each test gets its own rotctld, simulated analyser and program, wired together in SetUp. The
// message, clock, download, file and editor services are declared before app, so they are
// destroyed after it and the references handed to it stay good to the end.
class AutoTestWindow : public ::testing::Test {
protected:
    FixedClock clock{static_cast<std::int64_t>(std::time(nullptr))};
    qt_layer::ScriptedMessageBoxService messages;
    qt_layer::QtDownloader downloader;
    qt_layer::ScriptedFileDialogService files;
    qt_layer::RecordingEditorLauncher editor;
    std::unique_ptr<CQLRApp> app;
    std::unique_ptr<RotctldDaemon> daemon;
    std::unique_ptr<ScpiSimulator> analyser;
    std::optional<sky::Site> site;

    void SetUp() override {
        // The daemon starts first because the analyser below needs its port. When it cannot start,
        // the skip leaves SetUp here: the test body doesn't run, but TearDown still does.
        daemon = std::make_unique<RotctldDaemon>();
        if (!daemon->Failure().empty()) {
            GTEST_SKIP() << daemon->Failure();
        }
        // Test mode sends the writable standard paths to test directories, so it is switched on
        // before the station is written to the settings.
        QStandardPaths::setTestModeEnabled(true);
        SetSettingsLocation();
        // Cas A near the dummy's rest at 0, 0, from the station the settings hold.
        site = SiteWhere(sky::Body::kCassA, 15, 60, 12, 45);
        ASSERT_TRUE(site);
        qt_layer::settings::SetSite(
            {QStringLiteral("Test"), site->latitudeDeg, site->longitudeDeg, 0, {}});
        app = std::make_unique<CQLRApp>(ViewServices{messages, clock, downloader, files, editor});
        ASSERT_TRUE(app->InitInstance({}));
        // Cas A, a 3 m dish at 2250 MHz: a beamwidth of about 3.1 degrees.
        app->View()->Form().Get<QAbstractButton>(idc::kCassA)->click();
        app->View()->Form().Get<QLineEdit>(idc::kAntennaSize)->setText(QStringLiteral("3"));
        ScpiSimulator::Script script;
        // The analyser asks the same daemon that the dialog steers, so its level follows the
        // antenna's real position. The last argument is the beamwidth, 70 * 0.1332 m / 3 m = 3.108
        // degrees, and has to match the dish size typed into the form above.
        auto pointed = std::make_shared<PointedAnalyser>(daemon->Port(), *site, sky::Body::kCassA,
                                                         70 * 0.1332 / 3);
        // The lambda holds its own shared pointer, which keeps the pointed analyser alive after
        // SetUp's local one is gone.
        script.live = [pointed] { return (*pointed)(); };
        analyser = std::make_unique<ScpiSimulator>(script);
    }
    void TearDown() override { QSettings().remove(QStringLiteral("site")); }

    // Opens the dialog through the menu action and fills it in without starting a run. The
    // analyser's port is read here, so a test that wants another simulator must replace it before
    // calling this. The dialog belongs to the program, so the caller must not delete it.
    CAutoTestDlg* Open() {
        app->MainFrame()->m_autoTest->trigger();
        CAutoTestDlg* dialog = app->AutoTestDialog();
        dialog->RotatorHost()->setText(QStringLiteral("127.0.0.1"));
        dialog->RotatorPort()->setValue(daemon->Port());
        dialog->Host()->setText(QStringLiteral("127.0.0.1"));
        dialog->Port()->setValue(analyser->Port());
        // With 2 readings on and 2 off the source, 3 cycles give the 3 * 4 = 12 points the first
        // test expects.
        dialog->Cycles()->setValue(3);
        dialog->Readings()->setValue(2);
        dialog->Offset()->setValue(1.2);
        dialog->Deadband()->setValue(0.1);
        dialog->Settle()->setValue(0.1);
        return dialog;
    }

    // Turns the event loop until the run is over (or until stop says so); the loop's turns,
    // to show the window never waited.
    static int Turn(CAutoTestDlg* dialog, const std::function<bool()>& stop = {}) {
        QElapsedTimer timer;
        timer.start();
        int turns = 0;
        // An empty stop is tested before it is called, since calling an empty std::function
        // throws. Running into the 50 s limit looks like any other return, so callers check the
        // dialog's state afterwards.
        while (dialog->Busy() && !(stop && stop()) && timer.elapsed() < 50000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
            ++turns;
        }
        QApplication::processEvents();
        return turns;
    }
};

TEST_F(AutoTestWindow, ThreeCyclesPlottedAndUsedByTheForm) {
    CAutoTestDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->UseButton()->isEnabled());
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->Busy());
    EXPECT_FALSE(dialog->StartButton()->isEnabled());
    // Each turn waits about 5 ms or more, so over 100 turns means the run lasted at least half a
    // second while events were served. Had the click itself carried out the run, Busy would be
    // false by now and the count 0.
    EXPECT_GT(Turn(dialog), 100) << "the window kept turning through the run";
    ASSERT_TRUE(messages.shown().empty()) << messages.Texts().front();
    ASSERT_EQ(dialog->List()->count(), 3);
    EXPECT_TRUE(
        dialog->List()->item(1)->text().contains(QStringLiteral("off -103.000 dBm/Hz (-az)")))
        << dialog->List()->item(1)->text().toStdString();
    // Two readings on and two off in each cycle, the on ones hot.
    const std::vector<PowerPlot::Point>& points = dialog->Plot()->Points();
    ASSERT_EQ(points.size(), 12u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The points come in groups of four, one group for each cycle: 0 and 1 are on the source,
        // 2 and 3 off it, 4 and 5 on it again.
        EXPECT_EQ(points[i].onSource, i % 4 < 2) << i;
        // The limit of -101 lies above the off level of -103, so the values themselves must agree
        // with the on-source flag.
        EXPECT_EQ(points[i].value > -101, points[i].onSource) << i;
    }
    EXPECT_TRUE(
        dialog->Position()->accessibleName().startsWith(QStringLiteral("Antenna: azimuth")));
    EXPECT_EQ(dialog->Step()->accessibleName(), "Done");
    EXPECT_TRUE(dialog->Plot()->accessibleDescription().startsWith(QStringLiteral("12 readings")));

    ASSERT_TRUE(dialog->UseButton()->isEnabled());
    const QString result = dialog->Result()->text(); // "Y = 2.90077 dB from 3 cycles"
    QTest::mouseClick(dialog->UseButton(), Qt::LeftButton);
    const QString delta = app->View()->Form().Get<QLineEdit>(idc::kNoiseDelta)->text();
    // This compares text, not numbers: the dialog's result and the form's field must show the same
    // digits.
    EXPECT_EQ(result, QStringLiteral("Y = %1 dB from 3 cycles").arg(delta));
    // The next Calculate takes the cycles: they reach the evaluation, and so the record.
    app->View()->Form().Get<QAbstractButton>(idc::kRhcp)->click();
    app->View()->Form().Get<QAbstractButton>(idc::kTransmitterOff)->click();
    app->View()->Form().Get<QLineEdit>(idc::kAntennaId)->setText(QStringLiteral("DISH-3"));
    app->View()->Form().Get<QAbstractButton>(idc::kCalculate)->click();
    ASSERT_TRUE(app->View()->LastEvaluation())
        << (messages.Texts().empty() ? std::string() : messages.Texts().back());
    EXPECT_EQ(app->View()->LastEvaluation()->input.cycles.size(), 3u);
    EXPECT_EQ(app->View()->LastEvaluation()->input.uncertaintyDeltasDb.size(), 3u);
}

TEST_F(AutoTestWindow, CancelStopsTheAntennaAndFaultsAreSaid) {
    CAutoTestDlg* dialog = Open();
    // Twenty cycles leave plenty of the run to cancel once the first one is listed.
    dialog->Cycles()->setValue(20);
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    Turn(dialog, [dialog] { return dialog->List()->count() >= 1; });
    ASSERT_TRUE(dialog->CancelButton()->isEnabled());
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    // Cancel only asks the run to end. The loop has to turn until the dialog is idle before the
    // final step text can be checked.
    Turn(dialog);
    EXPECT_FALSE(dialog->Busy());
    EXPECT_EQ(dialog->Step()->accessibleName(), "Stopped: the antenna was told to stop");
    EXPECT_FALSE(dialog->UseButton()->isEnabled());
    EXPECT_TRUE(messages.shown().empty()) << "a cancel needs no message";

    // The source below the rotator's lowest elevation: refused, said in a box.
    const double el = SourceNow(*site, sky::Body::kCassA).elevationRefractedDeg;
    // The cast cuts off the fraction, so the limit ends up more than 1 and at most 2 degrees above
    // the source: at 37.6 degrees it is 37 + 2 = 39.
    RotctldDaemon limited({"-C", "min_el=" + std::to_string(static_cast<int>(el) + 2)});
    dialog->RotatorPort()->setValue(limited.Port());
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    Turn(dialog);
    ASSERT_EQ(messages.Texts().size(), 1u);
    // rfind with position 0 returns 0 only when the text starts with the phrase; the rest of the
    // refused command varies with the sky.
    EXPECT_EQ(
        messages.Texts().front().rfind("The automatic test stopped: the rotator refused 'P ", 0),
        0u)
        << messages.Texts().front();

    // Without a station there is no knowing where the source stands.
    messages.Clear();
    // The station is removed while the dialog is open, so Start has to look it up afresh. The
    // refusal comes within the click, with no need to turn the loop.
    QSettings().remove(QStringLiteral("site"));
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->Busy());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts().front().rfind("No station is set", 0), 0u);
}

// Reopening the window while a reading hangs: the old run is told to stop on its own thread
// and the new window opens at once, not after the instrument's time-out (a minute here).
TEST_F(AutoTestWindow, ReopeningWhileAReadingHangsOpensAtOnce) {
    const qt_layer::settings::InstrumentSettings before = qt_layer::settings::Instrument();
    qt_layer::settings::InstrumentSettings slow = before;
    // The time-out is twice the 30 s allowed for reopening, so a window that waited for the
    // instrument would miss the limit.
    slow.timeoutMs = 60000;
    qt_layer::settings::SetInstrument(slow);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Atomic, because the simulator's side sets it while the test's loop polls it. The plain
    // release flag is only touched under the mutex.
    std::atomic<bool> asked{false};
    ScpiSimulator::Script script;
    script.live = [&] {
        asked = true;
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers both a spurious wake-up and a release that came before the wait. If
        // the test ends early, two minutes is the longest this holds.
        released.wait_for(lock, std::chrono::minutes(2), [&] { return release; });
        return std::string("-103.0");
    };
    analyser = std::make_unique<ScpiSimulator>(script);
    CAutoTestDlg* dialog = Open();
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    Turn(dialog, [&asked] { return asked.load(); });
    // Turn also returns at its time limit, so this confirms that a reading really is hanging.
    ASSERT_TRUE(asked.load());

    QElapsedTimer opening;
    opening.start();
    app->MainFrame()->m_autoTest->trigger();
    EXPECT_LT(opening.elapsed(), 30000) << "the window waited for the instrument";
    ASSERT_NE(app->AutoTestDialog(), nullptr);
    EXPECT_TRUE(app->AutoTestDialog()->isVisible());
    EXPECT_FALSE(app->AutoTestDialog()->Busy());

    {
        // The lock ends with this block, before the notification, so the woken reading can take
        // the mutex at once.
        const std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    // The reading must be released first, or the old run would still be stuck in it. Only after
    // the run has ended is it fair to ask the rotator whether it stands still.
    CAutoTestDlg::StopRunsAndWait(std::chrono::seconds(30));
    EXPECT_TRUE(StandsStill(daemon->Port())) << "the old run told the antenna to stop";
    qt_layer::settings::SetInstrument(before);
}

} // namespace
} // namespace qlr::test_support
