#include "wzd_bitmap.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QResource>
#include <QtEndian>
#include <cstring>

namespace qlr::qt_layer {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kMinInfoHeaderSize = 40;
constexpr quint32 kMaxInfoHeaderSize = 124; // the largest header the format has
// Far beyond any picture of ours, and small enough that no size computed here overflows.
constexpr qint32 kMaxSide = 16384;
constexpr QRgb kLightGrey = 0xC0C0C0;

template <class T> T Read(QByteArrayView data, qsizetype offset) {
    T value;
    std::memcpy(&value, data.data() + offset, sizeof value);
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
    if (path.startsWith(u':')) {
        // A compiled-in picture is read where it lies (stored uncompressed), not copied.
        const QResource resource(path);
        if (resource.isValid()) {
            return LoadDib(resource.uncompressedData(), replaceLightGrey);
        }
    }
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
    // Only read: the resource itself is never changed.
    QByteArrayView data(stored);
    if (data.startsWith("BM")) {
        data = data.size() > kFileHeaderSize ? data.sliced(kFileHeaderSize) : QByteArrayView();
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
    if (headerSize < kMinInfoHeaderSize || headerSize > kMaxInfoHeaderSize || width <= 0 ||
        width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide ||
        compression != 0 ||
        !(bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32)) {
        return false;
    }
    const quint32 colours = usedColours ? usedColours : (bitCount <= 8 ? 1u << bitCount : 0u);
    if (colours > 256) {
        return false;
    }
    // With the sides bounded above, none of these products can overflow.
    const qsizetype tableOffset = headerSize;
    const qsizetype bitsOffset = tableOffset + 4 * static_cast<qsizetype>(colours);
    const qsizetype rows = height < 0 ? -static_cast<qsizetype>(height) : height;
    const qsizetype stride = ((static_cast<qsizetype>(width) * bitCount + 31) / 32) * 4;
    if (bitsOffset + stride * rows > data.size()) {
        return false;
    }

    std::vector<QRgb> table;
    if (colours) {
        const QRgb buttonFace = QApplication::palette().color(QPalette::Button).rgb();
        for (quint32 i = 0; i < colours; ++i) {
            const auto* entry = reinterpret_cast<const uchar*>(data.data() + tableOffset + 4 * i);
            QRgb rgb = qRgb(entry[2], entry[1], entry[0]); // stored blue, green, red
            if (replaceLightGrey && (rgb & 0xFFFFFF) == kLightGrey) {
                rgb = buttonFace;
            }
            table.push_back(rgb);
        }
    }

    QImage image;
    if (bitCount == 24) {
        // Rows of blue, green and red bytes: an image format of Qt's own once the bytes of
        // each pixel are swapped, converted as they lie with no reader (the pictures of the
        // main form are of this kind). Qt converts red-green-blue bytes the fastest.
        const QImage asStored(reinterpret_cast<const uchar*>(data.data() + bitsOffset), width,
                              static_cast<int>(rows), stride, QImage::Format_RGB888);
        // Stored bottom row first unless the height is negative.
        QImage copy = height > 0 ? asStored.mirrored() : asStored.copy();
        image = std::move(copy).rgbSwapped().convertToFormat(QImage::Format_RGB32);
    } else {
        // Qt's reader decodes the pixels; it wants a file header that says where they are.
        QByteArray file(kFileHeaderSize, '\0');
        file[0] = 'B';
        file[1] = 'M';
        qToLittleEndian(static_cast<quint32>(kFileHeaderSize + data.size()), file.data() + 2);
        qToLittleEndian(static_cast<quint32>(kFileHeaderSize + bitsOffset), file.data() + 10);
        file.append(data);
        if (!image.loadFromData(file, "BMP") || image.width() != width || image.height() != rows) {
            return false;
        }
    }
    if (bitCount <= 8) {
        // The table with light grey replaced, and no index beyond it (it would be drawn
        // from outside the table).
        image = image.convertToFormat(QImage::Format_Indexed8);
        image.setColorTable(QList<QRgb>(table.begin(), table.end()));
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                if (line[x] >= colours) {
                    line[x] = 0;
                }
            }
        }
    } else {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (colours) {
        palette_ = table;
    }
    image_ = image;
    width_ = width;
    height_ = height;
    return true;
}

} // namespace qlr::qt_layer
