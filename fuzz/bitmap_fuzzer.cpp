// The picture loader on any bytes: a picture or a refusal, never a write outside a
// buffer. Qt runs offscreen; the loader reads the application's button colour.

#include "qt_layer/wzd_bitmap.h"

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const bool replace : {false, true}) {
        qlr::qt_layer::CWzdBitmap bitmap;
        if (bitmap.LoadDib(bytes, replace)) {
            const QImage& image = bitmap.Image();
            const int rows = bitmap.Height() < 0 ? -bitmap.Height() : bitmap.Height();
            if (image.width() != bitmap.Width() || image.height() != rows) {
                std::fprintf(stderr, "the picture does not have its header's size\n");
                std::abort();
            }
            // Every pixel is drawable: reading each touches the whole image.
            volatile QRgb sum = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    sum = sum + image.pixel(x, y);
                }
            }
        } else if (!bitmap.IsNull()) {
            std::fprintf(stderr, "a refused picture left an image\n");
            std::abort();
        }
    }
    return 0;
}
