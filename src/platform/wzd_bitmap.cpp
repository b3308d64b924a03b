/*
 * Decodes uncompressed bitmaps into a QImage and keeps their colour table. A resource number
 * becomes a path, the path's bytes are read, and LoadDib does the decoding for both ways in. It
 * clears the object first and stores results only after the header and sizes have passed their
 * checks, so a failed load leaves no earlier picture behind. On request, light grey table entries
 * take the button colour of the current palette.
 */
#include "wzd_bitmap.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QtEndian>
#include <cstring>

namespace qlr::platform {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kMinInfoHeaderSize = 40;
constexpr QRgb kLightGrey = 0xC0C0C0;

// Copies the bytes because a pointer cast would demand alignment. The caller must know that the
// value lies within the data: LoadDib's minimum of 40 bytes covers its last field, at bytes 32 to
// 35.
template <class T> T Read(const QByteArray& data, qsizetype offset) {
    T value;
    std::memcpy(&value, data.constData() + offset, sizeof value);
    return qFromLittleEndian(value);
}

} // namespace

QString CWzdBitmap::ResourcePath(int resource) {
    return QStringLiteral(":/bitmaps/%1.bmp").arg(resource);
}

bool CWzdBitmap::LoadBitmap(int resource, bool replaceLightGrey) {
    return LoadBitmapFile(ResourcePath(resource), replaceLightGrey);
}

bool CWzdBitmap::LoadBitmapFile(const QString& path, bool replaceLightGrey) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Clear();
        return false;
    }
    return LoadDib(file.readAll(), replaceLightGrey);
}

void CWzdBitmap::Clear() {
    image_ = QImage();
    width_ = 0;
    height_ = 0;
    palette_.reset();
}

bool CWzdBitmap::LoadDib(const QByteArray& stored, bool replaceLightGrey) {
    Clear();
    // Work on a copy: the resource itself is never changed.
    QByteArray data = stored;
    // The file header is optional; without it the info header starts at offset 0 either way, as
    // the reads below expect.
    if (data.startsWith("BM")) {
        data.remove(0, kFileHeaderSize);
    }
    if (data.size() < kMinInfoHeaderSize) {
        return false;
    }
    const auto headerSize = Read<quint32>(data, 0);
    const auto width = Read<qint32>(data, 4);
    const auto height = Read<qint32>(data, 8);
    const auto bitCount = Read<quint16>(data, 14);
    const auto compression = Read<quint32>(data, 16);
    const auto usedColours = Read<quint32>(data, 32);
    // A negative height is accepted, as it marks rows stored from the top down. Compressed data is
    // refused because the loop below reads plain pixels.
    if (headerSize < kMinInfoHeaderSize || width <= 0 || height == 0 || compression != 0 ||
        !(bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32)) {
        return false;
    }
    // A count of 0 stands for the full table of the depth: 2, 16 or 256 entries for 1, 4 or 8
    // bits, none for 24 or 32.
    const quint32 colours = usedColours ? usedColours : (bitCount <= 8 ? 1u << bitCount : 0u);
    const qsizetype tableOffset = headerSize;
    const qsizetype bitsOffset = tableOffset + 4 * static_cast<qsizetype>(colours);
    const int rows = height < 0 ? -height : height;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
    // = 3, so 12 bytes hold the 9 in use.
    const qsizetype stride = ((static_cast<qsizetype>(width) * bitCount + 31) / 32) * 4;
    // The pixel loop does not check its reads again, so the declared table and rows have to fit in
    // the bytes present.
    if (colours > 256 || bitsOffset + stride * rows > data.size()) {
        return false;
    }

    if (colours) {
        // Taken at load time: a later palette change does not reach an image already decoded.
        const QRgb buttonFace = QApplication::palette().color(QPalette::Button).rgb();
        std::vector<QRgb> table;
        for (quint32 i = 0; i < colours; ++i) {
            const auto* entry =
                reinterpret_cast<const uchar*>(data.constData() + tableOffset + 4 * i);
            QRgb rgb = qRgb(entry[2], entry[1], entry[0]); // stored blue, green, red
            // qRgb sets the alpha byte to FF, so it is masked off before the comparison.
            if (replaceLightGrey && (rgb & 0xFFFFFF) == kLightGrey) {
                rgb = buttonFace;
            }
            table.push_back(rgb);
        }
        palette_ = table;
    }

    QImage image(width, rows, colours ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (colours) {
        image.setColorTable(QList<QRgb>(palette_->begin(), palette_->end()));
    }
    for (int y = 0; y < rows; ++y) {
        // Positive heights are stored bottom row first.
        const int stored_row = height > 0 ? rows - 1 - y : y;
        const auto* src =
            reinterpret_cast<const uchar*>(data.constData() + bitsOffset + stride * stored_row);
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 7 -
                // 2 = 5.
                dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
                break;
            case 4:
                // The even pixel is the high half of the byte: x = 4 takes the upper four bits of
                // byte 2, x = 5 the lower four.
                dst[x] = (src[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
                break;
            case 8:
                dst[x] = src[x];
                break;
            case 24:
                reinterpret_cast<QRgb*>(dst)[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            default:
                // The fourth byte is ignored; the pixel becomes opaque.
                reinterpret_cast<QRgb*>(dst)[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
                break;
            }
        }
        if (colours) {
            // An index beyond the table would read outside it when drawn.
            for (int x = 0; x < width; ++x) {
                if (dst[x] >= colours) {
                    dst[x] = 0;
                }
            }
        }
    }
    image_ = image;
    width_ = width;
    // Keeps the header's sign, whereas the image itself has the positive row count.
    height_ = height;
    return true;
}

} // namespace qlr::platform
