#include <algorithm>
#include <functional>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "playback/tq_graphic_dialog.h"
#include "playback/tq_image_widget.h"
#include "playback/tq_released_slider.h"
#include "services/tq_tool_button.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

namespace {

// Every value 0..255 in each channel, in three differently mixed rows, so a
// wrong table entry or a swapped channel shows.
QImage gradientPicture()
{
    QImage image(256, 3, QImage::Format_RGB32);
    for (int j = 0; j < 256; ++j) {
        image.setPixel(j, 0, qRgb(j, j, j));
        image.setPixel(j, 1, qRgb(j, 255 - j, (j * 37) & 255));
        image.setPixel(j, 2, qRgb((j * 91) & 255, j, 128));
    }
    return image;
}

// The adjustment for one channel, written out from the two tables' rules.
int adjustedChannel(int x, int brightness, int contrast)
{
    const int lit = std::clamp(x + brightness * 255 / 100, 0, 255);
    return std::clamp(contrast * (lit - 127) / 100 + 127, 0, 255);
}

// Compares `shown` with `source` run through the adjustment; the first
// difference, or empty.
QString adjustmentMismatch(const QImage &source, const QImage &shown, int brightness, int contrast)
{
    if (shown.size() != source.size())
        return QStringLiteral("size %1x%2").arg(shown.width()).arg(shown.height());
    const QImage out = shown.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb in = source.pixel(x, y);
            const QRgb expected = qRgba(adjustedChannel(qRed(in), brightness, contrast),
                                        adjustedChannel(qGreen(in), brightness, contrast),
                                        adjustedChannel(qBlue(in), brightness, contrast), 255);
            if (out.pixel(x, y) != expected)
                return QStringLiteral("pixel (%1,%2): %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(out.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(expected, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Mean absolute channel difference of two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

// A frame shaped like a capture: 1280x720 with coarse detail, as JPEG.
QString writeFrame(const QString &folder, const QString &name, const QSize &size = QSize(1280, 720))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x / 40) * 8 % 256, (y / 30) * 10 % 256, 90));
    const QString path = folder + QLatin1Char('/') + name;
    return image.save(path, "JPG") ? path : QString();
}

} // namespace

class tst_TQGraphicDialog : public QObject
{
    Q_OBJECT

private slots:
    void sliderValues_data();
    void sliderValues();
    void adjustmentTables_data();
    void adjustmentTables();
    void otherPixelFormats_data();
    void otherPixelFormats();
    void loadImage();
    void opensFitted();
    void zoomSteps();
    void zoomNeedsPanelButton();
    void sliderReleaseAdjusts();
    void resultCodes_data();
    void resultCodes();
    void saveAdjustedImage();
    void saveAdjustedImageKeepsCapture_data();
    void saveAdjustedImageKeepsCapture();
};

void tst_TQGraphicDialog::sliderValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("brightness"); // -1: the picture stays as read
    QTest::addColumn<int>("contrast");

    QTest::newRow("0 leaves the picture") << 0 << -1 << 0;
    QTest::newRow("1 has brightness 0") << 1 << -1 << 0;
    QTest::newRow("3 has brightness 0") << 3 << -1 << 0;
    QTest::newRow("4 is the first change") << 4 << 1 << 108;
    QTest::newRow("29 rounds down in double") << 29 << 8 << 157;
    QTest::newRow("50") << 50 << 15 << 200;
    QTest::newRow("57 rounds down in double") << 57 << 17 << 213;
    QTest::newRow("58 rounds down in double") << 58 << 17 << 215;
    QTest::newRow("100 is the strongest") << 100 << 30 << 300;
}

void tst_TQGraphicDialog::sliderValues()
{
    QFETCH(int, value);
    QFETCH(int, brightness);
    QFETCH(int, contrast);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the picture");
    const QImage source = gradientPicture();
    const QString path = dir.filePath(QStringLiteral("gradient.png"));
    QVERIFY(source.save(path));

    TQImageWidget view;
    QVERIFY(view.loadImage(path));
    view.applySliderValue(value);
    const QImage shown = view.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    if (brightness < 0) {
        QCOMPARE(shown, source);
    } else {
        const QString mismatch = adjustmentMismatch(source, shown, brightness, contrast);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
}

void tst_TQGraphicDialog::adjustmentTables_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");

    // Brightness 30 adds 76 first; contrast 300 then sends 0..84 to 0 and
    // 170..255 to 255.
    QTest::newRow("300: 0 stays black") << 30 << 300 << 0 << 0;
    QTest::newRow("300: 8+76=84 is black") << 30 << 300 << 8 << 0;
    QTest::newRow("300: 9+76=85 is the first above") << 30 << 300 << 9 << 1;
    QTest::newRow("300: 93+76=169 is the last below") << 30 << 300 << 93 << 253;
    QTest::newRow("300: 94+76=170 is white") << 30 << 300 << 94 << 255;
    QTest::newRow("300: 255 stays white") << 30 << 300 << 255 << 255;
    QTest::newRow("108: dark end truncates toward zero") << 1 << 108 << 0 << 0;
    QTest::newRow("108: 200+2 spreads to 208") << 1 << 108 << 200 << 208;
    QTest::newRow("brightness 0 changes nothing") << 0 << 300 << 200 << 200;
    QTest::newRow("contrast 100 changes nothing") << 30 << 100 << 200 << 200;
    QTest::newRow("contrast 0 changes nothing") << 30 << 0 << 200 << 200;
}

void tst_TQGraphicDialog::adjustmentTables()
{
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    QFETCH(int, input);
    QFETCH(int, output);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the picture");
    QImage source(4, 2, QImage::Format_RGB32);
    source.fill(qRgb(input, input, input));
    const QString path = dir.filePath(QStringLiteral("flat.png"));
    QVERIFY(source.save(path));

    TQImageWidget view;
    QVERIFY(view.loadImage(path));
    const QImage out = view.adjustedPixmap(brightness, contrast).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(out.size(), source.size());
    QCOMPARE(out.pixel(3, 1), qRgb(output, output, output));
    // The source picture is never changed: the same call again gives the same.
    QCOMPARE(view.adjustedPixmap(brightness, contrast).toImage().convertToFormat(QImage::Format_RGB32), out);
}

void tst_TQGraphicDialog::otherPixelFormats_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("writtenFormat");
    QTest::addColumn<int>("readFormat"); // what the reader gives, checked first

    QTest::newRow("colour JPEG (as captured)") << "c.jpg" << int(QImage::Format_RGB32) << int(QImage::Format_RGB32);
    QTest::newRow("grey JPEG") << "g.jpg" << int(QImage::Format_Grayscale8) << int(QImage::Format_Grayscale8);
    QTest::newRow("grey PNG") << "g.png" << int(QImage::Format_Grayscale8) << int(QImage::Format_Grayscale8);
    QTest::newRow("16-bit grey PNG") << "g16.png" << int(QImage::Format_Grayscale16) << int(QImage::Format_Grayscale16);
    QTest::newRow("palette PNG") << "i.png" << int(QImage::Format_Indexed8) << int(QImage::Format_Indexed8);
    QTest::newRow("1-bit PBM") << "m.pbm" << int(QImage::Format_Mono) << int(QImage::Format_Mono);
    QTest::newRow("PNG with alpha") << "a.png" << int(QImage::Format_ARGB32) << int(QImage::Format_ARGB32);
}

// A picture that does not decode to 32-bit pixels is converted before the
// walk, and every adjusted picture is opaque.
void tst_TQGraphicDialog::otherPixelFormats()
{
    QFETCH(QString, fileName);
    QFETCH(int, writtenFormat);
    QFETCH(int, readFormat);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the picture");
    QImage picture(64, 24, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 10, 255 - x * 4, 40 + y * 8));
    const QString path = dir.filePath(fileName);
    QVERIFY(picture.convertToFormat(QImage::Format(writtenFormat)).save(path));
    const QImage decoded = QImageReader(path).read();
    QCOMPARE(int(decoded.format()), readFormat);

    TQImageWidget view;
    QVERIFY(view.loadImage(path));
    const QImage shown = view.adjustedPixmap(30, 300).toImage();
    const QString mismatch = adjustmentMismatch(decoded, shown, 30, 300);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void tst_TQGraphicDialog::loadImage()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the pictures");
    QImage wide(64, 32, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    const QString good = dir.filePath(QStringLiteral("good.jpg"));
    QVERIFY(wide.save(good));
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QVERIFY(fixture::writeFile(broken, QByteArray("\xff\xd8\xff") + " not a picture"));
    // The camera-independent case of an orientation tag: stored wide, shown tall.
    const QString turned = dir.filePath(QStringLiteral("turned.jpg"));
    QImageWriter writer(turned);
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY(writer.write(wide));

    TQImageWidget view;
    QVERIFY(view.pixmap().isNull());
    QVERIFY(!view.loadImage(broken));
    QVERIFY(view.pixmap().isNull());
    QVERIFY(view.loadImage(good));
    QCOMPARE(view.pixmap().size(), QSize(64, 32));
    QVERIFY(!view.loadImage(dir.filePath(QStringLiteral("missing.jpg"))));
    QCOMPARE(view.pixmap().size(), QSize(64, 32));
    QVERIFY(view.loadImage(turned));
    QCOMPARE(view.pixmap().size(), QSize(32, 64));
    QCOMPARE(view.adjustedPixmap(30, 300).size(), QSize(32, 64));
}

void tst_TQGraphicDialog::opensFitted()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the frame");
    const QString frame = writeFrame(dir.path(), QStringLiteral("F_CH1_1.000.jpg"));
    QVERIFY(!frame.isEmpty());

    TQGraphicDialog dialog(nullptr, true);
    QCOMPARE(dialog.size(), QSize(512, 430));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.setImages({frame}));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Stretched over the view in both directions, whatever the proportions.
    TQImageWidget *view = dialog.view();
    const QRect shown = view->mapFromScene(QRectF(QPointF(0, 0), QSizeF(1280, 720))).boundingRect();
    const QRect viewport = view->viewport()->rect();
    QVERIFY2(std::abs(shown.width() - viewport.width()) <= 6 && std::abs(shown.height() - viewport.height()) <= 6,
             qPrintable(QStringLiteral("picture %1x%2 in a view of %3x%4")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(viewport.width())
                            .arg(viewport.height())));
    QVERIFY(view->transform().m11() != view->transform().m22());

    // Zoom out at once: already at the fitted scale, so nothing changes.
    const QTransform fitted = view->transform();
    QTest::mousePress(dialog.panel().zoomOutButton, Qt::LeftButton);
    QTest::mouseRelease(dialog.panel().zoomOutButton, Qt::LeftButton);
    QCOMPARE(view->transform(), fitted);
}

void tst_TQGraphicDialog::zoomSteps()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the frame");
    const QString frame = writeFrame(dir.path(), QStringLiteral("F_CH1_1.000.jpg"));
    QVERIFY(!frame.isEmpty());
    TQGraphicDialog dialog(nullptr, true);
    QVERIFY(dialog.setImages({frame}));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TQImageWidget *view = dialog.view();
    const double fitted = view->transform().m11();
    QVERIFY2(fitted * 1.25 * 1.25 < 2.0, "the picture fits at a scale that leaves room to zoom in");

    // Each press of zoom in multiplies by 1.25 until the next would pass 2.0.
    auto press = [](QWidget *button) {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    };
    double expected = fitted;
    int presses = 0;
    while (expected * 1.25 <= 2.0) {
        press(dialog.panel().zoomInButton);
        expected *= 1.25;
        ++presses;
        QVERIFY2(qFuzzyCompare(view->transform().m11(), expected), qPrintable(QString::number(presses)));
    }
    const QTransform top = view->transform();
    press(dialog.panel().zoomInButton);
    QCOMPARE(view->transform(), top);

    // Zoom out steps back by 0.8; past the fitted scale it fits again.
    press(dialog.panel().zoomOutButton);
    QVERIFY(qFuzzyCompare(view->transform().m11(), expected * 0.8));
    for (int i = 0; i < presses + 2; ++i)
        press(dialog.panel().zoomOutButton);
    QVERIFY(qFuzzyCompare(view->transform().m11(), fitted));

    // Fit returns to the stretched view from any zoom.
    press(dialog.panel().zoomInButton);
    press(dialog.panel().fitButton);
    QVERIFY(qFuzzyCompare(view->transform().m11(), fitted));
}

void tst_TQGraphicDialog::zoomNeedsPanelButton()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the frame");
    const QString frame = writeFrame(dir.path(), QStringLiteral("F_CH1_1.000.jpg"));
    TQGraphicDialog dialog(nullptr, true);
    QVERIFY(dialog.setImages({frame}));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QTransform fitted = dialog.view()->transform();

    dialog.onZoomIn(); // no sender
    QCOMPARE(dialog.view()->transform(), fitted);
    TQToolButton stranger;
    connect(&stranger, &QToolButton::pressed, &dialog, &TQGraphicDialog::onZoomIn);
    QTest::mousePress(&stranger, Qt::LeftButton);
    QCOMPARE(dialog.view()->transform(), fitted);
    QTest::mousePress(dialog.panel().zoomInButton, Qt::LeftButton);
    QVERIFY(dialog.view()->transform() != fitted);
}

void tst_TQGraphicDialog::sliderReleaseAdjusts()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the picture");
    const QImage source = gradientPicture();
    const QString path = dir.filePath(QStringLiteral("gradient.png"));
    QVERIFY(source.save(path));
    TQGraphicDialog dialog(nullptr, true);
    QVERIFY(dialog.setImages({path}));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TQReleasedSlider *slider = dialog.panel().contrastSlider;
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 100);
    QCOMPARE(slider->value(), 0);

    // Only the left button's release applies the value.
    slider->setValue(100);
    QTest::mouseRelease(slider, Qt::RightButton);
    QCOMPARE(dialog.view()->pixmap().toImage().convertToFormat(QImage::Format_RGB32), source);
    QTest::mouseRelease(slider, Qt::LeftButton);
    const QString mismatch = adjustmentMismatch(source, dialog.view()->pixmap().toImage(), 30, 300);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // Back to 0: the unchanged picture again, from the kept source.
    slider->setValue(0);
    QTest::mouseRelease(slider, Qt::LeftButton);
    QCOMPARE(dialog.view()->pixmap().toImage().convertToFormat(QImage::Format_RGB32), source);
}

void tst_TQGraphicDialog::resultCodes_data()
{
    QTest::addColumn<QStringList>("presses"); // buttons, then how the dialog ends
    QTest::addColumn<int>("result");

    QTest::newRow("Escape at once") << QStringList {"escape"} << 0;
    QTest::newRow("Close") << QStringList {"TQSTRING_CLOSE"} << 0;
    QTest::newRow("Save, then Escape") << QStringList {"TQSTRING_SAVE", "escape"} << 1;
    QTest::newRow("Print, then Escape") << QStringList {"TQSTRING_PRINT", "escape"} << 2;
    QTest::newRow("Save, Print, then Escape") << QStringList {"TQSTRING_SAVE", "TQSTRING_PRINT", "escape"} << 2;
    QTest::newRow("Save, then Close") << QStringList {"TQSTRING_SAVE", "TQSTRING_CLOSE"} << 0;
}

void tst_TQGraphicDialog::resultCodes()
{
    QFETCH(QStringList, presses);
    QFETCH(int, result);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the frame");
    const QString frame = writeFrame(dir.path(), QStringLiteral("F_CH1_1.000.jpg"));
    TQGraphicDialog dialog(nullptr, true);
    QVERIFY(dialog.setImages({frame}));
    QCOMPARE(int(dialog.dialogResult), 0);

    // The dialog stays open after Save and Print; only the last press ends it.
    bool stayedOpen = true;
    QTimer::singleShot(0, &dialog, [&] {
        for (const QString &press : presses) {
            if (press == QLatin1String("escape")) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
                continue;
            }
            for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                if (button->text() == press)
                    QTest::mouseClick(button, Qt::LeftButton);
            }
            if (press != QLatin1String("TQSTRING_CLOSE"))
                stayedOpen = stayedOpen && dialog.isVisible();
        }
    });
    dialog.exec();
    QVERIFY(stayedOpen);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(int(dialog.dialogResult), result);
    QCOMPARE(dialog.files(), QStringList {frame});
}

void tst_TQGraphicDialog::saveAdjustedImage()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the frame");
    const QString frame = writeFrame(dir.path(), QStringLiteral("F_CH1_1.000.jpg"));
    TQGraphicDialog dialog(nullptr, true);
    QVERIFY(!dialog.setImages({}));
    QVERIFY(dialog.files().isEmpty());
    QVERIFY(dialog.setImages({frame}));
    const QImage before(frame);

    dialog.view()->applySliderValue(100);
    QVERIFY(dialog.saveAdjustedImage());
    const QImage after(frame);
    QCOMPARE(after.size(), before.size());
    // What was written is what the view shows (up to JPEG loss), far from
    // the picture as captured.
    const QImage shown = dialog.view()->pixmap().toImage();
    QVERIFY2(meanDifference(after, shown) < 4, "the file holds the adjusted picture");
    QVERIFY2(meanDifference(after, before) > 40, "the file no longer holds the captured picture");
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("F_CH1_1.000.jpg")});
}

void tst_TQGraphicDialog::saveAdjustedImageKeepsCapture_data()
{
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QSize>("size");

    QTest::newRow("picture could not be read") << true << false << QSize(1280, 720);
    QTest::newRow("disk full while writing") << false << true << QSize(1280, 720);
    // Small enough to wait in the write buffer until the last flush.
    QTest::newRow("disk full, small picture") << false << true << QSize(160, 90);
}

// The captured file is replaced whole or not at all: never emptied, never cut.
void tst_TQGraphicDialog::saveAdjustedImageKeepsCapture()
{
    QFETCH(bool, unreadable);
    QFETCH(bool, diskFull);
    QFETCH(QSize, size);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "folder for the frame");
    QString frame = writeFrame(dir.path(), QStringLiteral("F_CH1_1.000.jpg"), size);
    if (unreadable) {
        QByteArray cut = fixture::readFile(frame).left(200); // header only: no picture decodes
        QVERIFY(fixture::writeFile(frame, cut));
    }
    const QByteArray hash = fileHash(frame);
    QVERIFY(!hash.isEmpty());

    TQGraphicDialog dialog(nullptr, true);
    QCOMPARE(dialog.setImages({frame}), !unreadable);
    dialog.view()->applySliderValue(100);
    if (diskFull) {
        const fixture::FileSizeLimit full(1024);
        if (!full.isActive())
            TQ_SKIP_OR_FAIL(QStringLiteral("cannot limit the file size here"));
        QVERIFY(!dialog.saveAdjustedImage());
    } else {
        QVERIFY(!dialog.saveAdjustedImage());
    }
    QCOMPARE(fileHash(frame), hash);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("F_CH1_1.000.jpg")});
}

QTEST_MAIN(tst_TQGraphicDialog)
#include "tst_tq_graphic_dialog.moc"
