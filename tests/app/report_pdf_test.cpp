// The acceptance PDF, written by the real program without a display and read back with
// pdftotext: a report with Sun, Moon and Cas-A tests, several readings, a warning, an
// entry without its record and one a user's edit spoiled.

#include "app/report_pdf.h"
#include "app/round_ticks.h"
#include "flux/flux_choice.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"
#include "gt/evaluation.h"
#include "qt_layer/settings.h"
#include "report/report_file.h"
#include "report/report_record.h"
#include "report/report_text.h"
#include "report/utc_stamp.h"
#include "support/fixed_clock.h"
#include "support/report_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qlr::test_support {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

EvaluationInput TestOf(std::int32_t source, std::vector<float> deltas, std::int32_t frequency) {
    EvaluationInput input;
    input.setup.m_source = source;
    input.setup.m_noiseDelta = deltas.front();
    input.setup.m_frequency = frequency;
    input.setup.m_antennaId = "GS-13M";
    input.setup.m_polarizationSet = 1;
    input.setup.m_transmitterSet = 1;
    input.noiseDeltasDb = std::move(deltas);
    input.year = 2026;
    return input;
}

// The PDF's text as pdftotext reads it; with layout, its lines as they stand on the page.
QString PdfText(const QString& pdf, bool layout = false) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  layout ? QStringList{QStringLiteral("-layout"), pdf, QStringLiteral("-")}
                         : QStringList{pdf, QStringLiteral("-")});
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils, which ./test installs) did not run: "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Table cells wrap: words are compared with their spacing made single.
    return layout ? text : text.simplified();
}

TEST(ReportPdf, TheRealProgramWritesEveryFigureOfTheReport) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString report = folder.filePath(QStringLiteral("GT2026_16_141210.qrp"));
    const std::filesystem::path path = report.toStdString();

    std::vector<Evaluation> tests;
    // The Sun, its flux from NOAA's solar radio data of the test's day.
    EvaluationInput sun = TestOf(kSourceSolar, {10.0f}, 2250);
    const QByteArray radio = ReadAll(QStringLiteral(QLR_FIXTURES "/noaa/7day_rad-2026-12-16.txt"));
    const std::int64_t testTime = DaysFromCivil(2026, 12, 14) * 86400 + 13 * 3600;
    const FluxChoice choice =
        ChooseFlux(radio.toStdString(), std::nullopt, kStationSanVito, testTime, 2250);
    ASSERT_EQ(choice.error, "");
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        sun.setup.m_fluxText[i] = choice.entries[i].text;
        sun.fluxSfu[i] = choice.entries[i].value;
    }
    sun.setup.m_station = kStationSanVito;
    sun.fluxFileTime = choice.fluxFileTime;
    sun.fluxSource = choice.source;
    sun.testTimeUtc = testTime;
    sun.site = TestSite{"Perth", -33.9, 151.2, 40}; // the location comes from here
    sun.requiredGt = 10.0;
    tests.push_back(Evaluate(sun));
    tests.push_back(Evaluate(TestOf(kSourceMoon, {1.20f, 1.25f, 1.18f}, 2250))); // readings
    tests.push_back(Evaluate(TestOf(kSourceCassA, {0.44f}, 2250)));              // a warning
    tests.push_back(Evaluate(TestOf(kSourceMoon, {1.0f}, 8400)));                // no record
    tests.push_back(Evaluate(TestOf(kSourceCassA, {0.9f}, 4000)));               // spoiled
    const std::string header = ReportHeader("GT2026_16_141210.qrp");
    for (std::size_t i = 0; i < tests.size(); ++i) {
        ASSERT_TRUE(tests[i].Ok()) << i;
        const std::string utc = StampAt(kFormStart + 60 * static_cast<std::int64_t>(i)).Text();
        const RecordLine record = [&](int index, std::int64_t size) {
            return TestRecordLine(tests[i], utc, index, size,
                                  kFormStart + 60 * static_cast<std::int64_t>(i));
        };
        const std::string entry = TestEntry(tests[i], utc);
        const FileWrite written = i == 0 ? CreateReportFile(path, header, entry, &record)
                                         : AppendToFile(path, entry, i == 3 ? nullptr : &record);
        ASSERT_TRUE(written.ok) << written.reason;
    }
    QByteArray text = ReadAll(report);
    const qsizetype last = text.lastIndexOf("Measurement source = CASS-A");
    text.replace(last, 27, "Measurement source = COMET!");
    QFile edited(report);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(text);
    edited.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QLR_GUI), {QStringLiteral("--export-pdf"), report});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QString pdf = folder.filePath(QStringLiteral("GT2026_16_141210.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const QString pdfText = PdfText(pdf);

    const QStringList mustSay = {
        QStringLiteral("G/T acceptance test report"),
        QStringLiteral("GT2026_16_141210.qrp"),
        QStringLiteral("GS-13M"),
        QStringLiteral("Y-factor method"),
        QStringLiteral("page 1 of"),
        // The figures as the report writes them, with their expanded uncertainty.
        QString::fromStdString(ShowDecimal(tests[0].gt).substr(0, 7)),
        QStringLiteral("type A (repeated readings, 3)"),
        QStringLiteral("combined standard uncertainty"),
        QStringLiteral("The noise rise of 0.44 dB is below 0.5 dB"),
        QStringLiteral("no record: uncertainty not available"),
        QStringLiteral("Entry 5: not read"),
        QStringLiteral("solar-radio-data issued 0245 UTC 16 Dec 2026, station San Vito"),
        QStringLiteral("day 2026-12-14"),
        QStringLiteral("data provided by NOAA"),
        QStringLiteral("Formulas (as computed)"),
        QStringLiteral("0.553 / HPBW"),
        QStringLiteral("(1 - exp(-0.6441 r^2))"),
        QStringLiteral("The results relate only to the items tested."),
        QStringLiteral("Date of issue"),
        QStringLiteral("Location Perth (-33.9000, 151.2000, 40 m)"),
        QStringLiteral("Uncertainty budgets"),
        QStringLiteral("Decision rule: meets when G/T - U >= required"),
        QStringLiteral("prime focus"),
        // Each test's time in ISO 8601, never broken inside (the Sun's from its record).
        QStringLiteral("2026-12-14T13:00:00Z"),
        QStringLiteral("Tested by:"),
        QStringLiteral("Checked by:"),
        QStringLiteral("Authorised by:"),
        QStringLiteral("Method reference"),
        QStringLiteral("ITU-R P.676-13"),
        QStringLiteral("JCGM 100:2008"),
        QStringLiteral("at most about 2.5 %"),
        QStringLiteral("Conditions of each test"),
        QStringLiteral("the Moon's illuminated fraction"),
        QStringLiteral("Cas A's flux density of the year 2026"),
        QStringLiteral("air 1013.3 hPa, 15.0 C, water vapour 7.50 g/m3 (the standard atmosphere"),
        // Plain letters in the text layer: searchable, copied as typed.
        QStringLiteral("nu_eff"),
        QStringLiteral("flux"),
    };
    for (const QString& words : mustSay) {
        EXPECT_TRUE(pdfText.contains(words)) << words.toStdString();
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const QString expanded = QString::number(tests[i].judged.budget.expandedDb, 'f', 2);
        EXPECT_TRUE(pdfText.contains(QStringLiteral("\u00b1 ") + expanded))
            << i << " " << expanded.toStdString();
        const QString k =
            QStringLiteral("k = ") + QString::number(tests[i].judged.budget.k, 'f', 2);
        EXPECT_TRUE(pdfText.contains(k)) << i << " " << k.toStdString();
    }
    for (const QChar c : pdfText) {
        EXPECT_FALSE(c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06)
            << "a ligature in the text layer: U+" << std::hex << static_cast<int>(c.unicode());
    }
    // Every page names the report's id and its place among the pages.
    const QRegularExpression id(QStringLiteral("Report id: GT2026_16_141210-[0-9A-F]{8} - page "));
    const qsizetype pages = pdfText.count(id);
    EXPECT_GE(pages, 2);
    EXPECT_TRUE(pdfText.contains(QStringLiteral("page %1 of %1").arg(pages)));

    // Each test's row on the page: its number, time, source, frequency, polarization,
    // transmitter and figure on one line, none broken inside (as the entry and its record
    // give them).
    const QStringList lines = PdfText(pdf, true).split(QLatin1Char('\n'));
    const char* sources[] = {"Sun", "Moon", "Cas A", "Moon"};
    for (std::size_t i = 0; i < 4; ++i) {
        const QString time =
            i == 0 ? QStringLiteral("2026-12-14T13:00:00Z")
                   : QString::fromStdString(UtcSecondText(kFormStart + 60 * static_cast<int>(i)));
        const QRegularExpression row(
            QStringLiteral("^%1 +%2 +GS-13M.* %3 +%4 +RHCP +%5 .*%6")
                .arg(i + 1)
                .arg(time, QString::fromLatin1(sources[i]))
                .arg(i == 3 ? 8400 : 2250)
                .arg(i == 3 ? QStringLiteral("-") : QStringLiteral("o\\S*"),
                     QRegularExpression::escape(
                         QString::fromStdString(ShowDecimal(tests[i].gt)).left(7))));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&row](const QString& line) {
            return row.match(line).hasMatch();
        })) << row.pattern().toStdString();
    }

    // Nothing to read: one line and status 1, no PDF.
    QProcess missing;
    missing.setProcessEnvironment(environment);
    missing.start(QStringLiteral(QLR_GUI),
                  {QStringLiteral("--export-pdf"), folder.filePath(QStringLiteral("none.qrp"))});
    ASSERT_TRUE(missing.waitForFinished(30000));
    EXPECT_EQ(missing.exitCode(), 1);
    EXPECT_TRUE(missing.readAllStandardError().contains("cannot read"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("none.pdf"))));
}

// What the PDF says, without painting it: the results table's cells are the entries' and
// records' values, as the figure can be derived again from them; a hand-edited entry is
// listed as not read, an entry without a record says so.
TEST(ReportPdf, TheDocumentHoldsEachTestAsItsRecordSays) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString report = folder.filePath(QStringLiteral("r.qrp"));
    const std::filesystem::path path = report.toStdString();
    EvaluationInput moon = TestOf(kSourceMoon, {1.20f, 1.25f, 1.18f}, 2250);
    moon.setup.m_antennaType = kAntennaCassegrain;
    moon.requiredGt = 20.0;
    const std::vector<Evaluation> tests = {Evaluate(moon),
                                           Evaluate(TestOf(kSourceCassA, {0.44f}, 4000)),
                                           Evaluate(TestOf(kSourceMoon, {1.0f}, 8400))};
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const std::int64_t at = kFormStart + 60 * static_cast<std::int64_t>(i);
        const std::string utc = StampAt(at).Text();
        const RecordLine record = [&](int index, std::int64_t size) {
            return TestRecordLine(tests[i], utc, index, size, at);
        };
        const FileWrite written =
            i == 0
                ? CreateReportFile(path, ReportHeader("r.qrp"), TestEntry(tests[i], utc), &record)
                : AppendToFile(path, TestEntry(tests[i], utc), i == 2 ? nullptr : &record);
        ASSERT_TRUE(written.ok) << written.reason;
    }
    QString error;
    const std::optional<pdf::Document> document = BuildPdfDocument(report, &error);
    ASSERT_TRUE(document) << error.toStdString();
    EXPECT_EQ(document->name, "r.qrp");
    ASSERT_GE(document->parts.size(), 3u);
    const auto* table = std::get_if<pdf::TablePart>(&document->parts[1]);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 3u);
    const UncertaintyBudget& u = tests[0].judged.budget;
    const QStringList first = {
        QStringLiteral("1"),
        QStringLiteral("2007-12-15T14:12:10Z"),
        QStringLiteral("GS-13M, Cassegrain, 13 m, 59"),
        QStringLiteral("Moon"),
        QStringLiteral("2250"),
        QStringLiteral("RHCP"),
        QStringLiteral("on"),
        QStringLiteral("35"),
        QString::number(tests[0].input.setup.m_noiseDelta, 'f', 2),
        QStringLiteral("%1 \u00b1 %2")
            .arg(QString::fromStdString(ShowDecimal(tests[0].gt)))
            .arg(u.expandedDb, 0, 'f', 2),
        QString::number(u.k, 'f', 2),
        QString::number(u.nuEff, 'f', 1),
        QString::number(tests[0].judged.published->differenceDb, 'f', 2),
        QStringLiteral("%1 20").arg(
            QString::fromLatin1(DecisionWords(tests[0].conformity->decision))),
        QStringLiteral("none"),
    };
    EXPECT_EQ(table->rows[0], first);
    EXPECT_EQ(table->rows[1][3], "Cas A");
    EXPECT_TRUE(table->rows[1][14].endsWith(QStringLiteral("see below"))); // the low rise
    EXPECT_EQ(table->rows[2][1], "2007-12-15T14:14:10Z"); // no record: from its stamp
    EXPECT_EQ(table->rows[2][14], "no record: uncertainty not available");
    EXPECT_TRUE(table->after.startsWith(QStringLiteral("Decision rule: meets when")));
    const auto* budgets = std::get_if<pdf::TablePart>(&document->parts[2]);
    ASSERT_NE(budgets, nullptr);
    EXPECT_EQ(budgets->title, "Uncertainty budgets");
    ASSERT_GE(budgets->rows.size(), 8u); // two tests: type A, flux, combined, U at least
    EXPECT_EQ(budgets->rows[0],
              (QStringList{QStringLiteral("1"), QStringLiteral("type A (repeated readings, 3)"),
                           QString::number(u.typeADb, 'f', 3), QStringLiteral("2")}));

    // The second test's record edited by hand: its U no longer k times u. Read as none,
    // and said so, never printed as the figure's uncertainty.
    QFile jsonl(report + QStringLiteral(".jsonl"));
    ASSERT_TRUE(jsonl.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = jsonl.readAll().split('\n');
    jsonl.close();
    const qsizetype at = lines[1].indexOf("\"expanded_db\":");
    ASSERT_GT(at, 0) << lines[1].toStdString();
    const qsizetype end = lines[1].indexOf(',', at);
    lines[1].replace(at, end - at, "\"expanded_db\":0.01");
    ASSERT_TRUE(jsonl.open(QIODevice::WriteOnly | QIODevice::Truncate));
    jsonl.write(lines.join('\n'));
    jsonl.close();
    const std::optional<pdf::Document> edited = BuildPdfDocument(report, &error);
    ASSERT_TRUE(edited) << error.toStdString();
    const auto* editedTable = std::get_if<pdf::TablePart>(&edited->parts[1]);
    ASSERT_NE(editedTable, nullptr);
    EXPECT_EQ(editedTable->rows[1][14], "no record: uncertainty not available");
    bool said = false;
    for (const auto& part : edited->parts) {
        if (const auto* list = std::get_if<pdf::ListPart>(&part)) {
            said = said || list->items.join(' ').contains(QStringLiteral(
                               "Entry 2: its record was changed by hand (its expanded "
                               "uncertainty 0.01 dB is not k x u"));
        }
    }
    EXPECT_TRUE(said);
}

// quillary --export-pdf with these arguments: its status and standard error.
std::pair<int, QString> Export(const QStringList& args) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QLR_GUI), QStringList{QStringLiteral("--export-pdf")} + args);
    if (!program.waitForFinished(30000)) {
        ADD_FAILURE() << "the export did not end";
        return {-1, {}};
    }
    return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
}

TEST(ReportPdf, TheExportNeverTakesAFilesPlaceNorReadsTextAsMarkup) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A report named .pdf: its default PDF would be itself.
    const QString report = folder.filePath(QStringLiteral("survey.pdf"));
    const std::filesystem::path path = report.toStdString();
    const Evaluation moon = Evaluate(TestOf(kSourceMoon, {1.0f}, 2250));
    const std::string utc = StampAt(kFormStart).Text();
    const RecordLine record = [&](int index, std::int64_t size) {
        std::string line = TestRecordLine(moon, utc, index, size, kFormStart);
        // Text in the record that markup would bold and that would embed a local image.
        const std::string tx = "\"transmitter\":\"on\"";
        line.replace(line.find(tx), tx.size(), "\"transmitter\":\"<b>X</b><img src='local.png'>\"");
        return line;
    };
    ASSERT_TRUE(
        CreateReportFile(path, ReportHeader("survey.pdf"), TestEntry(moon, utc), &record).ok);
    // A record line no writer of ours makes: 2 MiB.
    {
        QFile jsonl(report + QStringLiteral(".jsonl"));
        ASSERT_TRUE(jsonl.open(QIODevice::Append));
        jsonl.write("{\"kind\":\"test\",\"entry\":2,\"pad\":\"" + QByteArray(2 << 20, 'x') +
                    "\"}\n");
    }
    const QByteArray before = ReadAll(report);
    const QByteArray recordBefore = ReadAll(report + QStringLiteral(".jsonl"));
    ASSERT_TRUE(QFile::link(report, folder.filePath(QStringLiteral("alias.pdf"))));

    for (const QStringList& args :
         {QStringList{report}, QStringList{report, report},
          QStringList{report, report + QStringLiteral(".jsonl")},
          QStringList{report, folder.filePath(QStringLiteral("alias.pdf"))}}) {
        const auto [status, err] = Export(args);
        EXPECT_EQ(status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("the PDF would take its place")))
            << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }
    EXPECT_EQ(ReadAll(report), before);
    EXPECT_EQ(ReadAll(report + QStringLiteral(".jsonl")), recordBefore);

    // A folder that is not there: the reason, no file.
    const QString nowhere = folder.filePath(QStringLiteral("no/such/folder/out.pdf"));
    const auto [status, err] = Export({report, nowhere});
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(err.startsWith(QStringLiteral("quillary: cannot write ") + nowhere + ": "))
        << err.toStdString();
    EXPECT_GT(err.size(), (QStringLiteral("quillary: cannot write ") + nowhere + ": \n").size());

    // The disk full half way (a file size limit stands in for it): the reason, exit 1, and
    // the PDF of an earlier export left as it was.
    const QString earlier = folder.filePath(QStringLiteral("earlier.pdf"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier export\n");
    }
    // At any size the disk fills, the system's reason every time; and no word of a runtime
    // folder the export does not need.
    for (const char* kib : {"4", "16", "32", "48"}) {
        QProcess limited;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        limited.setProcessEnvironment(environment);
        limited.start(QStringLiteral("bash"),
                      {QStringLiteral("-c"),
                       QStringLiteral("ulimit -f %1; trap '' XFSZ; exec \"$0\" "
                                      "--export-pdf \"$1\" \"$2\"")
                           .arg(QLatin1String(kib)),
                       QStringLiteral(QLR_GUI), report, earlier});
        ASSERT_TRUE(limited.waitForFinished(30000));
        EXPECT_EQ(limited.exitCode(), 1) << kib;
        const QString limitedErr = QString::fromLocal8Bit(limited.readAllStandardError());
        EXPECT_EQ(limitedErr, QStringLiteral("quillary: cannot write ") + earlier +
                                  QStringLiteral(": File too large\n"))
            << kib << " KiB: " << limitedErr.toStdString();
    }
    EXPECT_EQ(ReadAll(earlier), "an earlier export\n");

    // Not a report at all: refused, as the chart window refuses it.
    const QString hello = folder.filePath(QStringLiteral("hello.qrp"));
    {
        QFile file(hello);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello\n");
    }
    const auto [helloStatus, helloErr] = Export({hello});
    EXPECT_EQ(helloStatus, 1);
    EXPECT_TRUE(helloErr.contains(QStringLiteral("has no test entries"))) << helloErr.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("hello.pdf"))));

    // Written: the record's text as text, the long line said and passed over.
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    const auto [okStatus, okErr] = Export({report, pdf});
    ASSERT_EQ(okStatus, 0) << okErr.toStdString();
    const QString text = PdfText(pdf);
    // (Table cells wrap, and the lines of neighbouring cells interleave: pieces.)
    for (const char* piece : {"<b>", "X</", "src=", "png"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(piece)))
            << piece << ": " << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("1 line(s) longer than 1 MiB: not read")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("alias.pdf"), QStringLiteral("earlier.pdf"),
                           QStringLiteral("hello.qrp"), QStringLiteral("out.pdf"),
                           QStringLiteral("survey.pdf"), QStringLiteral("survey.pdf.jsonl")}))
        << "no temporary file left";
}

// The title block's first and last test by time, whatever their order in the report; a
// setting holding a comma (read as a list when written by hand) printed whole; the id bound
// to the report's and the record's content.
TEST(ReportPdf, TheTitleBlockByTimeWholeSettingsAndAnIdOfTheContent) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString report = folder.filePath(QStringLiteral("acceptance.qrp"));
    const std::filesystem::path path = report.toStdString();
    const std::int64_t day = DaysFromCivil(2026, 12, 17) * 86400;
    EvaluationInput later = TestOf(kSourceCassA, {0.9f}, 2250);
    later.testTimeUtc = day + 86400 + 3600; // 2026-12-18, written first
    EvaluationInput earlier = TestOf(kSourceCassA, {0.8f}, 2250);
    earlier.testTimeUtc = day + 3600; // 2026-12-17, written second
    const std::vector<Evaluation> tests = {Evaluate(later), Evaluate(earlier)};
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const std::int64_t at = kFormStart + 60 * static_cast<std::int64_t>(i);
        const std::string utc = StampAt(at).Text();
        const RecordLine record = [&](int index, std::int64_t size) {
            return TestRecordLine(tests[i], utc, index, size, at);
        };
        const FileWrite written = i == 0 ? CreateReportFile(path, ReportHeader("acceptance.qrp"),
                                                            TestEntry(tests[i], utc), &record)
                                         : AppendToFile(path, TestEntry(tests[i], utc), &record);
        ASSERT_TRUE(written.ok) << written.reason;
    }
    QSettings().setValue(
        QString::fromLatin1(qt_layer::settings::kReportLaboratoryKey),
        QStringList{QStringLiteral("Antenna Laboratory"), QStringLiteral("Unit 4")});
    QString error;
    const std::optional<pdf::Document> document = BuildPdfDocument(report, &error);
    QSettings().remove(QString::fromLatin1(qt_layer::settings::kReportLaboratoryKey));
    ASSERT_TRUE(document) << error.toStdString();
    const auto* title = std::get_if<pdf::HtmlPart>(&document->parts[0]);
    ASSERT_NE(title, nullptr);
    const QString& html = title->html;
    EXPECT_TRUE(html.contains(QStringLiteral("First test (UTC)</b></td><td>2026-12-17T01:00:00Z")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Last test (UTC)</b></td><td>2026-12-18T01:00:00Z")));
    EXPECT_TRUE(html.contains(QStringLiteral("Antenna Laboratory, Unit 4")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^acceptance-[0-9A-F]{8}$"))
                    .match(document->id)
                    .hasMatch())
        << document->id.toStdString();
    EXPECT_TRUE(html.contains(document->id));

    // The same files, the same id; a changed record, another.
    EXPECT_EQ(BuildPdfDocument(report, &error)->id, document->id);
    QFile record(report + QStringLiteral(".jsonl"));
    ASSERT_TRUE(record.open(QIODevice::Append));
    record.write("\n");
    record.close();
    EXPECT_NE(BuildPdfDocument(report, &error)->id, document->id);
}

// The plots' axes tick at round values, 1, 2 or 5 times a power of ten apart.
TEST(RoundTicks, AtRoundValues) {
    const struct {
        double low, high;
        int most;
        double step;
        std::vector<double> values;
    } rows[] = {
        {2250, 8400, 6, 2000, {4000, 6000, 8000}},
        {2000, 8000, 6, 1000, {2000, 3000, 4000, 5000, 6000, 7000, 8000}},
        {-103.5, -98.5, 5, 1, {-103, -102, -101, -100, -99}},
        {-103.5, -98.5, 2, 5, {-100}},
        {4.1, 8.7, 6, 1, {5, 6, 7, 8}},
        {0, 0.35, 4, 0.1, {0, 0.1, 0.2, 0.3}},
    };
    for (const auto& r : rows) {
        const RoundTicks ticks = RoundTicksFor(r.low, r.high, r.most);
        EXPECT_DOUBLE_EQ(ticks.step, r.step) << r.low;
        ASSERT_EQ(ticks.values.size(), r.values.size()) << r.low;
        for (std::size_t i = 0; i < r.values.size(); ++i) {
            EXPECT_NEAR(ticks.values[i], r.values[i], 1e-9) << r.low;
        }
    }
}

} // namespace
} // namespace qlr::test_support
