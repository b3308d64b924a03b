/*
 * Drives the application from the outside, as a user would, and checks what appears in the main
 * frame, the form, the details window, the charts and the message boxes. A fixture test builds its
 * own app over scripted services, sends key clicks, button clicks or triggered actions into it,
 * and then reads widgets, recorded messages and settings back. The services are shared between the
 * test and the app, which is how a test chooses what a file dialog answers and sees which messages
 * were shown. The last two tests start the built program as a separate process instead, because
 * they check its arguments, exit codes and output streams.
 */
#include "app/about_dlg.h"
#include "app/details_window.h"
#include "app/main_frame.h"
#include "app/qlr_app.h"
#include "charts/flux_spectrum_window.h"
#include "charts/report_chart_window.h"
#include "form/control_ids.h"
#include "form/qlr_view.h"
#include "qt_layer/editor_launcher.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "qt_layer/qt_downloader.h"
#include "support/fixed_clock.h"

#include "qt_layer/settings.h"
#include <QAbstractButton>
#include <QAccessible>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qlr::test_support {
namespace {

// The order of the members matters: C++ constructs them as declared and destroys them in reverse.
// The app is built from the services, so it stands last and is gone before they are.
class ShellTest : public ::testing::Test {
protected:
    FixedClock clock{kDec15th2007};
    qt_layer::ScriptedMessageBoxService messages;
    qt_layer::ScriptedFileDialogService files;
    qt_layer::QtDownloader downloader;
    qt_layer::RecordingEditorLauncher editor;
    CQLRApp app{ViewServices{messages, clock, downloader, files, editor}};

    void SetUp() override {
        // A fatal failure here keeps googletest from running the test body, so the tests can use
        // the frame and the view without checking them again.
        ASSERT_TRUE(app.InitInstance({}));
        // Qt matches window shortcuts such as Ctrl+N and Ctrl+S against the active window, so the
        // frame has to be the active one before keys are sent.
        QApplication::setActiveWindow(app.MainFrame());
    }
    CMainFrame& Frame() { return *app.MainFrame(); }
    QLineEdit* Edit(int id) { return app.View()->Form().Get<QLineEdit>(id); }
    QListWidget* List() { return app.View()->Form().Get<QListWidget>(idc::kAntennaList); }
};

// Flattens a menu into its texts, with "---" for a separator. One list comparison then covers the
// wording, the order, the grouping and the "&" letters of the items.
QStringList Items(QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions()) {
        items << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return items;
}

TEST_F(ShellTest, TitleMenusAndStatusBar) {
    EXPECT_EQ(Frame().windowTitle(), "Quillary");
    EXPECT_EQ(Frame().StatusMessage(), "Ready");
    const QList<QAction*> menus = Frame().menuBar()->actions();
    // Fatal, because the checks below index the list up to 4.
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(Items(menus[0]->menu()), (QStringList{"&Open previous test report",
                                                    "&Export report as PDF...", "---", "E&xit"}));
    EXPECT_EQ(menus[1]->text(), "&Edit");
    EXPECT_EQ(Items(menus[1]->menu()),
              (QStringList{"&Site...", "Fill from the s&ky", "Flux &pair around the frequency"}));
    EXPECT_EQ(menus[2]->text(), "&View");
    EXPECT_EQ(Items(menus[2]->menu()),
              (QStringList{"Calculation &details", "Solar flux &spectrum",
                           "G/T chart of the open &report", "G/T chart of a report &file...",
                           "Solar flux of rece&nt days"}));
    EXPECT_EQ(menus[3]->text(), "&Tools");
    EXPECT_EQ(Items(menus[3]->menu()),
              QStringList({"&Measure noise rise...", "&Automatic test..."}));
    EXPECT_EQ(menus[4]->text(), "&Help");
    EXPECT_EQ(Items(menus[4]->menu()),
              (QStringList{"&About the Quillary", "View the &NOAA data file"}));
    // A default-constructed QSettings finds its store by these two names, so changing either one
    // would leave settings already stored behind.
    EXPECT_EQ(QCoreApplication::organizationName(), "Local AppWizard-Generated Applications");
    EXPECT_EQ(QCoreApplication::applicationName(), "QLR");

    // The flux pair item is a check item kept in the setting flux/pair.
    QAction* pair = Frame().m_fluxPair;
    ASSERT_TRUE(pair->isCheckable());
    EXPECT_FALSE(pair->isChecked());
    // Triggering a checkable action flips its check mark, and the setting has to follow at once.
    // The second trigger flips it back, which tests the other direction and leaves the table rule
    // in the settings.
    pair->trigger();
    EXPECT_EQ(qt_layer::settings::FluxPairSetting(), FluxPairRule::kBracketing);
    pair->trigger();
    EXPECT_EQ(qt_layer::settings::FluxPairSetting(), FluxPairRule::kTable);
}

TEST_F(ShellTest, HighlightedMenuItemsShowTheirPrompt) {
    const std::pair<QAction*, const char*> rows[] = {
        {Frame().m_openPrevious, "Open previous test reports for view"},
        {Frame().m_about, "Display program information, version number and copyright"},
        {Frame().m_exit, "Quit the application; prompts to save documents"},
        {Frame().m_viewNoaa, "View the raw NOAA flux file"},
    };
    for (const auto& [action, prompt] : rows) {
        // What an open menu does when the item is highlighted.
        action->showStatusText(Frame().menuBar());
        EXPECT_EQ(Frame().StatusMessage(), prompt);
    }
    // Qt sends an empty tip when the highlight leaves an item. The frame must answer it with its
    // idle text, not with a blank status bar.
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(&Frame(), &leave);
    EXPECT_EQ(Frame().StatusMessage(), "Ready");
}

TEST_F(ShellTest, LockKeyIndicatorsShowWhileTheKeyIsOn) {
    // Fatal, since the panes are indexed 0 to 2 further down, in the order caps, num and the third
    // lock key of the probe's array.
    ASSERT_EQ(Frame().Indicators().size(), 3u);
    for (QLabel* pane : Frame().Indicators()) {
        EXPECT_TRUE(pane->text().isEmpty());
        EXPECT_FALSE(pane->isHidden()) << "the pane is there, empty, while the key is off";
    }
    // Captured by reference in the probe, so the test can turn the key off later without
    // installing a new probe.
    bool capsOn = true;
    Frame().SetLockKeyProbe([&capsOn] { return std::array<bool, 3>{capsOn, true, false}; });
    // No key has been sent yet: installing the probe must refresh the panes by itself. The array
    // {true, true, false} gives "CAP", "NUM" and an empty third pane.
    EXPECT_EQ(Frame().Indicators()[0]->text(), "CAP");
    EXPECT_EQ(Frame().Indicators()[1]->text(), "NUM");
    EXPECT_EQ(Frame().Indicators()[2]->text(), "");
    capsOn = false;
    // The key goes to a field of the form, yet the frame has to notice it and ask the probe again.
    // The probe decides what is shown: capsOn is false by now, so "CAP" disappears.
    QTest::keyClick(Edit(idc::kAntennaId), Qt::Key_CapsLock);
    EXPECT_EQ(Frame().Indicators()[0]->text(), "");
}

TEST_F(ShellTest, CtrlNRunsTheInitialUpdateAgainKeepingTheValues) {
    QTest::keyClicks(Edit(idc::kAntennaSize), "4");
    ASSERT_TRUE(app.View()->UpdateData(true));
    // Read back after UpdateData instead of being compared with the typed "4", so the test holds
    // whatever way the form writes the number.
    const QString size = Edit(idc::kAntennaSize)->text();
    QTest::keyClick(Edit(idc::kAntennaId), Qt::Key_N, Qt::ControlModifier);
    // Still 20 rows after the second initial update. A list that was appended to without being
    // emptied first would hold more.
    EXPECT_EQ(List()->count(), 20);
    EXPECT_EQ(Edit(idc::kAntennaSize)->text(), size);
    // The whole status is compared, so the start line must stand there once and not be added a
    // second time. Its time comes from the fixed clock.
    EXPECT_EQ(app.View()->m_status, "Application started: UTC:Sat Dec 15 14:30:07 2007\r\n");
}

TEST_F(ShellTest, ClipboardAndUndoKeysDoNothingInTheFields) {
    QLineEdit* id = Edit(idc::kAntennaId);
    id->setText("ANT-7");
    id->setFocus();
    // The selection stays in place through the keys below, so a copy, cut or paste that got
    // through would have something to act on.
    id->selectAll();
    // A known clipboard text makes both directions visible: a copy would turn it into "ANT-7", and
    // a paste would put "before" into the field.
    QApplication::clipboard()->setText("before");
    QTest::keyClick(id, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    QTest::keyClick(id, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(id->text(), "ANT-7");
    QTest::keyClick(id, Qt::Key_V, Qt::ControlModifier);
    // Shift+Insert is the second key for paste in Qt's line edits, so blocking Ctrl+V alone would
    // not be enough.
    QTest::keyClick(id, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(id->text(), "ANT-7");
    // The text is still selected, so a single Backspace removes all five characters.
    QTest::keyClick(id, Qt::Key_Backspace);
    EXPECT_EQ(id->text(), "") << "ordinary editing keys still work";
    // An undo would bring "ANT-7" back, as the deletion just made is the latest edit of the field.
    QTest::keyClick(id, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(id->text(), "");
}

TEST_F(ShellTest, ExitClosesWithoutAQuestion) {
    // Checked first, as the hidden state expected after the trigger would otherwise prove nothing.
    ASSERT_TRUE(Frame().isVisible());
    Frame().m_exit->trigger();
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ShellTest, AboutBoxOpensAndClosesWithEscapeOrOk) {
    for (const bool escape : {true, false}) {
        QString title;
        // The timer must be started before the action is triggered: a modal box runs its own event
        // loop, and trigger() returns only once the box has closed. The lambda runs inside that
        // loop, notes the title and closes the box, by Escape in the first round and by Return in
        // the second.
        QTimer::singleShot(50, [&title, escape] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only the lambda. The title then stays empty, and the
            // comparison after the trigger fails too.
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            if (escape) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                QTest::keyClick(box, Qt::Key_Return); // the default button, OK
            }
        });
        Frame().m_about->trigger();
        EXPECT_EQ(title, "About the Quillary");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(ShellTest, HelpOpensTheNoaaFileViewer) {
    QString title;
    // The viewer is modal like the about box, so the closing key has to be scheduled before the
    // action that opens it.
    QTimer::singleShot(50, [&title] {
        QWidget* viewer = QApplication::activeModalWidget();
        ASSERT_NE(viewer, nullptr);
        title = viewer->windowTitle();
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    Frame().m_viewNoaa->trigger();
    EXPECT_EQ(title, "NOAA Flux Data File");
}

TEST_F(ShellTest, SaveWritesTheEmptyDocumentWhereTheUserSays) {
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.qlr");
    // The scripted dialog hands this path back as if the user had chosen it, and counts in "asked"
    // how often it was called.
    files.answer = path;
    QTest::keyClick(Edit(idc::kAntennaId), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(files.asked, 1);
    QFile saved(path);
    // Existence is asserted separately because QFile reports a size of 0 for a missing file as
    // well.
    ASSERT_TRUE(saved.exists());
    EXPECT_EQ(saved.size(), 0);

    // The folders of this path do not exist, so the file cannot be created. The save has to end in
    // one message that names the path.
    files.answer = dir.filePath("missing/folder/x.qlr");
    QTest::keyClick(Edit(idc::kAntennaId), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("missing/folder/x.qlr"), std::string::npos);
}

TEST_F(ShellTest, FrameShrinksToTheFormButNeverGrows) {
    Frame().resize(1200, 900);
    Frame().move(40, 30);
    // Kept to show that fitting changes the size and leaves the top left corner where the user put
    // it.
    const QPoint topLeft = Frame().pos();
    const QSize form = app.View()->Form().PixelSize();
    Frame().FitToForm(form);
    EXPECT_LT(Frame().width(), 1200);
    // The central widget is measured, not the frame, whose width also includes whatever surrounds
    // the form.
    EXPECT_EQ(Frame().centralWidget()->width(), form.width());
    EXPECT_EQ(Frame().pos(), topLeft);
    // A frame already made smaller than the form must stay at exactly 300 by 200.
    Frame().resize(300, 200);
    Frame().FitToForm(form);
    EXPECT_EQ(Frame().size(), QSize(300, 200));
}

TEST(AboutBox, EveryLabelOfTheTemplate) {
    CAboutDlg about;
    QStringList texts;
    // Each label holds one line of the text, which is why the expected strings break in
    // mid-sentence. The test asks whether a label has exactly that text, and other labels may be
    // present.
    for (QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const char* line :
         {"This application will calculate the Figure of Merit (G/T) value of an antenna under "
          "test.",
          "Tests can be conducted with noise sources, SUN, MOON, or radio star Cassiopia-A.",
          "A text file report will be generated during the testing.  You may append as many "
          "runs",
          "into the test report as desired.  You may view the report as often as needed. When",
          "you close out the report file, the mathematical formulas are written into the "
          "report.",
          "For accurate tests, make sure your uplink transmitter is on radiating at full "
          "power."}) {
        EXPECT_TRUE(texts.contains(QString::fromLatin1(line))) << line;
    }
}

TEST_F(ShellTest, CalculationDetailsFollowEachCalculation) {
    // The window is opened before anything is calculated, so the text checked below is its
    // placeholder. It stays open from here on, and later changes must arrive without reopening it.
    QTest::keyClick(&Frame(), Qt::Key_D, Qt::ControlModifier);
    CDetailsWindow* details = app.DetailsWindow();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "non-modal";
    EXPECT_EQ(details->Text(), "No calculation yet: press Calculate G/T.");
    // The accessible name is what a screen reader announces, and it is asked for through Qt's
    // accessibility interface, as such a reader would.
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(details->TextView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(QAccessible::Name), "Calculation details");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(details->CopyButton())->text(QAccessible::Name),
              "Copy details");

    const auto click = [this](int id) { app.View()->Form().Get<QAbstractButton>(id)->click(); };
    // Selects the old content first so that the keys replace it. Real key clicks also raise the
    // signals of a user's edit, which setText does not do in full.
    const auto type = [this](int id, const QString& value) {
        QLineEdit* edit = Edit(id);
        edit->selectAll();
        QTest::keyClicks(edit, value);
    };
    click(idc::kMoon);
    click(idc::kRhcp);
    click(idc::kTransmitterOn);
    type(idc::kAntennaId, QStringLiteral("ANT-1"));
    click(idc::kCalculate);
    ASSERT_TRUE(messages.shown().empty());
    const QString moon = details->Text();
    // The figures hang together: 10 log10(7698.5) = 38.86, so the SEFD in Jy and in dBJy is the
    // same value.
    EXPECT_TRUE(moon.startsWith(
        "Source: Moon\nG/T = 24.0464 dB/K \u00b1 0.38 dB, k = 2 (nu_eff = infinite)\n"
        "SEFD = 7698.5 Jy (38.86 dBJy) \u00b1 0.38 dB\n"
        "Setup: 2250 MHz, elevation 35 deg, noise rise 1 dB, prime "
        "focus 13 m, Moon fraction 0.5, antenna ANT-1\n"))
        << moon.toStdString();
    EXPECT_EQ(moon.count(QStringLiteral("G/T = 24.0464")), 1) << "the figure once";
    // The newlines at both ends make each string match a whole line. The numbers can be followed:
    // 23.9801 - 24.0464 = -0.07 dB, and 4.34 % is 4.343 * 0.0434 = 0.188 dB.
    for (const char* expected : {"\nMoontemp = 213.5829023\n",
                                 "\nPublished model = Daywitt (1984) lunar brightness model\n",
                                 "\nPublished G/T = 23.9801 dB/K (-0.07 dB)\n",
                                 "\nType B (source flux 4.34 %) = 0.188 dB\n"}) {
        EXPECT_TRUE(moon.contains(QString::fromUtf8(expected))) << expected;
    }
    EXPECT_EQ(Edit(idc::kGt)->text(), "24.0464") << "the form itself is unchanged";

    // A solar calculation replaces it, with its flux pair; the window stayed open.
    click(idc::kSolar);
    type(idc::kFlux1415, QStringLiteral("100"));
    // The id after kFlux1415 belongs to the next flux field, the one for 2695 MHz, as the flux
    // interval line below confirms.
    type(idc::kFlux1415 + 1, QStringLiteral("120"));
    click(idc::kCalculate);
    ASSERT_TRUE(messages.shown().empty());
    const QString sun = details->Text();
    // Compared with the form's own G/T field instead of a fixed number, so the details and the
    // form cannot drift apart.
    EXPECT_TRUE(sun.startsWith("Source: Sun\nG/T = " + Edit(idc::kGt)->text() + " dB/K \u00b1"))
        << sun.toStdString();
    // The test frequency is still 2250 MHz, which lies between 1415 and 2695 MHz, hence this pair.
    EXPECT_TRUE(sun.contains("\nFlux interval = 1: 100 sfu at 1415 MHz and 120 sfu at 2695 MHz\n"));
    EXPECT_FALSE(sun.contains("Published model"));
    EXPECT_TRUE(details->isVisible());

    // A refused Calculate: the details say so above the figures, which stay those of the
    // setup they list.
    Edit(idc::kFlux1415 + 1)->clear();
    click(idc::kCalculate);
    ASSERT_EQ(messages.shown().size(), 1u);
    const QString refused = details->Text();
    EXPECT_TRUE(refused.startsWith("The last Calculate was refused: ")) << refused.toStdString();
    // The old text must follow the notice unchanged, down to its last character.
    EXPECT_TRUE(refused.endsWith(sun)) << refused.toStdString();
    messages.Clear();
    type(idc::kFlux1415 + 1, QStringLiteral("120"));
    click(idc::kCalculate);
    // The inputs are the same as before the refusal, so the text must be equal in full.
    EXPECT_EQ(details->Text(), sun) << "a success clears the notice";

    details->CopyAll();
    EXPECT_EQ(QApplication::clipboard()->text(), sun);
    QApplication::setActiveWindow(details);
    // Escape is sent to the text view inside the window. The window must close even so, which
    // means the view may not swallow the key.
    QTest::keyClick(details->TextView(), Qt::Key_Escape);
    EXPECT_FALSE(details->isVisible());
}

TEST_F(ShellTest, ChartWindowsFollowTheForm) {
    Frame().m_spectrum->trigger();
    // The app hands out a more general pointer, so the cast also proves which kind of window was
    // opened.
    auto* spectrum = dynamic_cast<charts::FluxSpectrumWindow*>(app.SpectrumWindow());
    ASSERT_NE(spectrum, nullptr);
    EXPECT_TRUE(spectrum->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "non-modal";
    EXPECT_TRUE(spectrum->Chart()->series().isEmpty()) << "nothing read, nothing calculated";

    // A solar calculation on typed flux: the segment and the marker appear.
    app.View()->Form().Get<QAbstractButton>(idc::kRhcp)->click();
    app.View()->Form().Get<QAbstractButton>(idc::kTransmitterOn)->click();
    Edit(idc::kAntennaId)->setText(QStringLiteral("ANT-1"));
    Edit(idc::kFlux1415)->setText(QStringLiteral("100"));
    Edit(idc::kFlux1415 + 1)->setText(QStringLiteral("120"));
    // The spectrum window is already open and is not triggered again, so Calculate itself has to
    // bring the chart up to date.
    app.View()->Form().Get<QAbstractButton>(idc::kCalculate)->click();
    ASSERT_TRUE(messages.shown().empty());
    QStringList names;
    for (QAbstractSeries* series : spectrum->Chart()->series()) {
        names << series->name();
    }
    // The full list is compared: exactly these two series, in this order.
    EXPECT_EQ(names, (QStringList{"Power law (1415-2695 MHz)", "Test frequency"}));

    // The open report's chart: none is open yet.
    Frame().m_reportChart->trigger();
    // Comparing the whole list shows that there was one message and no second one. No chart window
    // may appear behind it.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{msg::kNoReport});
    EXPECT_EQ(app.ReportChart(), nullptr);
    // Without an answer the scripted dialog has no file to give. What counts here is the filter it
    // was asked with.
    files.answer.reset();
    Frame().m_reportFileChart->trigger();
    EXPECT_EQ(files.lastFilter, "QRP Files (*.qrp)");
}

// The chart of the open report follows it: each test added shows at once.
TEST_F(ShellTest, TheReportChartFollowsTheOpenReport) {
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    // A report named without a folder lands in the current directory, so the test moves into a
    // temporary one and returns to the previous one at the end.
    QDir::setCurrent(folder.path());
    const auto click = [this](int id) { app.View()->Form().Get<QAbstractButton>(id)->click(); };
    click(idc::kMoon);
    click(idc::kRhcp);
    click(idc::kTransmitterOn);
    Edit(idc::kAntennaId)->setText(QStringLiteral("ANT-1"));
    click(idc::kCalculate);
    click(idc::kAddTest);
    // The streamed text is evaluated only when the check fails, and then there is a first message
    // to read.
    ASSERT_TRUE(messages.shown().empty()) << messages.Texts().front();
    Frame().m_reportChart->trigger();
    auto* chart = dynamic_cast<charts::ReportChartWindow*>(app.ReportChart());
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->Note()->text().startsWith("1 tests")) << chart->Note()->text().toStdString();
    click(idc::kCalculate);
    // The chart is not opened again after this second test, so its note can reach "2 tests" only
    // by following the report.
    click(idc::kAddTest);
    EXPECT_TRUE(chart->Note()->text().startsWith("2 tests")) << chart->Note()->text().toStdString();
    QDir::setCurrent(previous);
}

TEST(Version, PrintsProductAndVersion) {
    QProcess process;
    process.start(QStringLiteral(QLR_GUI), {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    // Compares the complete output, so nothing else may be printed, and the final newline belongs
    // to it.
    EXPECT_EQ(process.readAllStandardOutput(), "Quillary 1.1.0.1\n");
}

TEST(CommandLine, ReadBeforeAnyWindowAndWithoutADisplay) {
    // One run of the program. An empty outStart matches any output, so standard output is left
    // unchecked there, while an empty errHas demands that standard error stays empty.
    struct Row {
        QStringList args;
        int exitCode;
        QByteArray outStart; // what standard output starts with
        QByteArray errHas;   // what the one line on standard error says
    };
    // Exit code 0 goes with help and version, 2 with wrong arguments, and 1 with arguments that
    // are fine but need a display. The last two rows get past the argument check and then stop for
    // want of a display.
    const Row rows[] = {
        {{"--help"}, 0, "Usage: quillary [options] [FILE]\n", ""},
        {{"-h"}, 0, "Usage: ", ""},
        {{"--version"}, 0, "Quillary 1.1.0.1\n", ""},
        {{"--bogus"}, 2, "", "quillary: Unknown option 'bogus'."},
        {{"a.qlr", "b.qlr"}, 2, "", "one FILE at most"},
        {{}, 1, "", "no display found"},
        {{"report.qlr"}, 1, "", "use quillary-cli"},
    };
    for (const Row& row : rows) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: a test run that sets it to offscreen would pass it on, and the
        // program would then start without needing a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QLR_GUI), row.args);
        ASSERT_TRUE(process.waitForFinished(10000)) << row.args.join(' ').toStdString();
        const std::string what = row.args.join(' ').toStdString();
        // Qt aborts the process when it finds no usable platform, so the kind of exit is checked
        // besides the code.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << what << ": never an abort";
        EXPECT_EQ(process.exitCode(), row.exitCode) << what;
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(out.startsWith(row.outStart)) << what << ": " << out.toStdString();
        if (row.errHas.isEmpty()) {
            EXPECT_TRUE(err.isEmpty()) << what << ": " << err.toStdString();
        } else {
            EXPECT_TRUE(err.contains(row.errHas)) << what << ": " << err.toStdString();
            EXPECT_EQ(err.count('\n'), 1) << what << ": one line";
        }
    }
    // Qt's own options are accepted: after "-platform offscreen" it is the unknown option
    // that is refused.
    QProcess offscreen;
    offscreen.start(QStringLiteral(QLR_GUI), {"-platform", "offscreen", "--bogus-after"});
    ASSERT_TRUE(offscreen.waitForFinished(10000));
    EXPECT_EQ(offscreen.exitCode(), 2);
    // The message has to name the option after the platform pair, which shows that Qt took both
    // "-platform" and its value.
    EXPECT_TRUE(offscreen.readAllStandardError().contains("Unknown option 'bogus-after'"));
}

} // namespace
} // namespace qlr::test_support
