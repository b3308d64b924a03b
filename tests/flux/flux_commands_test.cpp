// The flux commands on a real form, against a real HTTP server on 127.0.0.1, in a
// temporary working folder.

#include "flux/flux_retrieval.h"
#include "form/form_colours.h"
#include "form/form_fixture.h"
#include "support/http_test_server.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace qlr::test_support {
namespace {

using Texts = std::vector<std::string>;

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(QLR_FIXTURES "/noaa/") + QString::fromLatin1(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A flux table whose cells per observatory are given, as in NOAA's file.
QByteArray Table(const std::vector<std::vector<const char*>>& cellsByKey,
                 const char* issued = "2007 Dec 15 1430 UTC") {
    const char* keys[] = {"1415", "2695", "2800", "4995", "8800", "15400"};
    const int offsets[] = {8, 19, 30, 41, 63};
    QByteArray text = QByteArray(":Product: indices\n:Issued: ") + issued + "\n#\n";
    for (std::size_t k = 0; k < cellsByKey.size(); ++k) {
        QByteArray row(80, ' ');
        const QByteArray key(keys[k]);
        row.replace(0, key.size(), key);
        // Observatories not given publish nothing, marked as NOAA marks it.
        for (std::size_t s = 0; s < 5; ++s) {
            const char* cell = s < cellsByKey[k].size() ? cellsByKey[k][s] : " -1";
            row.replace(offsets[s] + key.size() - 4, 3, cell);
        }
        text += row + "\n";
    }
    return text;
}

class FluxCommandsTest : public FormTest {
protected:
    QTemporaryDir folder;
    QString previousFolder = QDir::currentPath();
    HttpTestServer server;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QDir::setCurrent(folder.path());
        server.Route("/curind.txt", {200, Fixture("curind-2025-12-19.txt")});
        downloader.SetUrlSource([this] { return url; });
        downloader.SetTimeoutSource([this] { return timeoutSeconds; });
        FormTest::SetUp();
    }
    void TearDown() override { QDir::setCurrent(previousFolder); }

    QString url = server.Url("/curind.txt");
    int timeoutSeconds = 5;

    std::vector<std::string> FluxFields() const {
        std::vector<std::string> texts;
        for (int id = idc::kFlux1415; id < idc::kFlux1415 + kFluxCount; ++id) {
            texts.push_back(Edit(id)->text().toStdString());
        }
        return texts;
    }
    std::string StatusField() const {
        return view->Form().Get<QPlainTextEdit>(idc::kStatus)->toPlainText().toStdString();
    }
    bool LogStartsWith(const std::string& lines) const {
        return view->m_log.Text().rfind(lines, 0) == 0;
    }
    std::string FirstStatusLine() const {
        const std::string log = view->m_log.Text();
        return log.substr(0, log.find("\r\n"));
    }
};

const std::string nd = "no data";

TEST_F(FluxCommandsTest, FirstObservatoryClickDownloadsAndFillsTheFields) {
    Click(idc::kLearmonth + 1); // San Vito
    EXPECT_EQ(server.Hits("/curind.txt"), 1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(FluxFields(), (Texts{" 78", "101", nd, "114", "273", "528"}));
    EXPECT_EQ(view->m_calc.m_fluxValue, (std::array<std::int32_t, 6>{78, 101, 0, 114, 273, 528}));
    EXPECT_EQ(view->m_flux.m_fluxFileTime, " 2025 Dec 19 2234 UTC");
    EXPECT_EQ(ReadFile("noaadata.txt"), Fixture("curind-2025-12-19.txt"));
    EXPECT_EQ(view->m_log.Text(),
              "Solar Flux file time stamp:  2025 Dec 19 2234 UTC  [14:30:07]\r\n"
              "Application started: UTC:Sat Dec 15 14:30:07 2007\r\n")
        << "no \"Going to NOAA\" line for an observatory click";
    EXPECT_EQ(StatusField(), "Solar Flux file time stamp:  2025 Dec 19 2234 UTC  [14:30:07]\n"
                             "Application started: UTC:Sat Dec 15 14:30:07 2007\n");
    EXPECT_TRUE(view->m_flux.m_fluxDownloaded);
}

TEST_F(FluxCommandsTest, GetCurrentDownloadsOnEveryPressAndClicksReparse) {
    clock.Set(kDec15th2007 + 5);
    Click(idc::kGetFlux);
    Click(idc::kGetFlux);
    EXPECT_EQ(server.Hits("/curind.txt"), 2);
    EXPECT_TRUE(LogStartsWith("Solar Flux file time stamp:  2025 Dec 19 2234 UTC  [14:30:12]\r\n"
                              "Going to NOAA website for current Flux data [14:30:12]\r\n"
                              "Solar Flux file time stamp:  2025 Dec 19 2234 UTC  [14:30:12]\r\n"
                              "Going to NOAA website for current Flux data [14:30:12]\r\n"))
        << view->m_log.Text();
    // Learmonth: the same file, read again without a download, the radio already checked.
    Click(idc::kLearmonth);
    Click(idc::kLearmonth);
    EXPECT_EQ(server.Hits("/curind.txt"), 2);
    EXPECT_EQ(FluxFields(), (Texts{nd, nd, nd, nd, nd, nd}));
    Click(idc::kLearmonth + 2); // Sag Hill
    EXPECT_EQ(FluxFields(), (Texts{" 67", "125", nd, "107", "237", "394"}));
}

TEST_F(FluxCommandsTest, UsePreviousHoldsForOneRunAndStopsDownloads) {
    Click(idc::kLearmonth + 1); // San Vito, first click: downloads
    ASSERT_EQ(server.Hits("/curind.txt"), 1);
    EXPECT_EQ(ReadFile("noaalast.txt"), Fixture("curind-2025-12-19.txt"))
        << "San Vito has all four main values: the parsed file is kept";
    WriteFile("noaalast.txt", Fixture("curind-2025-12-25.txt"));

    Click(idc::kUsePreviousFlux);
    EXPECT_EQ(FluxFields(), (Texts{"112", "146", nd, "148", "300", "560"})) << "noaalast.txt";
    EXPECT_TRUE(LogStartsWith("Solar Flux file time stamp:  2025 Dec 25 1434 UTC  [14:30:07]\r\n"
                              "Loading previous NOAA Flux file [14:30:07]\r\n"))
        << view->m_log.Text();
    EXPECT_EQ(ReadFile("noaalast.txt"), Fixture("curind-2025-12-25.txt"))
        << "rewritten with its own content";

    Click(idc::kLearmonth + 1); // the request held for one run: noaadata.txt again
    EXPECT_EQ(FluxFields(), (Texts{" 78", "101", nd, "114", "273", "528"}));
    EXPECT_EQ(server.Hits("/curind.txt"), 1) << "no download after Use Previous";

    QFile::remove("noaadata.txt");
    Click(idc::kLearmonth + 2);
    EXPECT_EQ(messages.Texts(), Texts{"Can't find the previous Flux file"});
    EXPECT_EQ(FluxFields(), (Texts{" 78", "101", nd, "114", "273", "528"}))
        << "the form is not refreshed";
    EXPECT_TRUE(Button(idc::kLearmonth + 2)->isChecked());
}

TEST_F(FluxCommandsTest, UsePreviousWithoutACopySaysSo) {
    Click(idc::kUsePreviousFlux);
    EXPECT_EQ(messages.Texts(), Texts{"Can't find the previous Flux file"});
    EXPECT_EQ(server.Hits("/curind.txt"), 0);
}

TEST_F(FluxCommandsTest, CopyIsKeptOnlyOnceTheMainValuesWereFoundAcrossObservatories) {
    // Learmonth publishes 1415 and 2695, San Vito 4995 and 8800; nobody 2800 or 15400.
    const QByteArray file = Table({{" 90", "-1"},
                                   {" 95", "-1"},
                                   {" -1", "-1"},
                                   {" -1", "150"},
                                   {" -1", "250"},
                                   {" -1", " -1"}});
    server.Route("/split.txt", {200, file});
    url = server.Url("/split.txt");
    WriteFile("noaalast.txt", "older copy");

    Click(idc::kLearmonth);
    EXPECT_EQ(ReadFile("noaalast.txt"), "older copy") << "4995 and 8800 not found yet";
    Click(idc::kLearmonth + 1);
    EXPECT_EQ(ReadFile("noaalast.txt"), file) << "the four found, between the two parses";

    // Once set, the flags hold: a parse that finds nothing still keeps its file.
    WriteFile("noaalast.txt", "older copy");
    Click(idc::kPalehua);
    EXPECT_EQ(ReadFile("noaalast.txt"), file);

    // A new download clears them again.
    WriteFile("noaalast.txt", "older copy");
    Click(idc::kGetFlux); // Palehua is checked: nothing found
    EXPECT_EQ(ReadFile("noaalast.txt"), "older copy");
    EXPECT_EQ(view->m_flux.m_fluxPresent, (std::array<bool, 4>{false, false, false, false}));
}

TEST_F(FluxCommandsTest, FailedDownloadsLeaveEverythingAsItWas) {
    struct Row {
        const char* what;
        HttpTestServer::Response response;
    };
    const QByteArray body = Fixture("curind-2025-12-25.txt");
    const Row rows[] = {
        {"404", {404, "missing"}},
        {"500", {500, "oops"}},
        {"empty body", {200, ""}},
        {"stalls mid-body", {200, body, HttpTestServer::Mode::StallMidBody}},
        {"closes mid-body", {200, body, HttpTestServer::Mode::CloseMidBody}},
        {"larger than 1 MiB", {200, QByteArray(2 * 1024 * 1024, 'x')}},
    };
    timeoutSeconds = 1;
    for (const Row& row : rows) {
        SetUp(); // a fresh form; the folder stays
        WriteFile("noaadata.txt", Fixture("curind-2025-12-19.txt"));
        messages.Clear();
        server.Route("/bad", row.response);
        url = server.Url("/bad");
        Type(idc::kFlux1415, "55");
        const std::string statusBefore = StatusField();

        Click(idc::kGetFlux);
        EXPECT_EQ(messages.Texts(), Texts{"Can't reach NOAA website"}) << row.what;
        EXPECT_EQ(ReadFile("noaadata.txt"), Fixture("curind-2025-12-19.txt")) << row.what;
        EXPECT_EQ(QDir().entryList(QDir::Files).size(), 1) << row.what << ": no temporary file";
        EXPECT_FALSE(view->m_flux.m_fluxDownloaded) << row.what;
        EXPECT_EQ(Edit(idc::kFlux1415)->text(), "55") << row.what;
        EXPECT_EQ(StatusField(), statusBefore) << row.what << ": the log as it was";
        EXPECT_EQ(FirstStatusLine(), "Going to NOAA website for current Flux data [14:30:07]")
            << "the button's line stays in the log";
    }
}

TEST_F(FluxCommandsTest, RedirectsAreFollowedAndOtherSchemesRefused) {
    server.Route("/moved",
                 {302, "", HttpTestServer::Mode::Whole, server.Url("/curind.txt").toLatin1()});
    url = server.Url("/moved");
    Click(idc::kGetFlux);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(ReadFile("noaadata.txt"), Fixture("curind-2025-12-19.txt"));

    for (const char* other : {"file:///etc/hostname", "ftp://127.0.0.1/curind.txt", "nonsense"}) {
        messages.Clear();
        url = QString::fromLatin1(other);
        Click(idc::kGetFlux);
        EXPECT_EQ(messages.Texts(), Texts{"Can't reach NOAA website"}) << other;
    }
}

TEST_F(FluxCommandsTest, CancelInTheProgressDialogIsAFailure) {
    server.Route("/slow",
                 {200, Fixture("curind-2025-12-25.txt"), HttpTestServer::Mode::StallMidBody});
    url = server.Url("/slow");
    timeoutSeconds = 20;
    bool sawProgress = false;
    auto* poll = new QTimer(view.get());
    QObject::connect(poll, &QTimer::timeout, [&sawProgress, poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(w);
            if (progress && progress->isVisible()) {
                sawProgress = true;
                progress->findChild<QPushButton*>()->click();
                poll->stop();
            }
        }
    });
    poll->start(50);
    Click(idc::kGetFlux);
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(messages.Texts(), Texts{"Can't reach NOAA website"});
    EXPECT_FALSE(QFile::exists("noaadata.txt"));
}

TEST_F(FluxCommandsTest, ValuesTypedIntoFluxFieldsAreReplacedByAParse) {
    Type(idc::kFlux1415, "999");
    Type(idc::kFlux1415 + 2, "888");
    Click(idc::kLearmonth + 1);
    EXPECT_EQ(FluxFields(), (Texts{" 78", "101", nd, "114", "273", "528"}));
    EXPECT_EQ(view->m_calc.m_fluxValue[2], 0);
}

TEST_F(FluxCommandsTest, DownloadedFluxFeedsTheSolarCalculation) {
    Click(idc::kLearmonth + 1);
    FillRequired();
    Click(idc::kCalculate);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(Edit(idc::kGt)->text(), "23.0658"); // as quillary-cli --flux 78,101,,,,
}

} // namespace
} // namespace qlr::test_support
