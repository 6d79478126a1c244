#include "playback/tq_image_widget.h"

#include <algorithm>
#include <cmath>

#include <QImageReader>

namespace {

// Rebuilt by every adjustment; the GUI thread is the only user.
int brightnessTable[256];
int contrastTable[256];

void buildTables(int brightness, int contrast)
{
    for (int j = 0; j < 256; ++j) {
        brightnessTable[j] = std::clamp(j + brightness * 255 / 100, 0, 255);
        contrastTable[j] = std::clamp(contrast * (j - 127) / 100 + 127, 0, 255);
    }
}

bool isWalkable32(QImage::Format format)
{
    // Both keep one pixel in a quint32 as 0xAARRGGBB; the premultiplied form
    // is converted, since its colour bytes are not the picture's colours.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

} // namespace

TQImageWidget::TQImageWidget()
    : QGraphicsView(static_cast<QWidget *>(nullptr))
{
    setScene(&scene);
    scene.addItem(&pixmapItem);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
}

TQImageWidget::~TQImageWidget()
{
    // The item and the scene are members: take them apart here, in order,
    // so neither deletes the other and the view holds no dangling scene.
    scene.removeItem(&pixmapItem);
    setScene(nullptr);
}

bool TQImageWidget::loadImage(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    sourceImage = image;
    pixmapItem.setPixmap(QPixmap::fromImage(sourceImage));
    return true;
}

void TQImageWidget::fitToView()
{
    fitInView(&pixmapItem, Qt::IgnoreAspectRatio);
    minScale = transform().m11();
}

void TQImageWidget::scaleView(double factor)
{
    const double m11 = transform().m11();
    if (m11 * factor > maxScale)
        return;
    if (factor * m11 < minScale) {
        fitToView();
        return;
    }
    scale(factor, factor);
}

QPixmap TQImageWidget::adjustedPixmap(int brightness, int contrast)
{
    QImage copy = sourceImage;
    if (brightness > 0 && contrast > 0 && contrast != 100 && !copy.isNull()) {
        if (!isWalkable32(copy.format()))
            copy = copy.convertToFormat(QImage::Format_ARGB32);
        buildTables(brightness, contrast);
        const int width = copy.width();
        for (int y = 0; y < copy.height(); ++y) {
            // scanLine() detaches the copy from the source picture.
            auto *line = reinterpret_cast<quint32 *>(copy.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const quint32 p = line[x];
                const quint32 r = contrastTable[brightnessTable[(p >> 16) & 0xff]];
                const quint32 g = contrastTable[brightnessTable[(p >> 8) & 0xff]];
                const quint32 b = contrastTable[brightnessTable[p & 0xff]];
                line[x] = 0xff000000u | (r << 16) | (g << 8) | b;
            }
        }
    }
    return QPixmap::fromImage(copy);
}

void TQImageWidget::applySliderValue(int value)
{
    // In double precision and in this order: the slider positions 29, 57 and
    // 58 give contrast 157, 213 and 215, not 100 + 2 * value.
    const int brightness = static_cast<int>(std::trunc(value / 100.0 * 30));
    const int contrast = 100 - static_cast<int>(std::trunc(value / 100.0 * (-200)));
    pixmapItem.setPixmap(adjustedPixmap(brightness, contrast));
}

QPixmap TQImageWidget::pixmap() const
{
    return pixmapItem.pixmap();
}

QSize TQImageWidget::sizeHint() const
{
    return QSize(400, 400);
}
