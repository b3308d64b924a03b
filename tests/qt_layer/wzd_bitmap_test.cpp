/*
 * Feeds hand-built and compiled-in bitmaps to CWzdBitmap and checks size, palette and single
 * pixels. The helpers lay out a DIB byte by byte, so that a test can alter one header field and
 * see how the loader takes it. The fixture gives the application a known button colour, which is
 * what light grey is replaced with on request. Pixels are masked with 0xFFFFFF to leave the alpha
 * byte out of the comparison.
 */
#include "qt_layer/wzd_bitmap.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace qlr::qt_layer {
namespace {

// DIB fields are little-endian whatever the host is; the caller makes sure that offset + 4 lies
// within data.
void Put32(QByteArray& data, int offset, quint32 value) {
    qToLittleEndian(value, data.data() + offset);
}
void Put16(QByteArray& data, int offset, quint16 value) {
    qToLittleEndian(value, data.data() + offset);
}

// A 4 x 2 picture, 4 bits per pixel, bottom row first: index 1 is light grey, 2 red.
// Top row: grey grey red red; bottom row: red red grey grey.
QByteArray FourBitDib(bool withFileHeader) {
    // Header, 16 colours of 4 bytes and two rows: 40 + 64 + 8 = 112 bytes. A row needs 4 x 4 bits
    // = 2 bytes but is padded to a multiple of 4.
    QByteArray dib(40 + 16 * 4 + 2 * 4, '\0');
    Put32(dib, 0, 40);
    Put32(dib, 4, 4);
    Put32(dib, 8, 2);
    Put16(dib, 12, 1);
    Put16(dib, 14, 4);
    // colour table: blue, green, red, reserved
    const int table = 40;
    dib[table + 4 * 1 + 0] = char(192);
    dib[table + 4 * 1 + 1] = char(192);
    dib[table + 4 * 1 + 2] = char(192);
    dib[table + 4 * 2 + 2] = char(255);
    const int bits = table + 16 * 4;
    // Each byte holds two pixels, so 0x22 is two reds and bytes 2 and 3 of the row stay as
    // padding.
    dib[bits + 0] = char(0x22); // stored first: the bottom row
    dib[bits + 1] = char(0x11);
    dib[bits + 4] = char(0x11); // then the top row
    dib[bits + 5] = char(0x22);
    if (!withFileHeader) {
        return dib;
    }
    QByteArray file("BM");
    // Completes the 14-byte file header. Its size and offset fields stay zero, so the loader has
    // to find the bits from the DIB header itself.
    file.append(QByteArray(12, '\0'));
    return file + dib;
}

// The palette belongs to the whole application, so it is put back after each test to keep the
// button colour from leaking into others.
class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QPalette palette = saved_;
        palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(palette);
    }
    void TearDown() override { QApplication::setPalette(saved_); }
    QPalette saved_;
};

TEST_F(BitmapTest, LightGreyTakesTheButtonFaceOnlyWhenAsked) {
    for (const bool header : {false, true}) {
        CWzdBitmap replaced;
        ASSERT_TRUE(replaced.LoadDib(FourBitDib(header), true));
        EXPECT_EQ(replaced.Width(), 4);
        EXPECT_EQ(replaced.Height(), 2);
        ASSERT_TRUE(replaced.Palette().has_value());
        EXPECT_EQ(replaced.Palette()->size(), 16u);
        EXPECT_EQ(replaced.Image().pixel(0, 0) & 0xFFFFFF, 0x123456u) << "grey drawn as button";
        EXPECT_EQ(replaced.Image().pixel(2, 0) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(replaced.Image().pixel(0, 1) & 0xFFFFFF, 0xFF0000u) << "bottom row first";
        EXPECT_EQ(replaced.Image().pixel(3, 1) & 0xFFFFFF, 0x123456u);

        CWzdBitmap kept;
        ASSERT_TRUE(kept.LoadDib(FourBitDib(header), false));
        EXPECT_EQ(kept.Image().pixel(0, 0) & 0xFFFFFF, 0xC0C0C0u);
        EXPECT_EQ((*kept.Palette())[1] & 0xFFFFFF, 0xC0C0C0u);
    }
}

TEST_F(BitmapTest, ReplacementWorksOnACopy) {
    const QByteArray stored = FourBitDib(false);
    const QByteArray before = stored;
    CWzdBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadDib(stored, true));
    EXPECT_EQ(stored, before);
    ASSERT_TRUE(bitmap.LoadDib(stored, false));
    EXPECT_EQ(bitmap.Image().pixel(0, 0) & 0xFFFFFF, 0xC0C0C0u) << "the second load sees grey";
}

TEST_F(BitmapTest, CalculatePictureLoadsTwiceAsOneBitmap) {
    CWzdBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(143, true));
    ASSERT_TRUE(bitmap.LoadBitmap(143, true));
    EXPECT_EQ(bitmap.Width(), 150);
    EXPECT_EQ(bitmap.Height(), 45);
    EXPECT_EQ(bitmap.Image().size(), QSize(150, 45));
    EXPECT_FALSE(bitmap.Palette().has_value()) << "24 bits per pixel: no colour table";

    CWzdBitmap banner;
    ASSERT_TRUE(banner.LoadBitmap(141, false));
    EXPECT_EQ(banner.Image().size(), QSize(800, 35));
}

TEST_F(BitmapTest, MissingOrDamagedPicturesLeaveNoBitmap) {
    CWzdBitmap bitmap;
    // A good picture is loaded first, so the failed load after it must also clear what the object
    // held.
    ASSERT_TRUE(bitmap.LoadBitmap(143, false));
    EXPECT_FALSE(bitmap.LoadBitmap(999, true));
    EXPECT_TRUE(bitmap.IsNull());
    EXPECT_EQ(bitmap.Width(), 0);

    QByteArray truncated = FourBitDib(false);
    // Takes away the last pixel byte of the final row and its two padding bytes.
    truncated.chop(3);
    EXPECT_FALSE(bitmap.LoadDib(truncated, true));
    EXPECT_FALSE(bitmap.LoadDib(QByteArray("BM"), true));
    QByteArray compressed = FourBitDib(false);
    // Offset 16 is the compression field; 2 stands for run-length coded 4-bit pixels.
    Put32(compressed, 16, 2);
    EXPECT_FALSE(bitmap.LoadDib(compressed, true));
}

// A 2 x 2 picture of direct colours, all red, with a colour table of the given size in
// front of the bits (a header may count colours even without needing them).
QByteArray RedDirectDib(quint16 bitCount, quint32 usedColours) {
    // Rows are rounded up to whole 32-bit words: 2 pixels of 24 bits give (48 + 31) / 32 = 2
    // words, 8 bytes, and 32-bit pixels give 8 as well.
    const int stride = ((2 * bitCount + 31) / 32) * 4;
    QByteArray dib(40 + 4 * static_cast<int>(usedColours) + 2 * stride, '\0');
    Put32(dib, 0, 40);
    Put32(dib, 4, 2);
    Put32(dib, 8, 2);
    Put16(dib, 12, 1);
    Put16(dib, 14, bitCount);
    Put32(dib, 32, usedColours);
    const int bits = 40 + 4 * static_cast<int>(usedColours);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 2; ++x) {
            dib[bits + row * stride + x * (bitCount / 8) + 2] = char(255); // blue, green, red
        }
    }
    return dib;
}

TEST_F(BitmapTest, DirectColourPicturesWithAColourCountKeepTheirPixels) {
    for (const quint16 bits : {quint16(24), quint16(32)}) {
        // The bits start at 40, 48 or 72 for these counts. A loader that ignored the count would
        // read the zeroed table as black pixels.
        for (const quint32 used : {0u, 2u, 8u}) {
            CWzdBitmap bitmap;
            ASSERT_TRUE(bitmap.LoadDib(RedDirectDib(bits, used), true)) << bits << " " << used;
            EXPECT_EQ(bitmap.Image().size(), QSize(2, 2));
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 2; ++x) {
                    EXPECT_EQ(bitmap.Image().pixel(x, y) & 0xFFFFFF, 0xFF0000u)
                        << bits << " bits, " << used << " colours";
                }
            }
            EXPECT_EQ(bitmap.Palette().has_value(), used != 0);
        }
    }
}

TEST_F(BitmapTest, TrueColourPicturesKeepTheirRowOrderAndColours) {
    // 2 x 2: first stored row blue and green, second red and white.
    QByteArray dib = RedDirectDib(24, 0);
    const int bits = 40;
    // Bytes run blue, green, red. The first row names only six values; the last two of its eight
    // are zero and serve as padding.
    const char rowsAsStored[2][8] = {{'\xFF', 0, 0, 0, '\xFF', 0},
                                     {0, 0, '\xFF', '\xFF', '\xFF', '\xFF'}};
    for (int row = 0; row < 2; ++row) {
        dib.replace(bits + 8 * row, 8, QByteArray(rowsAsStored[row], 8));
    }
    for (const bool topDown : {false, true}) {
        // A negative height means that the rows are stored top first; -2 is written as its
        // unsigned bit pattern 0xFFFFFFFE.
        Put32(dib, 8, topDown ? quint32(-2) : 2u);
        CWzdBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadDib(dib, true)) << topDown;
        const QImage& image = bitmap.Image();
        const int first = topDown ? 0 : 1; // where the first stored row is drawn
        EXPECT_EQ(image.pixel(0, first), qRgb(0, 0, 255)) << topDown;
        EXPECT_EQ(image.pixel(1, first), qRgb(0, 255, 0)) << topDown;
        EXPECT_EQ(image.pixel(0, 1 - first), qRgb(255, 0, 0)) << topDown;
        EXPECT_EQ(image.pixel(1, 1 - first), qRgb(255, 255, 255)) << topDown;
    }
}

TEST_F(BitmapTest, CompiledInPicturesMatchQtsOwnReading) {
    for (const int resource : {141, 143}) {
        CWzdBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(resource, false));
        const QImage reference(CWzdBitmap::ResourcePath(resource), "BMP");
        ASSERT_FALSE(reference.isNull());
        // QImage equality also compares the format, so the reference is converted before the
        // comparison.
        EXPECT_EQ(bitmap.Image(), reference.convertToFormat(QImage::Format_RGB32)) << resource;
    }
}

TEST_F(BitmapTest, AbsurdHeadersAreRefused) {
    struct Row {
        const char* what;
        int offset;
        quint32 value;
    };
    // Each row overwrites one 32-bit header field of an otherwise valid picture. The values are
    // picked to upset size arithmetic: 0x80000000 read as a signed height, for instance, has no
    // positive counterpart in 32 bits.
    const Row rows[] = {
        {"huge width", 4, 0x40000000u},           {"huge height", 8, 0x7FFFFFFFu},
        {"most negative height", 8, 0x80000000u}, {"huge header size", 0, 0xFFFFFFF0u},
        {"huge colour count", 32, 0xFFFFFFFFu},   {"zero width", 4, 0u},
    };
    for (const Row& row : rows) {
        QByteArray dib = RedDirectDib(24, 0);
        Put32(dib, row.offset, row.value);
        CWzdBitmap bitmap;
        EXPECT_FALSE(bitmap.LoadDib(dib, true)) << row.what;
        EXPECT_TRUE(bitmap.IsNull()) << row.what;
    }
}

TEST_F(BitmapTest, LoadsFromAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grey.bmp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(FourBitDib(true));
    // Closing flushes the bytes to disk before the loader opens the same path.
    file.close();
    CWzdBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmapFile(path, true));
    EXPECT_EQ(bitmap.Image().pixel(1, 0) & 0xFFFFFF, 0x123456u);
}

} // namespace
} // namespace qlr::qt_layer
