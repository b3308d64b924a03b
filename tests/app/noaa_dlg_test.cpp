/*
 * Checks the viewer of the NOAA data file: what it shows with and without a file, and how it
 * closes. Each test has its own temporary folder, and a file must be written there before the
 * viewer is constructed.
 */
#include "app/noaa_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qlr {
namespace {

class NoaaViewerTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    void Write(const QByteArray& bytes) {
        QFile file(QDir(folder.path()).filePath("noaadata.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(NoaaViewerTest, MissingFileSaysNoDataAvailable) {
    Cnoaa viewer(nullptr, folder.path());
    EXPECT_EQ(viewer.m_fileText, "No data available");
    EXPECT_EQ(viewer.Edit()->toPlainText(), "No data available");
    EXPECT_EQ(viewer.windowTitle(), "NOAA Flux Data File");
    // NOAA's columns line up only when every character is as wide as every other; a font
    // can be so without fontconfig flagging it fixed-pitch, so measure instead.
    const QFontMetricsF metrics(viewer.Edit()->font());
    const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
    for (const char c : std::string(" -0123456789iIlW.:#")) {
        EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(c)), width) << c;
    }
}

TEST_F(NoaaViewerTest, ShowsTheFirstLinesAndReshowsThemOnFocus) {
    QByteArray text;
    for (int i = 1; i <= 30; ++i) {
        text += "line " + QByteArray::number(i) + "\r\n";
    }
    Write(text);
    Cnoaa viewer(nullptr, folder.path());
    EXPECT_EQ(viewer.m_fileText.substr(0, 18), "line 1\r\r\nline 2\r\r\n");
    // Splitting 19 lines that each end in a newline gives 20 pieces, the last one empty.
    EXPECT_EQ(viewer.Edit()->toPlainText().split('\n').size(), 20) << "19 lines and the end";
    viewer.show();
    viewer.Edit()->setPlainText("changed");
    QFocusEvent focus(QEvent::FocusIn);
    // The event is sent straight to the editor, so the test needs no real keyboard focus.
    QApplication::sendEvent(viewer.Edit(), &focus);
    EXPECT_TRUE(viewer.Edit()->toPlainText().startsWith("line 1\nline 2\n"));
}

TEST_F(NoaaViewerTest, EnterAndEscapeEndIt) {
    Write("x\n");
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        Cnoaa viewer(nullptr, folder.path());
        // exec blocks, so the key press is scheduled first and arrives inside the dialog's own
        // loop.
        QTimer::singleShot(50, [&viewer, key] { QTest::keyClick(viewer.Edit(), key); });
        const int result = viewer.exec();
        EXPECT_EQ(result, key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
    }
}

} // namespace
} // namespace qlr
