// The report commands on a real form, writing real files in a temporary working folder.

#include "form/form_colours.h"
#include "form/form_fixture.h"
#include "qt_layer/settings.h"
#include "record/recorded_test.h"
#include "report/formula_appendix.h"
#include "report/report_text.h"
#include "report/test_report.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace qlr::test_support {
namespace {

using Texts = std::vector<std::string>;

constexpr std::int64_t kFormStart = 1197727930; // 14:12:10

// A file that cannot be opened reads as "<missing>" rather than as empty, so a missing report is
// not taken for an empty one.
QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs the form inside its own temporary folder, because reports are written under bare names in
// the current folder. Two times matter: the form starts at 14:12:10 and the commands run from
// 14:30:07 on, so a test can tell from a name or a line which stamp was used.
class ReportCommandsTest : public FormTest {
protected:
    QTemporaryDir folder;
    QString previousFolder = QDir::currentPath();

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Folder and clock are set before the base SetUp, so the form already starts in the
        // temporary folder and at 14:12:10.
        QDir::setCurrent(folder.path());
        clock.Set(kFormStart);
        FormTest::SetUp();
        clock.Set(kDec15th2007); // 14:30:07: the commands run later than the form started
    }
    // The process leaves the folder before the QTemporaryDir member is destroyed and deletes it.
    void TearDown() override { QDir::setCurrent(previousFolder); }

    // A Moon test that passes every check.
    void CalculateMoon() {
        Click(idc::kMoon);
        FillRequired();
        Click(idc::kCalculate);
        ASSERT_EQ(view->m_calc.m_gtPending, 1);
    }
    // The log has its newest line on top, so the first lines are the latest events. Each round
    // moves past one line end of two characters. The log must hold at least count lines: a failed
    // find gives npos, and npos + 2 wraps to 1.
    std::string FirstLogLines(int count) const {
        std::string log = view->m_log.Text();
        std::size_t end = 0;
        for (int i = 0; i < count; ++i) {
            end = log.find("\r\n", end) + 2;
        }
        return log.substr(0, end);
    }
    // Plain files only: a folder that bears a report's name is left out, and so are the
    // ".qrp.jsonl" records, which do not match the pattern.
    QStringList Reports() const { return QDir().entryList({"*.qrp"}, QDir::Files); }
};

// The name comes from the stamp the form took at its start, 14:12:10 giving "141210", while the
// entry and the log lines carry 14:30:07, the time of the click.
TEST_F(ReportCommandsTest, FirstEntryCreatesTheReportNamedFromTheEarlierStamp) {
    CalculateMoon();
    Click(idc::kAddTest);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(Reports(), QStringList{"GT2007_15_141210.qrp"});
    const QByteArray file = ReadFile("GT2007_15_141210.qrp");
    EXPECT_TRUE(file.startsWith("******************** Quillary **********************\r\n"));
    EXPECT_TRUE(file.contains("\r\nReport file name: GT2007_15_141210.qrp\r\n\r\nStart of Test"));
    EXPECT_TRUE(file.contains("\r\nUTC:Sat Dec 15 14:30:07 2007\r\nMeasurement source = MOON\r\n"))
        << "the entry carries the refreshed stamp";
    EXPECT_TRUE(file.contains("\r\nAntenna ID = ANT-1\r\n"));
    EXPECT_TRUE(file.contains("\r\nG/T Calculation =  24.0464 dB/K\r\n"));
    // The file name is logged before the entry is reported as added, so it stands below that line.
    EXPECT_EQ(FirstLogLines(2), "Test data added to report file [14:30:07]\r\n"
                                "Report file name:  GT2007_15_141210.qrp [14:30:07]\r\n");
    EXPECT_EQ(view->m_calc.m_gtPending, 0);
    EXPECT_EQ(Background(idc::kGt), colours::kLightGrey);
    EXPECT_EQ(Shaded(idc::kGt)->TextColor(), colours::kBlack) << "text colour unchanged";
    EXPECT_TRUE(Control(idc::kViewReport)->isEnabled());
    EXPECT_TRUE(Control(idc::kCloseOut)->isEnabled());
    EXPECT_TRUE(Control(idc::kAddTest)->isEnabled()) << "keeps its state";
}

// The record keeps the ground station of the settings, and the test's own id.
TEST_F(ReportCommandsTest, TheRecordNamesTheGroundStation) {
    // Set before the test is calculated and emptied again before the checks, so a failing ASSERT
    // leaves no station behind for later tests.
    qt_layer::settings::SetGroundStation(QStringLiteral("GS-7"));
    CalculateMoon();
    Click(idc::kAddTest);
    qt_layer::settings::SetGroundStation(QString());
    // The record lies beside the report under the same name plus ".jsonl", with one test to a
    // line; the first line is the test just added.
    const QByteArray record = ReadFile("GT2007_15_141210.qrp.jsonl");
    const std::optional<record::RecordedTest> test =
        record::ReadRecordedTest(record.left(record.indexOf('\n')).toStdString());
    ASSERT_TRUE(test) << record.toStdString();
    EXPECT_EQ(test->groundStation, "GS-7");
    EXPECT_EQ(test->testId.size(), 36u);
    EXPECT_EQ(test->changedByHand, "");
}

// m_gtPending guards the command: Calculate sets it to 1 and a successful Add Test to 0, so the
// second click finds nothing to add and asks for a calculation.
TEST_F(ReportCommandsTest, AddingTwiceAfterOneCalculationAddsOneEntry) {
    CalculateMoon();
    Click(idc::kAddTest);
    Click(idc::kAddTest);
    EXPECT_EQ(messages.Texts(), Texts{msg::kCalculateFirst});
    EXPECT_EQ(ReadFile("GT2007_15_141210.qrp").count("Start of Test"), 1);
}

// While a report is open its name stays, although a minute has passed and the source is another.
// The old bytes must be a prefix of the new file, which shows that the entry was appended and
// nothing before it rewritten.
TEST_F(ReportCommandsTest, SecondEntryIsAppendedWithoutAHeader) {
    CalculateMoon();
    Click(idc::kAddTest);
    const QByteArray first = ReadFile("GT2007_15_141210.qrp");
    clock.Set(kDec15th2007 + 60);
    Click(idc::kCassA);
    Type(idc::kAntennaId, "ANT-2");
    Click(idc::kCalculate);
    Click(idc::kAddTest);
    const QByteArray both = ReadFile("GT2007_15_141210.qrp");
    EXPECT_TRUE(both.startsWith(first));
    EXPECT_EQ(both.count("Quillary ****"), 1);
    EXPECT_TRUE(both.mid(first.size()).startsWith("Start of Test"));
    EXPECT_TRUE(both.contains("Measurement source = CASS-A"));
    EXPECT_EQ(Reports().size(), 1);
}

TEST_F(ReportCommandsTest, CloseOutAskedAndAnsweredNoChangesNothing) {
    CalculateMoon();
    Click(idc::kAddTest);
    const QByteArray before = ReadFile("GT2007_15_141210.qrp");
    const std::string log = view->m_log.Text();
    // The answer is planned before the click, because the question is asked and answered within
    // it; without a plan the box answers Yes.
    messages.PlanAnswer(qt_layer::MbAnswer::No);
    Click(idc::kCloseOut);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, msg::kConfirmCloseOut);
    EXPECT_EQ(messages.shown()[0].buttons, qt_layer::MbButtons::YesNo);
    EXPECT_EQ(messages.shown()[0].icon, qt_layer::MbIcon::Stop);
    EXPECT_EQ(ReadFile("GT2007_15_141210.qrp"), before);
    EXPECT_EQ(view->m_log.Text(), log);
    EXPECT_TRUE(view->m_report.m_reportOpen);
    EXPECT_TRUE(Control(idc::kCloseOut)->isEnabled());
}

// Closing ends the report with the formula appendix; a new one begins only with the next entry.
// Its name has 143207, from the clock during closing and calculating, not 143307 from the moment
// the entry is added.
TEST_F(ReportCommandsTest, CloseOutAppendsTheAppendixAndTheNextEntryStartsANewReport) {
    CalculateMoon();
    Click(idc::kAddTest);
    clock.Set(kDec15th2007 + 120); // 14:32:07
    Click(idc::kCloseOut);
    const QByteArray closed = ReadFile("GT2007_15_141210.qrp");
    EXPECT_TRUE(closed.endsWith(QByteArray::fromStdString(FormulaAppendix())));
    EXPECT_TRUE(closed.contains(
        "End of Test ****************************************************************\r\n"
        "\r\n\r\nMathematical algorithms"))
        << "exactly two empty lines between the entry and the appendix";
    EXPECT_EQ(FirstLogLines(1), "Closing test report and started a new test report [14:32:07]\r\n");
    for (const int id : {idc::kAddTest, idc::kViewReport, idc::kCloseOut}) {
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    }
    // The buttons are disabled; the handlers refuse as well.
    view->OnCloseOutTestReport();
    EXPECT_EQ(messages.Texts().back(), msg::kNoReport);
    view->OnViewReport();
    EXPECT_EQ(messages.Texts().back(), msg::kNoReport);

    Click(idc::kCalculate);
    EXPECT_TRUE(Control(idc::kAddTest)->isEnabled());
    clock.Set(kDec15th2007 + 180);
    Click(idc::kAddTest);
    EXPECT_EQ(Reports(), (QStringList{"GT2007_15_141210.qrp", "GT2007_15_143207.qrp"}));
    EXPECT_TRUE(ReadFile("GT2007_15_143207.qrp")
                    .startsWith("******************** Quillary **********************"));
    EXPECT_EQ(ReadFile("GT2007_15_141210.qrp"), closed) << "the closed report is not touched";
}

// New disables the two report buttons but leaves the report open, so the next entry goes into the
// same file as its second and enables them again.
TEST_F(ReportCommandsTest, NewKeepsTheOpenReport) {
    CalculateMoon();
    Click(idc::kAddTest);
    view->OnInitialUpdate(); // Ctrl+N
    EXPECT_FALSE(Control(idc::kViewReport)->isEnabled());
    FillRequired();
    Click(idc::kCalculate);
    Click(idc::kAddTest);
    EXPECT_EQ(Reports().size(), 1);
    EXPECT_EQ(ReadFile("GT2007_15_141210.qrp").count("Start of Test"), 2);
    EXPECT_TRUE(Control(idc::kViewReport)->isEnabled());
    EXPECT_TRUE(Control(idc::kCloseOut)->isEnabled());
}

// Takes one form through several troubles in order: the report cannot be created, then its file
// vanishes between two entries, then a report without a file is closed. A failed add keeps
// m_gtPending at 1 and the field green, so the same calculation can be added again.
TEST_F(ReportCommandsTest, AReportThatCannotBeWrittenIsSaidAndTheTestStaysPending) {
    // A folder holds the name the report would get.
    QDir().mkdir("GT2007_15_141210.qrp");
    CalculateMoon();
    Click(idc::kAddTest);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Cannot write the report file GT2007_15_141210.qrp: ", 0),
              0u)
        << messages.Texts()[0];
    EXPECT_EQ(FirstLogLines(1), "Report file name:  GT2007_15_141210.qrp [14:30:07]\r\n")
        << "no \"Test data added\" line";
    EXPECT_EQ(view->m_calc.m_gtPending, 1);
    EXPECT_EQ(Background(idc::kGt), colours::kGreen);

    // Adding again works: the stamp has moved on, so does the name.
    messages.Clear();
    Click(idc::kAddTest);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(QFile::exists("GT2007_15_143007.qrp"));

    // Removed behind the program's back: the next entry is not written to a new file.
    QFile::remove("GT2007_15_143007.qrp");
    Click(idc::kCalculate);
    // An open report is only appended to, so a vanished file is an error and not a reason to
    // create one without a header.
    Click(idc::kAddTest);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("No such file or directory"), std::string::npos);
    EXPECT_FALSE(QFile::exists("GT2007_15_143007.qrp"));
    EXPECT_EQ(view->m_calc.m_gtPending, 1);
    EXPECT_EQ(messages.Texts()[0], "Cannot write the report file GT2007_15_143007.qrp: No such "
                                   "file or directory The report is gone: Close Out Test Report "
                                   "starts a new report.");

    // Close Out ends the report that is gone; the next test starts a new report.
    messages.Clear();
    Click(idc::kCloseOut);
    EXPECT_FALSE(view->m_report.m_reportOpen);
    EXPECT_FALSE(Control(idc::kCloseOut)->isEnabled());
    messages.Clear();
    Click(idc::kCalculate);
    Click(idc::kAddTest);
    EXPECT_TRUE(messages.shown().empty());
    // One file is expected, since the folder made at the start is not counted and the removed
    // report is gone.
    ASSERT_EQ(Reports().size(), 1);
    EXPECT_TRUE(
        ReadFile(Reports()[0])
            .startsWith(QByteArray::fromStdString(ReportHeader(Reports()[0].toStdString()))))
        << "a new header";
}

// A close-out that fails must leave m_reportOpen and the buttons as they were, so that it can be
// repeated once the cause is removed.
TEST_F(ReportCommandsTest, AFailedCloseOutLeavesTheReportOpenToBeClosedAgain) {
    CalculateMoon();
    Click(idc::kAddTest);
    const QByteArray before = ReadFile("GT2007_15_141210.qrp");
    // Something that cannot be appended to stands where the report was.
    QFile::rename("GT2007_15_141210.qrp", "kept.qrp");
    QDir().mkdir("GT2007_15_141210.qrp");
    Click(idc::kCloseOut); // confirmed: the scripted box answers Yes
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(messages.Texts()[1], "Cannot write the report file GT2007_15_141210.qrp: Is a "
                                   "directory The report stays open: free space (or solve the "
                                   "problem) and close it out again.");
    EXPECT_TRUE(view->m_report.m_reportOpen);
    EXPECT_TRUE(Control(idc::kCloseOut)->isEnabled());
    EXPECT_TRUE(Control(idc::kViewReport)->isEnabled());

    QDir().rmdir("GT2007_15_141210.qrp");
    QFile::rename("kept.qrp", "GT2007_15_141210.qrp");
    messages.Clear();
    Click(idc::kCloseOut);
    EXPECT_EQ(messages.Texts(), Texts{msg::kConfirmCloseOut});
    EXPECT_FALSE(view->m_report.m_reportOpen);
    // The entry is followed by a single appendix: the failed attempt has left no part of one in
    // the file.
    EXPECT_EQ(ReadFile("GT2007_15_141210.qrp"),
              before + QByteArray::fromStdString(FormulaAppendix()));
}

TEST_F(ReportCommandsTest, AnEditorThatCannotStartIsSaidAndTypedNamesGetTheirExtension) {
    CalculateMoon();
    Click(idc::kAddTest);
    editor.starts = false;
    Click(idc::kViewReport);
    EXPECT_EQ(messages.Texts(),
              Texts{"Could not start the editor test-editor on GT2007_15_141210.qrp"});

    editor.starts = true;
    // A name without an extension gets ".qrp"; "notes.txt" has one and passes unchanged.
    files.answer = QStringLiteral("/elsewhere/GT2006_01_000000");
    view->OnOpenPreviousTestReport();
    EXPECT_EQ(editor.opened.last(), "/elsewhere/GT2006_01_000000.qrp");
    files.answer = QStringLiteral("/elsewhere/notes.txt");
    view->OnOpenPreviousTestReport();
    EXPECT_EQ(editor.opened.last(), "/elsewhere/notes.txt") << "another extension is kept";
}

TEST_F(ReportCommandsTest, ViewReportAndOpenPreviousStartTheEditor) {
    Click(idc::kViewReport); // disabled at start; the handler refuses too
    view->OnViewReport();
    // Exactly one message is expected: the click on the disabled button does nothing, and the
    // direct call refuses once.
    EXPECT_EQ(messages.Texts(), Texts{msg::kNoReport});
    EXPECT_TRUE(editor.opened.isEmpty());

    CalculateMoon();
    Click(idc::kAddTest);
    Click(idc::kViewReport);
    EXPECT_EQ(editor.opened, QStringList{"GT2007_15_141210.qrp"});

    files.answer = QStringLiteral("/elsewhere/with blanks/GT2006_01_000000.qrp");
    view->OnOpenPreviousTestReport();
    EXPECT_EQ(files.lastFilter, "QRP Files (*.qrp)");
    EXPECT_EQ(editor.opened.last(), "/elsewhere/with blanks/GT2006_01_000000.qrp")
        << "the full path, as one argument";
    files.answer.reset();
    view->OnOpenPreviousTestReport();
    EXPECT_EQ(editor.opened.size(), 2) << "cancel opens nothing";
    EXPECT_TRUE(view->m_report.m_reportOpen) << "no report state changes";
    EXPECT_EQ(QDir::currentPath(), folder.path()) << "reports stay in the working folder";
}

} // namespace
} // namespace qlr::test_support
