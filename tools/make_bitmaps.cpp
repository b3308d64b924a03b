// Draws the form's two pictures into res/bitmaps as 24-bit bitmaps: 141.bmp, the 800 x 35
// banner, and 143.bmp, the 150 x 45 picture of the Calculate button. (The application
// icon is res/icons/quillary.svg; tools/make_icons.sh renders its PNG sizes.)
// Run: QT_QPA_PLATFORM=offscreen build/tools/qlr_make_bitmaps res

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor kDarkBlue(0x00, 0x00, 0x80);

QImage Banner() {
    QImage image(800, 35, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 800, 0);
    gradient.setColorAt(0.00, QColor(0x40, 0x70, 0xE0));
    gradient.setColorAt(0.25, Qt::white);
    gradient.setColorAt(0.50, QColor(0xE0, 0x40, 0x40));
    gradient.setColorAt(0.75, Qt::white);
    gradient.setColorAt(1.00, QColor(0x40, 0xB0, 0x50));
    p.fillRect(image.rect(), gradient);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kDarkBlue);
    p.drawText(QRect(12, 0, 300, 35), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillary"));

    // A dish antenna on its mount, looking up to the left.
    p.setPen(QPen(kDarkBlue, 2));
    p.setBrush(Qt::white);
    p.translate(760, 17);
    p.rotate(-35);
    QPainterPath dish;
    dish.moveTo(-14, -6);
    dish.quadTo(0, 14, 14, -6);
    dish.closeSubpath();
    p.drawPath(dish);
    p.drawLine(0, 4, 0, -10); // feed support
    p.drawEllipse(QPointF(0, -11), 2, 2);
    p.resetTransform();
    p.drawLine(762, 24, 756, 33); // mount
    p.drawLine(762, 24, 768, 33);
    p.drawLine(750, 33, 774, 33);
    return image;
}

QImage CalculateButton() {
    QImage image(150, 45, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0xFF, 0x00));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kDarkBlue);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Calculate"));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("res");
    const bool ok = Banner().save(folder + QStringLiteral("/bitmaps/141.bmp"), "BMP") &&
                    CalculateButton().save(folder + QStringLiteral("/bitmaps/143.bmp"), "BMP");
    if (!ok) {
        std::fprintf(stderr, "qlr_make_bitmaps: cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    return 0;
}
