// Edit > Site... and Fill from the sky: the station's place kept when it is one, and the
// elevation and the Moon's fraction filled for the checked source at the clock's time.

#include "app/auto_test_dlg.h"
#include "app/main_frame.h"
#include "app/measure_dlg.h"
#include "app/qlr_app.h"
#include "app/recent_flux_dlg.h"
#include "app/site_dlg.h"
#include "form/control_ids.h"
#include "form/qlr_view.h"
#include "gt/civil_time.h"
#include "qt_layer/editor_launcher.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "qt_layer/qt_downloader.h"
#include "qt_layer/settings.h"
#include "support/fixed_clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace qlr::test_support {
namespace {

// Unlike a fixture that holds the app as a plain member, this one creates it in SetUp, because the
// stored settings have to be put in order before the app exists.
class SiteSkyTest : public ::testing::Test {
protected:
    // A day count times 86400 seconds plus 14 * 3600 + 5 * 60 = 50700, which is 14:05 on 16
    // December 2026. The positions of the Moon expected below hold for this moment only.
    FixedClock clock{DaysFromCivil(2026, 12, 16) * 86400 + 14 * 3600 + 5 * 60};
    qt_layer::ScriptedMessageBoxService messages;
    qt_layer::QtDownloader downloader;
    qt_layer::ScriptedFileDialogService files;
    qt_layer::RecordingEditorLauncher editor;
    std::unique_ptr<CQLRApp> app;

    void SetUp() override {
        // The order matters: test mode and the settings location come before the first QSettings
        // is used, so that the tests do not touch the user's own settings. The site is then
        // removed before the app starts, so a test begins without a station.
        QStandardPaths::setTestModeEnabled(true);
        SetSettingsLocation();
        QSettings().remove(QStringLiteral("site"));
        app = std::make_unique<CQLRApp>(ViewServices{messages, clock, downloader, files, editor});
        ASSERT_TRUE(app->InitInstance({}));
        QApplication::setActiveWindow(app->MainFrame());
        // The shortcut below goes to the active window, which a busy machine activates late.
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->MainFrame()));
    }
    // Runs after a failed test as well, so a stored station does not reach the next one. Removing
    // "site" takes all the keys below it along.
    void TearDown() override { QSettings().remove(QStringLiteral("site")); }

    QLineEdit* Edit(int id) const { return app->View()->Form().Get<QLineEdit>(id); }
    void Click(int id) const { app->View()->Form().Get<QAbstractButton>(id)->click(); }
};

// The letter after a single "&", lowercased; none without one.
std::optional<QChar> Mnemonic(const QString& text) {
    // Stops one short of the end, so text[i + 1] exists and a lone "&" at the end counts as no
    // letter.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // In Qt a double "&" stands for a printed ampersand. Both are skipped: in "R&&D &Go"
            // the scan passes the pair and returns "g".
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
    }
    return std::nullopt;
}

// Each Alt+letter of a window reaches one command: its buttons, the labels of its fields
// and, in the main window, the menus.
void ExpectOneCommandPerLetter(QWidget* window) {
    // Maps a letter to the texts that claim it. A list longer than one is a clash, and the texts
    // are kept so that the failure can name them.
    std::map<QChar, QStringList> owners;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // findChildren also descends into dialogs that have this window as their parent. Comparing
        // window() leaves their buttons out, since a letter only has to be unique within its own
        // window.
        if (const auto m = Mnemonic(b->text()); m && b->window() == window) {
            owners[*m] << b->text();
        }
    }
    for (QLabel* l : window->findChildren<QLabel*>()) {
        // A label's letter works only through its buddy, the field it moves the focus to. A label
        // without one claims no letter.
        if (const auto m = Mnemonic(l->text()); m && l->buddy() && l->window() == window) {
            owners[*m] << l->text();
        }
    }
    // The cast gives null for the dialogs, which have no menu bar to add.
    if (auto* frame = qobject_cast<QMainWindow*>(window)) {
        for (QAction* menu : frame->menuBar()->actions()) {
            if (const auto m = Mnemonic(menu->text())) {
                owners[*m] << menu->text();
            }
        }
    }
    for (const auto& [letter, texts] : owners) {
        EXPECT_EQ(texts.size(), 1)
            << window->windowTitle().toStdString() << ": Alt+" << QString(letter).toStdString()
            << " in " << texts.join(QStringLiteral(" | ")).toStdString();
    }
    // Within each open menu, a letter reaches one item; every item has one.
    if (auto* frame = qobject_cast<QMainWindow*>(window)) {
        for (QAction* menu : frame->menuBar()->actions()) {
            // A new map for each menu, because item letters count only while that menu is open.
            // "&Site..." under Edit and "Solar flux &spectrum" under View may both use s.
            std::map<QChar, QStringList> items;
            for (QAction* action : menu->menu()->actions()) {
                if (action->isSeparator()) {
                    continue;
                }
                const auto m = Mnemonic(action->text());
                EXPECT_TRUE(m) << menu->text().toStdString() << " > "
                               << action->text().toStdString() << " has no letter";
                // A missing letter has been reported just above. The item is left out here so that
                // the empty optional is not read.
                if (m) {
                    items[*m] << action->text();
                }
            }
            for (const auto& [letter, texts] : items) {
                EXPECT_EQ(texts.size(), 1)
                    << menu->text().toStdString() << ": " << QString(letter).toStdString() << " in "
                    << texts.join(QStringLiteral(" | ")).toStdString();
            }
        }
    }
}

TEST_F(SiteSkyTest, EveryWindowGivesEachLetterOneCommand) {
    // All four dialogs are opened before the check and stay open together, so these calls must
    // return without waiting for the user.
    app->OnEditSite();
    app->OnMeasureNoiseRise();
    app->OnViewRecentFlux();
    app->OnAutomaticTest();
    for (QWidget* window : std::initializer_list<QWidget*>{
             static_cast<QWidget*>(app->MainFrame()), app->SiteDialog(), app->MeasureDialog(),
             app->RecentFluxDialog(), static_cast<QWidget*>(app->AutoTestDialog())}) {
        ASSERT_NE(window, nullptr);
        ExpectOneCommandPerLetter(window);
    }
}

TEST_F(SiteSkyTest, TheSiteIsKeptOnlyWhenItIsAPlace) {
    app->OnEditSite();
    CSiteDlg* dialog = app->SiteDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Site");
    // Each row has one wrong value among otherwise good ones, so the message and the cursor can
    // only come from that value. The problem text is the start of the message, not necessarily all
    // of it.
    const struct {
        const char* latitude;
        const char* longitude;
        const char* height;
        const char* pressure;
        const char* problem;
        QLineEdit* cursor; // the field named
    } rows[] = {
        {"91", "11.6", "500", "", "The latitude must lie between -90 and 90 degrees.",
         dialog->Latitude()},
        {"48,1", "11.6", "500", "", "Latitude (degrees) is not a number", dialog->Latitude()},
        {"48.1", "-200", "500", "", "The longitude must lie between -180 and 360 degrees",
         dialog->Longitude()},
        {"48.1", "11.6", "20000", "", "The height must lie between -500 and 10000 m.",
         dialog->Height()},
        {"48.1", "11.6", "500", "1500", "Pressure (hPa) must be empty (the standard atmosphere)",
         dialog->Pressure()},
        {"48.1", "11.6", "500", "x", "Pressure (hPa) must be empty", dialog->Pressure()},
    };
    // The same dialog serves all the rows, since a refused OK leaves it open. The four fields are
    // therefore written anew in each round, which also removes the previous wrong value.
    for (const auto& row : rows) {
        dialog->Latitude()->setText(QString::fromLatin1(row.latitude));
        dialog->Longitude()->setText(QString::fromLatin1(row.longitude));
        dialog->Height()->setText(QString::fromLatin1(row.height));
        dialog->Pressure()->setText(QString::fromLatin1(row.pressure));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << row.latitude;
        EXPECT_TRUE(dialog->Problem()->text().startsWith(QString::fromLatin1(row.problem)))
            << dialog->Problem()->text().toStdString();
        // focusWidget() is the field that has the focus within the dialog, so the check does not
        // depend on the dialog being the active window.
        EXPECT_EQ(dialog->focusWidget(), row.cursor) << row.problem;
        // A refusal must store nothing at all, not even the values that were good.
        EXPECT_FALSE(qt_layer::settings::Site());
    }
    // The last row left "x" in this field, and OK would be refused again without a proper value.
    dialog->Pressure()->setText(QStringLiteral("955.5"));
    dialog->WaterVapour()->setText(QStringLiteral("12"));
    dialog->Name()->setText(QStringLiteral("Munich"));
    dialog->Latitude()->setText(QStringLiteral("48.1"));
    dialog->Longitude()->setText(QStringLiteral("11.6"));
    dialog->Height()->setText(QStringLiteral("500"));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    const auto site = qt_layer::settings::Site();
    ASSERT_TRUE(site);
    EXPECT_EQ(site->name, "Munich");
    // Exact comparison is intended: "48.1" has to come back from the settings as the same double.
    EXPECT_EQ(site->latitudeDeg, 48.1);
    EXPECT_EQ(site->heightM, 500.0);
    EXPECT_EQ(site->air.pressureHpa, 955.5);
    EXPECT_FALSE(site->air.temperatureC) << "empty: the standard atmosphere's";
    EXPECT_EQ(site->air.waterVapourGm3, 12.0);
    for (QWidget* w : std::initializer_list<QWidget*>{
             dialog->Name(), dialog->Latitude(), dialog->Longitude(), dialog->Height(),
             dialog->Pressure(), dialog->Temperature(), dialog->WaterVapour()}) {
        EXPECT_FALSE(w->accessibleName().isEmpty());
    }
    // A name with a comma, through the dialog and as a hand-edited file has it (a list).
    app->OnEditSite();
    // Only the name is changed. The other fields must come up holding the stored place, or OK
    // would be refused and the name not kept.
    app->SiteDialog()->Name()->setText(QStringLiteral("Perth, WA"));
    QTest::mouseClick(app->SiteDialog()->OkButton(), Qt::LeftButton);
    EXPECT_EQ(qt_layer::settings::Site()->name, "Perth, WA");
    // The ground station the antennas belong to, for each test's record.
    app->OnEditSite();
    // The blanks around the name are typed on purpose: they must be trimmed, so " GS-1 " is stored
    // as "GS-1".
    app->SiteDialog()->GroundStation()->setText(QStringLiteral(" GS-1 "));
    QTest::mouseClick(app->SiteDialog()->OkButton(), Qt::LeftButton);
    EXPECT_EQ(qt_layer::settings::GroundStation(), "GS-1");
    app->OnEditSite();
    EXPECT_EQ(app->SiteDialog()->GroundStation()->text(), "GS-1");
    // Emptying the field and pressing OK has to clear the stored name and not keep the old one.
    app->SiteDialog()->GroundStation()->clear();
    QTest::mouseClick(app->SiteDialog()->OkButton(), Qt::LeftButton);
    EXPECT_EQ(qt_layer::settings::GroundStation(), "");
    // QSettings reads an unquoted comma in an ini file as a list separator, so a hand-written
    // Perth, WA arrives as two strings. Reading the site must join them again with a comma and a
    // blank.
    QSettings().setValue(QString::fromLatin1(qt_layer::settings::kSiteNameKey),
                         QStringList{QStringLiteral("Perth"), QStringLiteral("WA")});
    EXPECT_EQ(qt_layer::settings::Site()->name, "Perth, WA");
}

TEST_F(SiteSkyTest, FillFromTheSkyFillsWhatTheCheckedSourceNeeds) {
    // No station is stored yet, so the shortcut must end in a single message that says where to
    // set one.
    QTest::keyClick(app->MainFrame(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_TRUE(messages.Texts().front().rfind("No station is set: Edit > Site...", 0) == 0);

    // The numbers are latitude, longitude and height. The measured air is left unset, so the
    // standard atmosphere applies until a pressure is given.
    qt_layer::settings::SetSite({QStringLiteral("Munich"), 48.1, 11.6, 500});
    Click(idc::kMoon);
    app->View()->Form().Get<QAbstractButton>(idc::kFillFromSky)->click();
    // The form takes whole degrees: the log's 27.7 becomes 28.
    EXPECT_EQ(Edit(idc::kElevation)->text(), "28");
    // The field keeps more digits than the log. A value such as 0.4367 is cut to 0.436 here and
    // rounded to 0.437 there, so the two texts agree.
    EXPECT_EQ(Edit(idc::kMoonFraction)->text().left(5), "0.436");
    // rfind with position 0 looks only at the start of the text, so a result of 0 means that the
    // log begins with this line.
    EXPECT_EQ(app->View()->m_log.Text().rfind("Sky for the Moon: azimuth 134.1, elevation 27.6 "
                                              "(refracted 27.7) deg, fraction 0.437, distance "
                                              "390435 km",
                                              0),
              0u)
        << app->View()->m_log.Text();

    Edit(idc::kNoiseDelta)->setText(QStringLiteral("1"));
    Click(idc::kRhcp);
    Click(idc::kTransmitterOn);
    Edit(idc::kAntennaId)->setText(QStringLiteral("ANT"));
    Click(idc::kCalculate);
    ASSERT_TRUE(app->View()->LastEvaluation()) << messages.Texts().back();
    const Evaluation& e = *app->View()->LastEvaluation();
    ASSERT_TRUE(e.input.sky);
    // Names the fields whose values came from the sky and were not typed over since.
    EXPECT_EQ(e.input.sky->computed, (std::vector<std::string>{"elevation", "moon_fraction"}));
    EXPECT_TRUE(e.moonDayDiameterGt);
    EXPECT_NE(app->View()->CalculationDetails().find("G/T with the Moon's diameter on the day"),
              std::string::npos);
    // The gases over the site's standard air at 500 m, then over the air measured there.
    ASSERT_TRUE(e.gases);
    // The standard atmosphere has 1013.25 hPa at sea level, and 1013.25 * (1 - 0.0065 * 500 /
    // 288.15)^5.256 gives 954.6 hPa at 500 m.
    EXPECT_NEAR(e.gases->pressureHpa, 954.6, 0.1);
    EXPECT_NE(app->View()->CalculationDetails().find("G/T with the gases of P.676 = "),
              std::string::npos);
    // A copy of the stored site with only the pressure changed. The next Calculate must use it
    // without a new fill, so the site is read at each calculation.
    qt_layer::settings::SiteSettings measured = *qt_layer::settings::Site();
    measured.air.pressureHpa = 990.0;
    qt_layer::settings::SetSite(measured);
    Click(idc::kCalculate);
    EXPECT_EQ(app->View()->LastEvaluation()->gases->pressureHpa, 990.0);
    // Back to the site without measured air, so that the steps below differ from the first
    // calculation in the elevation alone.
    qt_layer::settings::SetSite({QStringLiteral("Munich"), 48.1, 11.6, 500});
    Click(idc::kCalculate);

    // A value typed afterwards is the user's own.
    Edit(idc::kElevation)->setText(QStringLiteral("40"));
    Click(idc::kCalculate);
    EXPECT_EQ(app->View()->LastEvaluation()->input.sky->computed,
              (std::vector<std::string>{"moon_fraction"}));
    // The calculation has to use the typed 40 and not the elevation found for the Moon.
    EXPECT_EQ(app->View()->LastEvaluation()->input.setup.m_elevation, 40);
}

// Cas A never rises at Sydney's latitude: nothing is filled, and Calculate refuses with a
// message naming its elevation, whatever the field holds.
TEST_F(SiteSkyTest, ASourceBelowOneDegreeIsRefusedNamingItsElevation) {
    // Cas A lies near declination +59 degrees, so at latitude -33.9 it climbs no higher than about
    // 90 - (59 + 33.9) = -3 degrees. The minus sign in the texts below therefore holds at any time
    // of day.
    qt_layer::settings::SetSite({QStringLiteral("Sydney"), -33.9, 151.2, 50});
    Click(idc::kCassA);
    // A usable elevation typed beforehand. It must still be there after the fill, and it must not
    // get the calculation past the check of the source's real position.
    Edit(idc::kElevation)->setText(QStringLiteral("30"));
    app->View()->Form().Get<QAbstractButton>(idc::kFillFromSky)->click();
    EXPECT_EQ(Edit(idc::kElevation)->text(), "30");
    EXPECT_NE(app->View()->m_log.Text().find("elevation not filled. The source stands at -"),
              std::string::npos)
        << app->View()->m_log.Text();

    // Everything else a calculation needs is set here, so the refusal can come only from where the
    // source stands.
    Edit(idc::kNoiseDelta)->setText(QStringLiteral("0.5"));
    Click(idc::kRhcp);
    Click(idc::kTransmitterOn);
    Edit(idc::kAntennaId)->setText(QStringLiteral("ANT"));
    // Drops earlier messages, so the count below belongs to Calculate alone.
    messages.Clear();
    Click(idc::kCalculate);
    EXPECT_FALSE(app->View()->LastEvaluation());
    ASSERT_EQ(messages.Texts().size(), 1u);
    const std::string said = messages.Texts().front();
    // The check ends at the minus sign: it asks for a source below the horizon and leaves the
    // exact figure open.
    EXPECT_EQ(said.rfind("The source stands at -", 0), 0u) << said;
    EXPECT_NE(said.find(" degrees at the test's time, below 1 degree: no G/T is measured there."),
              std::string::npos)
        << said;
    // Without an evaluation there is nothing to add to a report, so the button must stay disabled.
    EXPECT_FALSE(app->View()->Form().Get<QWidget>(idc::kAddTest)->isEnabled());
}

} // namespace
} // namespace qlr::test_support
