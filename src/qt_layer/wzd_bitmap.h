#pragma once

// A picture loaded from a device-independent bitmap resource: header, colour table and
// pixel bits. Light grey in the colour table can stand for the button face, so that a
// picture blends with buttons in any colour scheme.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

namespace qlr::qt_layer {

class CWzdBitmap {
public:
    // Bitmap resource number -> ":/bitmaps/<number>.bmp".
    static QString ResourcePath(int resource);

    bool LoadBitmap(int resource, bool replaceLightGrey);
    bool LoadBitmapFile(const QString& path, bool replaceLightGrey);
    // A BITMAPINFOHEADER, colour table and bits; a "BM" file header in front is skipped.
    bool LoadDib(const QByteArray& data, bool replaceLightGrey);

    bool IsNull() const { return image_.isNull(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const QImage& Image() const { return image_; }
    // The picture's colours; none for a picture without a colour table.
    const std::optional<std::vector<QRgb>>& Palette() const { return palette_; }

private:
    void Clear();

    QImage image_;
    int width_ = 0;
    int height_ = 0;
    std::optional<std::vector<QRgb>> palette_;
};

} // namespace qlr::qt_layer
