// "Solar flux of recent days" against a real HTTP server on 127.0.0.1: the download kept
// only when it is NOAA's solar radio data, the table, and a day's values into the form.

#include "app/main_frame.h"
#include "app/qlr_app.h"
#include "app/recent_flux_dlg.h"
#include "form/control_ids.h"
#include "form/qlr_view.h"
#include "gt/civil_time.h"
#include "qt_layer/editor_launcher.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "qt_layer/qt_downloader.h"
#include "qt_layer/settings.h"
#include "support/fixed_clock.h"
#include "support/http_test_server.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace qlr::test_support {
namespace {

// A file that cannot be opened comes back as a marker text and not as empty bytes, so a wrong path
// shows up in the failure message instead of passing for an empty file. ReadFile does the same for
// names relative to the current folder.
QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(QLR_FIXTURES "/noaa/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Midnight UTC at the start of 14 December 2026, in seconds. The tests add hours to it: 13 * 3600
// on top gives 13:00Z of that day.
constexpr std::int64_t kDec14 = DaysFromCivil(2026, 12, 14) * 86400;

// GoogleTest builds a new object of this class for each test, so the folder, the server and the
// scripted messages start fresh. The order of the members matters: url is made from server, so
// server has to be declared before it, and previousFolder is taken before SetUp changes the
// current folder.
class RecentFluxTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString previousFolder = QDir::currentPath();
    HttpTestServer server;
    FixedClock clock{kDec14 + 13 * 3600};
    qt_layer::ScriptedMessageBoxService messages;
    qt_layer::QtDownloader downloader;
    QString url = server.Url("/radio.txt");

    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(folder.isValid());
        // The kept download is looked up below by its bare name, noaaradio.txt, so the current
        // folder decides where it lies. Moving into the temporary folder keeps it out of the
        // source tree and away from other tests.
        QDir::setCurrent(folder.path());
        server.Route("/radio.txt", {200, Fixture("7day_rad-2026-12-16.txt")});
        // A real NOAA file of another kind: it arrives with status 200, so only a look at its
        // content can refuse it.
        server.Route("/indices.txt", {200, Fixture("curind-2025-12-19.txt")});
        // The lambda reads url at the time of the call, so a test redirects the next download by
        // assigning url, without setting the source again.
        downloader.SetUrlSource([this] { return url; });
        downloader.SetTimeoutSource([] { return QVariant(5); });
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time QTemporaryDir removes it.
    void TearDown() override { QDir::setCurrent(previousFolder); }

    // Each call gives the caller a new dialog over the same downloader, clock and current folder.
    // A dialog made after a file was kept therefore starts with that file's days.
    std::unique_ptr<CRecentFluxDlg> Dialog() {
        auto dialog =
            std::make_unique<CRecentFluxDlg>(downloader, messages, clock, [] { return 2250; });
        dialog->show();
        return dialog;
    }
};

TEST_F(RecentFluxTest, DownloadKeepsTheFileAndShowsEveryDayByObservatory) {
    auto dialog = Dialog();
    EXPECT_TRUE(dialog->Issue()->text().startsWith("No days yet: Download fetches them"))
        << dialog->Issue()->text().toStdString();
    EXPECT_FALSE(dialog->UseButton()->isEnabled());

    // The checks follow the click with no wait between, so they rely on the download having ended
    // when the click returns.
    QTest::mouseClick(dialog->DownloadButton(), Qt::LeftButton);
    ASSERT_TRUE(messages.shown().empty()) << messages.Texts().front();
    EXPECT_EQ(ReadFile("noaaradio.txt"), Fixture("7day_rad-2026-12-16.txt"));
    EXPECT_EQ(dialog->Issue()->text(), "NOAA solar radio data issued 0245 UTC 16 Dec 2026, 7 days");
    QTableWidget* table = dialog->Table();
    // With seven rows a day, newest day first, row 7 * d + n is observation n of the day d places
    // back: row 7 + 1 is the second observation of 14 December, San Vito's.
    ASSERT_EQ(table->rowCount(), 7 * 7); // every observation: Penticton's three each
    // Newest day first, the observations in the file's order, "no data" where none.
    const QStringList first = {"2026-12-15", "Learmonth", "05:00", "80",
                               "98",         "no data",   "155",   "248"};
    for (int c = 0; c < first.size(); ++c) {
        EXPECT_EQ(table->item(0, c)->text(), first[c]) << c;
    }
    EXPECT_EQ(table->item(4, 1)->text(), "Penticton");
    EXPECT_EQ(table->item(4, 2)->text(), "20:00");
    EXPECT_EQ(table->item(6, 1)->text(), "Palehua");
    EXPECT_EQ(table->item(6, 3)->text(), "no data"); // Palehua had not reported the 15th
    EXPECT_EQ(dialog->Day()->itemText(0), "2026-12-15");
    // The seven days come first and the entry for any day last, at index 7.
    EXPECT_EQ(dialog->Day()->count(), 7 + 1);
    EXPECT_EQ(dialog->Day()->itemText(7), "Any day");
    EXPECT_TRUE(dialog->UseButton()->isEnabled());

    // Choosing a row chooses its day and observatory.
    table->selectRow(7 + 1); // 2026-12-14, San Vito
    EXPECT_EQ(dialog->Day()->currentText(), "2026-12-14");
    EXPECT_EQ(dialog->Observatory()->currentText(), "San Vito");
    for (QWidget* control : std::initializer_list<QWidget*>{
             table, dialog->Day(), dialog->Observatory(), dialog->DownloadButton(),
             dialog->UseButton(), dialog->Issue()}) {
        // What assistive tools read: the accessible interface's name.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << control->objectName().toStdString();
    }
    // A status text reads as its text, whatever it says now.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog->Issue())->text(QAccessible::Name),
              dialog->Issue()->text());
}

TEST_F(RecentFluxTest, AnotherProductOrAFailureNeverReplacesTheKeptDays) {
    {
        // The inner block closes the file, which flushes it to disk before a dialog reads it.
        QFile kept(QStringLiteral("noaaradio.txt"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(Fixture("7day_rad-2026-12-16.txt"));
    }
    const QByteArray published = Fixture("7day_rad-published-layout.txt");
    // Dropping two bytes removes the line end whether it is one byte or two.
    server.Route("/cut.txt", {200, published.left(published.size() - 2)});
    // The cut takes the last day's 15400 row and what follows it, so that day is left with 8 rows
    // against 9 in the first, and the row count is the reason expected.
    server.Route("/cut-day.txt", {200, published.left(published.lastIndexOf(" 15400"))});
    server.Route("/headings.txt", {200, published.left(published.indexOf("2026 Dec 10"))});
    // Each reason is a piece of the expected text, searched for in both the log line and the
    // message box. No route is set for /missing.txt, so its 404 comes from the server itself.
    const struct {
        QString path;
        const char* reason;
    } rows[] = {
        {"/indices.txt", "the answer is not a NOAA current-indices or solar radio data file"},
        {"/missing.txt", "404"},
        {"/cut.txt", "the last line has no line end (a cut download)"},
        {"/cut-day.txt", "has 8 rows where the first has 9 (a cut download)"},
        {"/headings.txt", "headings without a day of values"},
    };
    for (const auto& row : rows) {
        // Cleared on each pass, so that the count of one below is this download's message alone.
        messages.Clear();
        url = server.Url(row.path);
        auto dialog = Dialog();
        // A spy records only what is emitted after it is made, so it has to exist before the
        // click. In its record the first front() is the emission and the second its first
        // argument.
        QSignalSpy logged(dialog.get(), &CRecentFluxDlg::statusLine);
        QTest::mouseClick(dialog->DownloadButton(), Qt::LeftButton);
        ASSERT_EQ(messages.shown().size(), 1u) << row.reason;
        // The status log keeps it too.
        ASSERT_EQ(logged.count(), 1);
        EXPECT_TRUE(logged.front().front().toString().startsWith(
            QStringLiteral("Can't reach NOAA website: ")));
        EXPECT_TRUE(logged.front().front().toString().contains(QString::fromLatin1(row.reason)));
        EXPECT_EQ(messages.shown().front().text, "Can't reach NOAA website");
        EXPECT_NE(messages.shown().front().informative.find(row.reason), std::string::npos)
            << messages.shown().front().informative;
        EXPECT_EQ(ReadFile("noaaradio.txt"), Fixture("7day_rad-2026-12-16.txt"));
        EXPECT_EQ(dialog->Table()->rowCount(), 49) << "the kept days are still shown";
    }
}

TEST_F(RecentFluxTest, UseFillsTheFormAndTheFigureSaysWhereTheFluxCameFrom) {
    qt_layer::ScriptedFileDialogService files;
    qt_layer::RecordingEditorLauncher editor;
    SetSettingsLocation(); // where the program reads its settings
    // Written after the settings location is set and before the program starts, so that the
    // program finds the test server's address there.
    QSettings().setValue(QString::fromLatin1(qt_layer::settings::kNoaaRadioUrlKey), url);
    CQLRApp app{ViewServices{messages, clock, downloader, files, editor}};
    ASSERT_TRUE(app.InitInstance({}));
    // Qt matches shortcuts against the active window, so the main frame is made active before
    // Ctrl+R is sent to it.
    QApplication::setActiveWindow(app.MainFrame());

    QTest::keyClick(app.MainFrame(), Qt::Key_R, Qt::ControlModifier);
    CRecentFluxDlg* dialog = app.RecentFluxDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Solar flux of recent days");
    QTest::mouseClick(dialog->DownloadButton(), Qt::LeftButton);
    ASSERT_TRUE(messages.shown().empty()) << messages.shown().front().informative;
    // The window grew with the days: every column shows, 15400 MHz included.
    QApplication::processEvents();
    // A scroll bar whose maximum is 0 has nothing to scroll to, which means that the columns fit
    // the table's width.
    EXPECT_EQ(dialog->Table()->horizontalScrollBar()->maximum(), 0)
        << "a column is cut: " << dialog->Table()->horizontalScrollBar()->maximum() << " px";
    dialog->Table()->selectRow(7 + 1); // 2026-12-14, San Vito
    QTest::mouseClick(dialog->UseButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());

    const auto& form = app.View()->Form();
    const QStringList expected = {"79", "97", "no data", "154", "245", "583"};
    // Counting up from kFlux1415 works only while the six flux fields have consecutive ids in the
    // order of the values. A missing value goes into its field as the words "no data".
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(form.Get<QLineEdit>(idc::kFlux1415 + i)->text(), expected[i]) << i;
    }
    // rfind with position 0 can match only at the very start, so a result of 0 means the log
    // begins with this text.
    EXPECT_EQ(app.View()->m_log.Text().rfind(
                  "Solar flux of 2026-12-14, San Vito (observed 2026-12-14T12:00Z, NOAA solar "
                  "radio data issued 0245 UTC 16 Dec 2026)",
                  0),
              0u)
        << app.View()->m_log.Text();

    // The flux is already in the form; these are the other entries made before the calculation,
    // which must then use the flux as filled in.
    form.Get<QLineEdit>(idc::kNoiseDelta)->setText(QStringLiteral("10"));
    form.Get<QAbstractButton>(idc::kRhcp)->click();
    form.Get<QAbstractButton>(idc::kTransmitterOn)->click();
    form.Get<QLineEdit>(idc::kAntennaId)->setText(QStringLiteral("ANT"));
    form.Get<QAbstractButton>(idc::kCalculate)->click();
    ASSERT_TRUE(app.View()->LastEvaluation().has_value()) << messages.Texts().front();
    const Evaluation& e = *app.View()->LastEvaluation();
    // 79 and 97 are the first two values that Use put into the form.
    EXPECT_EQ(e.fluxLowSfu, 79);
    EXPECT_EQ(e.fluxHighSfu, 97);
    ASSERT_TRUE(e.fluxAgeHours);
    // The clock stands at 13:00Z and San Vito observed at 12:00Z, hence an age of one hour.
    EXPECT_DOUBLE_EQ(*e.fluxAgeHours, 1.0);
    EXPECT_NE(app.View()->CalculationDetails().find(
                  "Flux day = 2026-12-14, San Vito, observed 2026-12-14T12:00Z"),
              std::string::npos)
        << app.View()->CalculationDetails();

    // Nearest to now (22:00 UTC): the 23:00 observations, Penticton's first in the order
    // of the stations.
    clock.Set(kDec14 + 22 * 3600);
    QTest::keyClick(app.MainFrame(), Qt::Key_R, Qt::ControlModifier);
    // The pointer is fetched again after each Ctrl+R, so the test does not depend on the dialog
    // being the same object as before.
    dialog = app.RecentFluxDialog();
    dialog->Day()->setCurrentText(QStringLiteral("2026-12-14"));
    dialog->Observatory()->setCurrentText(QStringLiteral("Nearest to now"));
    QTest::mouseClick(dialog->UseButton(), Qt::LeftButton);
    // 78 takes the place of San Vito's 79, and the station changes with it: a second use
    // overwrites the first.
    EXPECT_EQ(form.Get<QLineEdit>(idc::kFlux1415)->text(), "78");
    EXPECT_EQ(app.View()->m_test.m_station, kStationPenticton);
    EXPECT_NE(app.View()->m_log.Text().find("Penticton (observed 2026-12-14T23:00Z"),
              std::string::npos)
        << app.View()->m_log.Text();

    // Any day: nearest to now in the whole file, here the evening before (Dec 14 at 01:00).
    clock.Set(kDec14 + 1 * 3600);
    QTest::keyClick(app.MainFrame(), Qt::Key_R, Qt::ControlModifier);
    dialog = app.RecentFluxDialog();
    dialog->Day()->setCurrentText(QStringLiteral("Any day"));
    dialog->Observatory()->setCurrentText(QStringLiteral("Nearest to now"));
    QTest::mouseClick(dialog->UseButton(), Qt::LeftButton);
    // At 01:00 the 23:00 observation of 13 December is two hours back, while one at 05:00 on the
    // 14th would be four hours ahead. The day logged is the observation's, not the clock's.
    EXPECT_NE(app.View()->m_log.Text().find("Solar flux of 2026-12-13, Penticton (observed "
                                            "2026-12-13T23:00Z"),
              std::string::npos)
        << app.View()->m_log.Text();
    // QSettings outlasts the test, so the address of a server about to stop is taken out again.
    QSettings().remove(QString::fromLatin1(qt_layer::settings::kNoaaRadioUrlKey));
}

} // namespace
} // namespace qlr::test_support
