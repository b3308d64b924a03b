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
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <unistd.h>

namespace qlr::test_support {
namespace {

using Texts = std::vector<std::string>;

// QLR_FIXTURES has to be a string literal, because it is joined to the folder's name at compile
// time.
QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(QLR_FIXTURES "/noaa/") + QString::fromLatin1(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A missing file gives a text of its own, so it cannot be mistaken for an empty one. Bare names
// are looked up in the working folder, which the fixture's SetUp points at a temporary one.
QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces what the file held. The bytes are flushed when file goes out of scope, before the next
// click can read them.
void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A flux table whose cells per observatory are given, as in NOAA's file.
QByteArray Table(const std::vector<std::vector<const char*>>& cellsByKey,
                 const char* issued = "2007 Dec 15 1430 UTC") {
    // The rows of cellsByKey follow this order, so there can be at most six of them.
    const char* keys[] = {"1415", "2695", "2800", "4995", "8800", "15400"};
    // The column at which each observatory's cell starts in a row with a four-digit key.
    const int offsets[] = {8, 19, 30, 41, 63};
    QByteArray text =
        QByteArray(":Product: indices\n:Issued: ") + issued + "\n:Solar_Radio_Flux: 2007 Dec 15\n";
    for (std::size_t k = 0; k < cellsByKey.size(); ++k) {
        // Eighty blanks leave room for the last cell, which starts at column 63 or 64.
        QByteArray row(80, ' ');
        const QByteArray key(keys[k]);
        row.replace(0, key.size(), key);
        // Observatories not given publish nothing, marked as NOAA marks it.
        for (std::size_t s = 0; s < 5; ++s) {
            const char* cell = s < cellsByKey[k].size() ? cellsByKey[k][s] : " -1";
            // A longer key pushes the cells to the right: the first cell of 1415 starts at 8 + 4 -
            // 4 = 8, that of 15400 at 8 + 5 - 4 = 9.
            row.replace(offsets[s] + key.size() - 4, 3, cell);
        }
        text += row + "\n";
    }
    return text;
}

// Runs the form in a temporary working folder with its downloads pointed at a local server. The
// URL and the time-out are read through callbacks, so a test may change url or timeoutSetting at
// any point and the next download uses the new value.
class FluxCommandsTest : public FormTest {
protected:
    QTemporaryDir folder;
    // Read when the fixture is built, before SetUp moves the process to the temporary folder.
    QString previousFolder = QDir::currentPath();
    HttpTestServer server;

    // Some tests call this again in a loop for a fresh form. The folder with its files, the
    // server, url and timeoutSetting are members and carry over from one round to the next.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QDir::setCurrent(folder.path());
        server.Route("/curind.txt", {200, Fixture("curind-2025-12-19.txt")});
        // Captures this and not the value, so that a later assignment to url is seen.
        downloader.SetUrlSource([this] { return url; });
        downloader.SetTimeoutSource([this] { return timeoutSetting; });
        FormTest::SetUp();
    }
    // The working folder belongs to the whole process: without this the next test would start in a
    // folder that QTemporaryDir is about to delete.
    void TearDown() override { QDir::setCurrent(previousFolder); }

    // Asks the server for its address, so it must stay declared after server.
    QString url = server.Url("/curind.txt");
    QVariant timeoutSetting = 5;

    // Relies on the six fields having consecutive ids from kFlux1415 on. The texts are returned as
    // shown, with the leading blank of a value such as " 78".
    std::vector<std::string> FluxFields() const {
        std::vector<std::string> texts;
        for (int id = idc::kFlux1415; id < idc::kFlux1415 + kFluxCount; ++id) {
            texts.push_back(Edit(id)->text().toStdString());
        }
        return texts;
    }
    // The log as the form shows it. The text widget ends its lines with a plain newline where
    // m_log has a carriage return as well.
    std::string StatusField() const {
        return view->Form().Get<QPlainTextEdit>(idc::kStatus)->toPlainText().toStdString();
    }
    bool LogStartsWith(const std::string& lines) const {
        // With 0 as its start, rfind can match only at the very beginning. The log puts its newest
        // line first, so this checks what happened last.
        return view->m_log.Text().rfind(lines, 0) == 0;
    }
    std::string FirstStatusLine() const {
        const std::string log = view->m_log.Text();
        return log.substr(0, log.find("\r\n"));
    }
};

const std::string nd = "no data";

TEST_F(FluxCommandsTest, FirstObservatoryClickDownloadsAndFillsTheFields) {
    // The observatories' buttons have consecutive ids that start at kLearmonth.
    Click(idc::kLearmonth + 1); // San Vito
    EXPECT_EQ(server.Hits("/curind.txt"), 1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(FluxFields(), (Texts{" 78", "101", nd, "114", "273", "528"}));
    // The missing 2800 MHz value is a 0 in the calculation, where the field says "no data".
    EXPECT_EQ(view->m_calc.m_fluxValue, (std::array<std::int32_t, 6>{78, 101, 0, 114, 273, 528}));
    EXPECT_EQ(view->m_flux.m_fluxFileTime, " 2025 Dec 19 2234 UTC");
    // The download is kept byte for byte, not rewritten from the parsed values.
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
    // Five seconds after 14:30:07, hence the 14:30:12 in the log lines below.
    clock.Set(kDec15th2007 + 5);
    Click(idc::kGetFlux);
    Click(idc::kGetFlux);
    // Each press downloads again, although a file is already there. The clicks on observatories
    // further down only read that file.
    EXPECT_EQ(server.Hits("/curind.txt"), 2);
    // Newest first: for each press the file's time stamp stands above the line that announced the
    // download.
    EXPECT_TRUE(LogStartsWith("Solar Flux file time stamp:  2025 Dec 19 2234 UTC  [14:30:12]\r\n"
                              "Going to NOAA website for current Flux data [14:30:12]\r\n"
                              "Solar Flux file time stamp:  2025 Dec 19 2234 UTC  [14:30:12]\r\n"
                              "Going to NOAA website for current Flux data [14:30:12]\r\n"))
        << view->m_log.Text();
    // Learmonth: the same file, read again without a download, the radio already checked.
    Click(idc::kLearmonth);
    Click(idc::kLearmonth);
    EXPECT_EQ(server.Hits("/curind.txt"), 2);
    // This file has nothing for Learmonth, so all six fields must be overwritten and none left
    // over from an earlier parse.
    EXPECT_EQ(FluxFields(), (Texts{nd, nd, nd, nd, nd, nd}));
    Click(idc::kLearmonth + 2); // Sag Hill
    EXPECT_EQ(FluxFields(), (Texts{" 67", "125", nd, "107", "237", "394"}));
}

TEST_F(FluxCommandsTest, UsePreviousHoldsForOneRunAndStopsDownloads) {
    Click(idc::kLearmonth + 1); // San Vito, first click: downloads
    ASSERT_EQ(server.Hits("/curind.txt"), 1);
    EXPECT_EQ(ReadFile("noaalast.txt"), Fixture("curind-2025-12-19.txt"))
        << "San Vito has all four main values: the parsed file is kept";
    // A different issue in place of the copy makes the source of each value plain: 112 at 1415 MHz
    // can come only from noaalast.txt, " 78" only from noaadata.txt.
    WriteFile("noaalast.txt", Fixture("curind-2025-12-25.txt"));

    // San Vito stays checked, so its values are the ones read from the older file.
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

    // The session has had its download, so a click does not fetch the file again; with
    // noaadata.txt gone it can only report that there is nothing to read.
    QFile::remove("noaadata.txt");
    Click(idc::kLearmonth + 2);
    EXPECT_EQ(messages.Texts(), Texts{"Can't find the previous Flux file"});
    EXPECT_EQ(FluxFields(), (Texts{" 78", "101", nd, "114", "273", "528"}))
        << "the form is not refreshed";
    // The button has moved on to Sag Hill while the fields still show San Vito's values.
    EXPECT_TRUE(Button(idc::kLearmonth + 2)->isChecked());
}

TEST_F(FluxCommandsTest, UsePreviousWithoutACopySaysSo) {
    Click(idc::kUsePreviousFlux);
    EXPECT_EQ(messages.Texts(), Texts{"Can't find the previous Flux file"});
    // It does not turn to the network when there is no copy.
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
    // The URL is read when a download starts, so it has to be set before the first click.
    url = server.Url("/split.txt");
    // A text no parse could produce: as long as it is there, the copy has not been rewritten.
    WriteFile("noaalast.txt", "older copy");

    // The four main values are 1415, 2695, 4995 and 8800 MHz. Learmonth supplies the first two and
    // San Vito the others, so the set is complete only after the second click.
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
    // The download succeeded and cleared the flags, and Palehua's parse set none of them.
    EXPECT_EQ(view->m_flux.m_fluxPresent, (std::array<bool, 4>{false, false, false, false}));
}

TEST_F(FluxCommandsTest, FailedDownloadsSayWhyAndLeaveEverythingAsItWas) {
    // An empty reason stands for a wording that may differ between systems: the test then asks
    // only that some reason is shown.
    struct Row {
        const char* what;
        HttpTestServer::Response response;
        std::string reason; // beneath the message, and in the status log
    };
    // A complete file for the cases that break off on the way: had any of it been kept,
    // noaadata.txt would no longer match the issue of the 19th.
    const QByteArray body = Fixture("curind-2025-12-25.txt");
    const QByteArray html = "<html><body>Please sign in to use this network</body></html>";
    // In the trickle case bytes keep arriving, so the time-out has to limit the whole download and
    // not the wait between bytes. A chunked answer does not announce its length, so the limit of 1
    // MiB has to hold for the bytes as they come in. The last row leads to /loop, which leads back
    // to /bad.
    const Row rows[] = {
        {"404", {404, "missing"}, "HTTP 404 Not Found"},
        {"500", {500, "oops"}, "HTTP 500 Internal Server Error"},
        {"empty body", {200, ""}, "empty answer"},
        {"stalls mid-body", {200, body, HttpTestServer::Mode::StallMidBody}, "timed out after 1 s"},
        {"trickles past the deadline",
         {200, body, HttpTestServer::Mode::Trickle},
         "timed out after 1 s"},
        {"closes mid-body",
         {200, body, HttpTestServer::Mode::CloseMidBody},
         "the connection was closed before the answer was complete"},
        {"resets mid-body", {200, body, HttpTestServer::Mode::ResetMidBody}, ""},
        {"larger than 1 MiB",
         {200, QByteArray(2 * 1024 * 1024, 'x')},
         "the answer is over 1 MiB: not the indices file"},
        {"chunked, over 1 MiB",
         {200, QByteArray(2 * 1024 * 1024, 'x'), HttpTestServer::Mode::Chunked},
         "the answer is over 1 MiB: not the indices file"},
        {"an HTML page", {200, html}, "not a current-indices file"},
        {"cut after the product line",
         {200, ":Product: Current Space Weather Indices curind.txt\n:Issu"},
         "not a current-indices file"},
        {"without its flux section",
         {200, body.left(body.indexOf(":Solar_Radio_Flux:"))},
         "not a current-indices file"},
        {"redirect loop",
         {302, "", HttpTestServer::Mode::Whole, server.Url("/loop").toLatin1()},
         "too many redirects"},
    };
    // Keeps the stalled cases short and gives the "after 1 s" in their reasons.
    timeoutSetting = 1;
    for (const Row& row : rows) {
        SetUp(); // a fresh form; the folder stays
        // A good older download is put in place each time, so that the test can show it was left
        // alone.
        WriteFile("noaadata.txt", Fixture("curind-2025-12-19.txt"));
        messages.Clear();
        server.Route("/bad", row.response);
        server.Route("/loop",
                     {302, "", HttpTestServer::Mode::Whole, server.Url("/bad").toLatin1()});
        url = server.Url("/bad");
        // Typed by hand, and expected to survive a download that fails.
        Type(idc::kFlux1415, "55");

        Click(idc::kGetFlux);
        // An ASSERT, because the first message is read on the next line.
        ASSERT_EQ(messages.Texts(), Texts{"Can't reach NOAA website"}) << row.what;
        const std::string shown = messages.shown()[0].informative;
        if (row.reason.empty()) {
            EXPECT_FALSE(shown.empty()) << row.what;
        } else {
            EXPECT_EQ(shown, row.reason) << row.what;
        }
        EXPECT_EQ(ReadFile("noaadata.txt"), Fixture("curind-2025-12-19.txt")) << row.what;
        // Only noaadata.txt may be in the folder; a partly written download would make it two.
        EXPECT_EQ(QDir().entryList(QDir::Files).size(), 1) << row.what << ": no temporary file";
        EXPECT_FALSE(view->m_flux.m_fluxDownloaded) << row.what;
        EXPECT_EQ(Edit(idc::kFlux1415)->text(), "55") << row.what;
        // The reason beneath the message must be the same text as the one in the log.
        EXPECT_TRUE(LogStartsWith("Solar flux not updated: " + shown +
                                  " [14:30:07]\r\n"
                                  "Going to NOAA website for current Flux data [14:30:07]\r\n"))
            << row.what << ": " << view->m_log.Text();
        // The prefix, with its closing blank, is 24 characters long.
        EXPECT_EQ(StatusField().substr(0, 24), "Solar flux not updated: ") << row.what;
    }
}

TEST_F(FluxCommandsTest, AnAnswerOfExactlyOneMebibyteIsAccepted) {
    QByteArray body = Fixture("curind-2025-12-25.txt");
    // Padding up to 1048576 bytes, the largest size allowed. One byte count is tried both whole
    // and chunked, as the limit must not depend on how the answer is sent.
    body += QByteArray(1024 * 1024 - body.size(), '#');
    ASSERT_EQ(body.size(), 1024 * 1024);
    for (const HttpTestServer::Mode mode :
         {HttpTestServer::Mode::Whole, HttpTestServer::Mode::Chunked}) {
        // The second round must write the file itself and not find the one from the first.
        QFile::remove("noaadata.txt");
        server.Route("/big", {200, body, mode});
        url = server.Url("/big");
        Click(idc::kGetFlux);
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(ReadFile("noaadata.txt"), body);
    }
}

TEST_F(FluxCommandsTest, NothingListeningIsConnectionRefused) {
    quint16 port = 0;
    {
        // A port the system has just handed out is less likely to be in use than a fixed number
        // would be.
        HttpTestServer closed; // listens, then goes away: its port is free again
        port = static_cast<quint16>(QUrl(closed.Url("/")).port());
    }
    url = QStringLiteral("http://127.0.0.1:%1/curind.txt").arg(port);
    Click(idc::kGetFlux);
    ASSERT_EQ(messages.Texts(), Texts{"Can't reach NOAA website"});
    EXPECT_EQ(messages.shown()[0].informative, "connection refused");
}

TEST_F(FluxCommandsTest, TimeOutSettingsOutsideTheRangeFallBackToThirtySeconds) {
    // In milliseconds 3000000 s is 3000000000, beyond the 2147483647 of a signed 32-bit integer.
    // 4294968 s is 4294968000, which wraps in 32 unsigned bits to 704 ms. The other two are below
    // the range and not a number. Each must give the 30 s fallback and a line in the log, with the
    // download still succeeding.
    for (const QVariant& setting :
         {QVariant(3000000), QVariant(4294968), QVariant(0), QVariant(QStringLiteral("soon"))}) {
        SetUp();
        messages.Clear();
        timeoutSetting = setting;
        Click(idc::kGetFlux);
        EXPECT_TRUE(messages.shown().empty()) << setting.toString().toStdString();
        EXPECT_EQ(ReadFile("noaadata.txt"), Fixture("curind-2025-12-19.txt"));
        EXPECT_NE(view->m_log.Text().find("noaa/timeout_s = \"" + setting.toString().toStdString() +
                                          "\" is not a number of seconds from 1 to 3600: using 30"),
                  std::string::npos)
            << view->m_log.Text();
    }
    // A stalled answer with the fallback would take 30 s; a valid setting is used as given.
    timeoutSetting = QStringLiteral("1");
    server.Route("/slow",
                 {200, Fixture("curind-2025-12-25.txt"), HttpTestServer::Mode::StallMidBody});
    url = server.Url("/slow");
    messages.Clear();
    Click(idc::kGetFlux);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].informative, "timed out after 1 s");
}

TEST_F(FluxCommandsTest, FilesThatCannotBeWrittenAreSaidWithTheSystemsReason) {
    // A folder where noaadata.txt should be: the download cannot be kept.
    ASSERT_TRUE(QDir().mkdir("noaadata.txt"));
    Click(idc::kGetFlux);
    // The message is the same as for a network failure; only the reason beneath it tells them
    // apart.
    ASSERT_EQ(messages.Texts(), Texts{"Can't reach NOAA website"});
    EXPECT_EQ(messages.shown()[0].informative, "noaadata.txt could not be written: Is a directory");
    EXPECT_FALSE(view->m_flux.m_fluxDownloaded);
    ASSERT_TRUE(QDir().rmdir("noaadata.txt"));

    // A folder where noaalast.txt should be: the fields are filled, the log says why no
    // copy was kept.
    messages.Clear();
    ASSERT_TRUE(QDir().mkdir("noaalast.txt"));
    // The download above could not be kept and so did not count, which is why this click fetches
    // the file first.
    Click(idc::kLearmonth + 1); // San Vito finds the four main values
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(FluxFields(), (Texts{" 78", "101", nd, "114", "273", "528"}));
    EXPECT_NE(
        view->m_log.Text().find("noaalast.txt could not be written: Is a directory [14:30:07]"),
        std::string::npos)
        << view->m_log.Text();
    // The listing leaves out folders, so noaalast.txt does not appear and anything besides
    // noaadata.txt would be a leftover.
    EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{"noaadata.txt"}) << "no temporary file";
}

TEST_F(FluxCommandsTest, ReadOnlyWorkingFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: folder permissions are not enforced for root";
    }
    // Without the write permission on the folder no file can be created in it, while it can still
    // be entered and read.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    Click(idc::kGetFlux);
    // Given back before the checks: an ASSERT that fails leaves the test at once, and the folder
    // could then not be emptied.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(messages.Texts(), Texts{"Can't reach NOAA website"});
    EXPECT_EQ(messages.shown()[0].informative,
              "noaadata.txt could not be written: Permission denied");
}

TEST_F(FluxCommandsTest, CertificatesAreCheckedAndHttpsNeverFallsBackToHttp) {
    const SelfSignedCertificate tls = SelfSignedCertificate::Make();
    if (tls.certificate.isNull()) {
        GTEST_SKIP() << "openssl could not make a test certificate";
    }
    HttpTestServer secure(tls.certificate, tls.key);
    secure.Route("/curind.txt", {200, Fixture("curind-2025-12-25.txt")});
    // Leads from the https server to the plain one, whose hits are counted below.
    secure.Route("/down",
                 {302, "", HttpTestServer::Mode::Whole, server.Url("/curind.txt").toLatin1()});

    url = secure.Url("/curind.txt");
    Click(idc::kGetFlux);
    ASSERT_EQ(messages.Texts(), Texts{"Can't reach NOAA website"}) << "an untrusted certificate";
    // Only the start is compared, as the rest of the reason is not fixed here.
    EXPECT_EQ(messages.shown()[0].informative.rfind("certificate problem: ", 0), 0u)
        << messages.shown()[0].informative;
    EXPECT_FALSE(QFile::exists("noaadata.txt"));

    // Trusted, the same server serves the file, and a redirect down to http is refused.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(tls.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    messages.Clear();
    Click(idc::kGetFlux);
    // The text after << is evaluated only when the check fails, so shown()[0] is not read while
    // the list is empty.
    EXPECT_TRUE(messages.shown().empty()) << messages.shown()[0].informative;
    EXPECT_EQ(ReadFile("noaadata.txt"), Fixture("curind-2025-12-25.txt"));

    messages.Clear();
    url = secure.Url("/down");
    Click(idc::kGetFlux);
    // Put back before the ASSERT below, which could leave the test early and let later tests go on
    // trusting this certificate.
    QSslConfiguration::setDefaultConfiguration(before);
    ASSERT_EQ(messages.Texts(), Texts{"Can't reach NOAA website"});
    EXPECT_EQ(messages.shown()[0].informative, "a redirect from https to http was refused");
    // The plain server was not even asked: the redirect is refused before a request goes out.
    EXPECT_EQ(server.Hits("/curind.txt"), 0);
    EXPECT_EQ(ReadFile("noaadata.txt"), Fixture("curind-2025-12-25.txt"));
}

TEST_F(FluxCommandsTest, RedirectsAreFollowedAndOtherSchemesRefused) {
    server.Route("/moved",
                 {302, "", HttpTestServer::Mode::Whole, server.Url("/curind.txt").toLatin1()});
    url = server.Url("/moved");
    Click(idc::kGetFlux);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(ReadFile("noaadata.txt"), Fixture("curind-2025-12-19.txt"));

    // Qt's network classes can open file addresses too, so a local file has to be refused
    // explicitly. The last entry has no scheme at all.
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
    // Long enough that the cancel ends the download and not the time-out.
    timeoutSetting = 20;
    bool sawProgress = false;
    // The click on Get Current does not return until the download is over, so the cancel has to
    // come from a timer that fires while it waits.
    auto* poll = new QTimer(view.get());
    QObject::connect(poll, &QTimer::timeout, [&sawProgress, poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(w);
            // The dialog may exist before it is shown, so the timer keeps looking every 50 ms
            // until it is visible.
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
    // 999 stands where the file has a value, 888 where it has none: the first is replaced by "
    // 78", the second by "no data".
    Type(idc::kFlux1415, "999");
    Type(idc::kFlux1415 + 2, "888");
    Click(idc::kLearmonth + 1);
    EXPECT_EQ(FluxFields(), (Texts{" 78", "101", nd, "114", "273", "528"}));
    // The typed 888 must not live on in the calculation behind a field that says "no data".
    EXPECT_EQ(view->m_calc.m_fluxValue[2], 0);
}

TEST_F(FluxCommandsTest, DownloadedFluxFeedsTheSolarCalculation) {
    // The click comes first, so that the calculation runs on the downloaded values. The command
    // quoted below gives only the first two of them, so the result rests on 78 and 101.
    Click(idc::kLearmonth + 1);
    FillRequired();
    Click(idc::kCalculate);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(Edit(idc::kGt)->text(), "23.0658"); // as quillary-cli --flux 78,101,,,,
}

// The spectrum's power law and marker belong to the calculation that used them: shown over
// San Vito's values, named so, and never over another observatory's.
TEST_F(FluxCommandsTest, TheSpectrumShowsTheCalculationOnlyOverItsOwnObservatory) {
    Click(idc::kLearmonth + 1); // San Vito
    FillRequired();
    Click(idc::kCalculate);
    ASSERT_TRUE(messages.shown().empty());
    std::optional<SolarSegment> segment = view->CurrentFluxSpectrum().segment;
    // The segment is optional, so it has to be present before it is read on the next line.
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->source, "San Vito");
    Click(idc::kLearmonth + 2); // Sag Hill: its values, not San Vito's segment
    EXPECT_FALSE(view->CurrentFluxSpectrum().segment);
    EXPECT_FALSE(view->CurrentFluxSpectrum().marker);
    // Back at San Vito the segment returns without a new calculation: it was only held back, not
    // discarded.
    Click(idc::kLearmonth + 1);
    EXPECT_TRUE(view->CurrentFluxSpectrum().segment);
    // A new issue of the file: the old calculation is not drawn over it.
    server.Route("/curind.txt", {200, Fixture("curind-2025-12-20.txt")});
    // San Vito is still checked, so the observatory's name alone would match. Get Current is
    // needed here, as a click on the observatory would read the old file again.
    Click(idc::kGetFlux);
    EXPECT_FALSE(view->CurrentFluxSpectrum().segment);
}

} // namespace
} // namespace qlr::test_support
