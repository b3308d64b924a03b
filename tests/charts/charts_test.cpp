// The chart windows on the offscreen platform: what each chart shows, checked through the
// chart objects; exports that decode; dark and light themes.

#include "charts/flux_spectrum_window.h"
#include "charts/report_chart_window.h"
#include "gt/g_over_t.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "report/report_text.h"

#include <QAccessible>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <QXmlStreamReader>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace qlr::charts {
namespace {

// Reads the whole file in binary, so the line ends reach the parser as they are on disk. A file
// that cannot be opened gives an empty string and no error; a wrong name therefore shows only
// later, as failed expectations about the chart.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(QLR_FIXTURES) + "/noaa/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the first series with exactly this name, or nullptr. A null result is an answer in its
// own right: the tests use it to show that an observatory without data was not drawn.
QAbstractSeries* Series(QChart* chart, const QString& name) {
    for (QAbstractSeries* series : chart->series()) {
        if (series->name() == name) {
            return series;
        }
    }
    return nullptr;
}

// The cast is unchecked. The series must be non-null and an x-y series, as QLineSeries and
// QScatterSeries both are; a null one crashes here instead of failing an expectation.
QList<QPointF> Points(QAbstractSeries* series) {
    return static_cast<QXYSeries*>(series)->points();
}

// The services and the folder live in the fixture, so they outlast the windows that the test
// bodies create. A window keeps using the same objects: a test can set the file answer after
// building the window and still steer its next dialog. Each test gets a fresh set, and the
// temporary folder is removed with it.
class ChartsTest : public ::testing::Test {
protected:
    qt_layer::ScriptedFileDialogService files;
    qt_layer::ScriptedMessageBoxService messages;
    QTemporaryDir folder;
};

TEST_F(ChartsTest, SpectrumOfARealFileWithTheSegmentAndTheMarker) {
    // The interpolation takes the wanted frequency first, then both frequencies, then both fluxes.
    // Here 2250 MHz lies between 1415 MHz (78) and 2695 MHz (101), so the law needs no extension.
    const SolarSegment segment{
        {1415, 78}, {2695, 101}, 2250, InterpolateSolarFlux(2250, 1415, 2695, 78, 101), ""};
    FluxSpectrumWindow window(files, messages);
    window.Show(BuildFluxSpectrum(Fixture("curind-2025-12-19.txt"), kStationSanVito, segment));
    QChart* chart = window.Chart();
    EXPECT_EQ(chart->title(), "Solar radio flux, San Vito: 2025 Dec 19 2234 UTC");

    // San Vito has five values (no 2800), Sag Hill five, Penticton one; the others none.
    ASSERT_NE(Series(chart, "San Vito"), nullptr);
    EXPECT_EQ(Points(Series(chart, "San Vito")),
              (QList<QPointF>{{1415, 78}, {2695, 101}, {4995, 114}, {8800, 273}, {15400, 528}}));
    EXPECT_EQ(Points(Series(chart, "Sag Hill")).size(), 5);
    EXPECT_EQ(Points(Series(chart, "Penticton")), (QList<QPointF>{{2800, 118}}));
    // The series itself must be missing, not merely empty: Qt's legend would still list an empty
    // one.
    EXPECT_EQ(Series(chart, "Learmonth"), nullptr) << "nothing published, nothing drawn";

    // The chosen observatory stands out.
    const auto* chosen = static_cast<QLineSeries*>(Series(chart, "San Vito"));
    const auto* other = static_cast<QLineSeries*>(Series(chart, "Sag Hill"));
    // The emphasis is relative: the chosen line is wider, and the other one is partly transparent.
    // Neither check fixes an exact width or alpha, so the styling can change as long as that order
    // holds.
    EXPECT_GT(chosen->pen().width(), other->pen().width());
    EXPECT_LT(other->pen().color().alpha(), 255);

    // The marker at the test frequency, at the interpolated flux, labelled.
    auto* marker = static_cast<QScatterSeries*>(Series(chart, "Test frequency"));
    ASSERT_NE(marker, nullptr);
    const double flux = InterpolateSolarFlux(2250, 1415, 2695, 78, 101);
    EXPECT_EQ(marker->points(), (QList<QPointF>{{2250, flux}}));
    // Worked through: log(2250/2695) / log(1415/2695) is about 0.280, (78/101)^0.280 is about
    // 0.930, and 101 times that is about 93.95. The label below pins the same value to six
    // significant digits.
    EXPECT_NEAR(flux, 93.95, 0.01); // 101 (78/101)^(log(2250/2695) / log(1415/2695))
    EXPECT_EQ(marker->pointLabelsFormat(), "2250 MHz: 93.9475 sfu");
    EXPECT_TRUE(marker->pointLabelsVisible());
    // The name carries the segment's two frequencies, so the lookup also checks which pair of
    // values the law was drawn through. With the test frequency inside the segment, the curve runs
    // from one published point to the other.
    const QList<QPointF> law = Points(Series(chart, "Power law (1415-2695 MHz)"));
    ASSERT_FALSE(law.isEmpty());
    EXPECT_EQ(law.front(), QPointF(1415, 78));
    EXPECT_NEAR(law.back().y(), 101, 1e-9);
    // Neither the power law nor the marker takes an observatory's colour.
    const QColor lawColour =
        static_cast<QLineSeries*>(Series(chart, "Power law (1415-2695 MHz)"))->pen().color();
    for (const char* station : {"San Vito", "Sag Hill", "Penticton"}) {
        // rgb() leaves the alpha out. That matters because the observatories not chosen are faded:
        // comparing whole colours would accept two lines of the same hue that differ only in
        // transparency.
        const QColor colour = static_cast<QLineSeries*>(Series(chart, station))->pen().color();
        EXPECT_NE(colour.rgb(), lawColour.rgb()) << station;
        EXPECT_NE(colour.rgb(), marker->color().rgb()) << station;
        for (const char* otherStation : {"San Vito", "Sag Hill", "Penticton"}) {
            // Converting one side to std::string makes this a comparison of text and not of
            // pointers. Each pair is checked in both directions; only a station against itself is
            // skipped.
            if (std::string(station) != otherStation) {
                EXPECT_NE(
                    colour.rgb(),
                    static_cast<QLineSeries*>(Series(chart, otherStation))->pen().color().rgb());
            }
        }
    }

    // Log axes labelled at 1-2-5 steps, not at decades alone.
    QStringList steps;
    // The labels are looked for among the chart's direct children, which also include items of
    // other kinds, hence the dynamic_cast. Text parented to some deeper item would not be found.
    // The labels of both axes end up in one list, so the check below does not tell which axis a
    // number belongs to.
    for (QGraphicsItem* item : chart->childItems()) {
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
            steps << text->text();
        }
    }
    // None of these is a power of ten, so an axis labelled only at decades would fail on all six.
    for (const char* step : {"50", "200", "500", "2000", "5000", "20000"}) {
        EXPECT_TRUE(steps.contains(QString::fromLatin1(step))) << step;
    }

    // "no data" left out and listed; the data as a table.
    EXPECT_EQ(window.Note()->text(),
              "No data (left out): Learmonth: all; San Vito: 2800 MHz; Sag Hill: 2800 MHz; "
              "Penticton: 1415, 2695, 4995, 8800, 15400 MHz; Palehua: all");
    // The rows are 1415, 2695, 2800, 4995, 8800 and 15400 MHz, then the test frequency. Column 0
    // is the frequency, 1 Learmonth and 2 San Vito; so cell (2, 2) is San Vito at 2800 MHz and (6,
    // 2) the interpolated flux under the chosen observatory.
    EXPECT_EQ(window.Table()->rowCount(), 7) << "six frequencies and the interpolated flux";
    EXPECT_EQ(window.Table()->item(2, 2)->text(), "no data");
    EXPECT_EQ(window.Table()->item(6, 2)->text(), "93.9475 (interpolated)");
    EXPECT_TRUE(window.DataText().startsWith("Frequency (MHz)\tLearmonth (sfu)\tSan Vito (sfu)"));
}

TEST_F(ChartsTest, ExtrapolatedSegmentsReachTheTestFrequency) {
    FluxSpectrumWindow window(files, messages);
    // The test frequency of 22000 MHz lies above both points of the segment, so the curve has to
    // run on past 15400 MHz. The flux of 700 need not lie on the law, since only positions along
    // the frequency axis are checked.
    window.Show(BuildFluxSpectrum(Fixture("curind-2025-12-25.txt"), kStationSanVito,
                                  SolarSegment{{8800, 300}, {15400, 560}, 22000, 700, ""}));
    const QList<QPointF> law = Points(Series(window.Chart(), "Power law (8800-15400 MHz)"));
    EXPECT_EQ(law.back().x(), 22000);
    EXPECT_EQ(Points(Series(window.Chart(), "Test frequency")).front().x(), 22000);
    // The marker's label, centred on it, stays on the chart: the marker stands no further
    // than three quarters along the frequency axis.
    const auto* x = static_cast<QLogValueAxis*>(window.Chart()->axes(Qt::Horizontal).front());
    // The position along a log axis is a ratio of logarithms, from 0 at the left end to 1 at the
    // right. On an axis from 1000 to 100000, for example, 22000 stands at log10(22) / 2, about
    // 0.67. The 1e-9 in the limits allows for rounding when the marker sits exactly on one.
    const double along = std::log10(22000 / x->min()) / std::log10(x->max() / x->min());
    EXPECT_LE(along, 0.75 + 1e-9);
    EXPECT_GE(along, 0.25 - 1e-9);
}

TEST_F(ChartsTest, ExportsDecodeAndParse) {
    FluxSpectrumWindow window(files, messages);
    window.Show(BuildFluxSpectrum(Fixture("curind-2025-12-19.txt"), kStationSanVito, {}));
    // Shown first so that the view has its laid-out size, with which the image width is compared.
    // It also gives meaning to the later check that Escape hides the window.
    window.show();
    const QString png = folder.filePath("spectrum.png");
    const QString svg = folder.filePath("spectrum.svg");
    ASSERT_TRUE(window.ExportPng(png));
    ASSERT_TRUE(window.ExportSvg(svg));
    const QImage image(png);
    EXPECT_FALSE(image.isNull());
    // The chart as shown, and beneath it the note of what was left out.
    EXPECT_EQ(image.width(), window.View()->width());
    EXPECT_GT(image.height(), window.View()->height());
    // At a chosen size, for a report page.
    window.ExportSizeBox()->setCurrentText(QStringLiteral("1600 x 1000"));
    // This writes over the first PNG, so the new width can only come from the second export. The
    // chosen height is the chart's alone: the note adds to it, hence more than 1000.
    ASSERT_TRUE(window.ExportPng(png, nullptr, window.ExportSize()));
    const QImage large(png);
    EXPECT_EQ(large.width(), 1600);
    EXPECT_GT(large.height(), 1000);
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    bool sawSvg = false;
    // The loop runs to the end of the document or to the first error, and the error is examined
    // only afterwards. A file cut short after its opening svg tag therefore still fails, although
    // the tag was seen.
    while (!xml.atEnd()) {
        xml.readNext();
        sawSvg = sawSvg || (xml.isStartElement() && xml.name() == QLatin1String("svg"));
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(sawSvg);

    // Through the button: a name typed without its suffix gets it.
    files.answer = folder.filePath("typed");
    // The button is found by the name that assistive tools read. If no button carried it, nothing
    // would be clicked, and the missing file would fail the check after the loop.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->accessibleName() == "Export as SVG") {
            button->click();
        }
    }
    EXPECT_TRUE(QFile::exists(folder.filePath("typed.svg")));
    EXPECT_EQ(files.lastFilter, "SVG images (*.svg)");
    EXPECT_TRUE(messages.shown().empty());
    // A window of its own to assistive tools, with its title.
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
    EXPECT_EQ(frame->role(), QAccessible::Dialog);
    EXPECT_EQ(frame->text(QAccessible::Name), "Solar flux spectrum");
    EXPECT_FALSE(window.isModal());

    // Keys: Enter presses the focused button, Escape closes the window.
    QApplication::setActiveWindow(&window);
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->accessibleName() == "Copy data") {
            // Cleared first, so that the text found afterwards can only have come from this key
            // press.
            QApplication::clipboard()->clear();
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
            EXPECT_EQ(QApplication::clipboard()->text(), window.DataText());
        }
    }
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());

    // A folder that does not exist: said, with the system's reason.
    QString error;
    EXPECT_FALSE(window.ExportPng(folder.filePath("none/x.png"), &error));
    // The whole message is compared: the action, the full path, then the system's reason. The
    // error comes back through the pointer, so the caller decides how to show it.
    EXPECT_EQ(error,
              "cannot write " + folder.filePath("none/x.png") + ": No such file or directory");
    EXPECT_FALSE(window.ExportSvg(folder.filePath("none/x.svg"), &error));
    EXPECT_TRUE(error.endsWith(": No such file or directory")) << error.toStdString();
}

TEST_F(ChartsTest, ReportChartOneSeriesPerSourceAndPolarization) {
    // Source, frequency and polarization keep their defaults, which the assertions below show to
    // be the Sun, 2250 MHz and RHCP.
    TestSetup sun;
    sun.m_antennaId = "GS-13M";
    sun.m_fluxText = {"100", "120", "", "", "", ""};
    ComputationState sunState;
    // The fluxes are given twice, as text in the setup and as numbers in the state, and the two
    // must agree because the report entry is made from both. The G/T has to be computed before the
    // entry is written.
    sunState.m_fluxValue = {100, 120, 0, 0, 0, 0};
    sunState.m_fluxInterval = 1;
    SolarGt(sun, sunState);
    TestSetup moon;
    moon.m_source = kSourceMoon;
    moon.m_noiseDelta = 1.0f;
    moon.m_antennaId = "Troms\xC3\xB8-2"; // as the form writes it: UTF-8
    moon.m_polarization = kPolarizationLhcp;
    moon.m_frequency = 8400;
    ComputationState moonState;
    LunarGt(moon, moonState);
    // Three entries, two of them from the same Sun setup. The last one is spoiled below, which is
    // why the Sun series has to end up with one point and the note has to count two tests and one
    // entry left out.
    std::string text = ReportHeader("r.qrp") +
                       TestEntry(sun, sunState, "UTC:Sat Dec 15 14:30:07 2007", "") +
                       TestEntry(moon, moonState, "UTC:Sat Dec 15 14:31:07 2007", "") +
                       TestEntry(sun, sunState, "UTC:Sat Dec 15 14:32:07 2007", "");
    // A hand edit spoils the last entry.
    text.replace(text.rfind("G/T Calculation"), 15, "G/T guess");
    const QString path = folder.filePath("r.qrp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    // Closed before loading, so that the buffered bytes are in the file when the window reads it.
    file.close();

    ReportChartWindow window(files, messages);
    QString error;
    ASSERT_TRUE(window.Load(path, &error)) << error.toStdString();
    QChart* chart = window.Chart();
    EXPECT_EQ(chart->title(), "G/T by frequency: r.qrp");
    ASSERT_EQ(chart->series().size(), 2);
    // Set a little apart from other sources at the same frequency, at its own G/T.
    const QList<QPointF> sunPoints = Points(Series(chart, "Sun RHCP"));
    ASSERT_EQ(sunPoints.size(), 1);
    const auto* x = static_cast<QValueAxis*>(chart->axes(Qt::Horizontal).front());
    // The sideways shift may be at most 2 % of the axis span: on an axis 7000 MHz wide, that is
    // 140 MHz.
    EXPECT_NEAR(sunPoints.front().x(), 2250, 0.02 * (x->max() - x->min()));
    // Compared without a tolerance because the value is read back from the decimal text of the
    // report and not taken from the computed state.
    EXPECT_EQ(sunPoints.front().y(), 22.2246);
    auto* moonSeries = static_cast<QXYSeries*>(Series(chart, "Moon LHCP"));
    ASSERT_NE(moonSeries, nullptr);
    // Each source its colour and shape; LHCP open, RHCP filled.
    auto* sunScatter = static_cast<QScatterSeries*>(Series(chart, "Sun RHCP"));
    auto* moonScatter = static_cast<QScatterSeries*>(moonSeries);
    EXPECT_NE(sunScatter->borderColor(), moonScatter->borderColor());
    EXPECT_NE(sunScatter->markerShape(), moonScatter->markerShape());
    // An open marker has a fully transparent fill and only its outline shows the source's colour.
    // That is why the sources are told apart by border colour above.
    EXPECT_EQ(moonScatter->color().alpha(), 0);
    EXPECT_EQ(sunScatter->color().alpha(), 255);
    EXPECT_EQ(moonSeries->points().size(), 1);
    // The text gives the tested frequency, 8400 MHz, although the point may be drawn a little
    // beside it. The identifier's two UTF-8 bytes must come out as one letter.
    EXPECT_TRUE(window.PointText(moonSeries, moonSeries->points().front())
                    .startsWith(QStringLiteral("Troms\u00f8-2\nMoon, 8400 MHz, LHCP, ")));
    EXPECT_EQ(window.Note()->text(),
              "2 tests; 1 entries could not be read (edited by hand?) and are left out.");
    EXPECT_EQ(window.Table()->rowCount(), 2);

    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(window.Note());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(QAccessible::Name), window.Note()->text()) << "the note is read out";

    EXPECT_FALSE(window.Load(folder.filePath("none.qrp"), &error));
    EXPECT_TRUE(error.endsWith("No such file or directory")) << error.toStdString();
    // A 0-byte file and another kind of text are not reports, and say so.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("just some notes\n")}) {
        QFile other(folder.filePath("other.qrp"));
        // Opening for writing empties the file, so the second pass does not see what the first one
        // left.
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(bytes);
        other.close();
        EXPECT_FALSE(window.Load(folder.filePath("other.qrp"), &error));
        EXPECT_TRUE(error.endsWith(": not a report (it holds no test entry)"))
            << error.toStdString();
    }
    // Three loads have failed by now. A failed load must leave the earlier report in place.
    EXPECT_EQ(window.Path(), path) << "the report shown stays";
}

TEST_F(ChartsTest, DarkDesktopsGetTheDarkTheme) {
    ReportChartWindow window(files, messages);
    EXPECT_EQ(window.Chart()->theme(), QChart::ChartThemeLight);
    // Starts from the window's own palette, so that only the two roles set here differ.
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    window.setPalette(dark);
    // Qt delivers the palette change within setPalette, so the theme can be checked without
    // running the event loop.
    EXPECT_EQ(window.Chart()->theme(), QChart::ChartThemeDark);
}

} // namespace
} // namespace qlr::charts
