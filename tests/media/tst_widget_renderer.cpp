#include <atomic>
#include <thread>

#include <QOpenGLContext>
#include <QtTest>

#include "media/widget_renderer.h"
#include "media/widgets.h"
#include "synthetic_frame.h"

namespace {

// Counts the paints, to see how many frames were actually drawn.
class CountingRenderer : public tqav::WidgetRenderer
{
public:
    std::atomic<int> paints {0};

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        tqav::WidgetRenderer::paintEvent(event);
    }
};

QColor pixel(const QImage &image, const QPoint &p)
{
    return QColor(image.pixel(p));
}

// Counts the queued calls that reach an object: each is one entry the GUI
// thread's event queue had to hold.
class QueuedCallCounter : public QObject
{
public:
    int calls = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++calls;
        return false;
    }
};

} // namespace

class tst_WidgetRenderer : public QObject
{
    Q_OBJECT

private slots:
    void registered();
    void paintsWithBars_data();
    void paintsWithBars();
    void modeChangeRepaints();
    void rgbFrame();
    void invalidFrameClears();
    void updatesCoalesce();
};

void tst_WidgetRenderer::registered()
{
    tqav::Widgets::registerRenderers();
    tqav::Widgets::registerRenderers(); // a second call changes nothing
    QVERIFY(tqav::VideoRenderer::isRegistered(QStringLiteral("Widget")));
    QVERIFY(tqav::VideoRenderer::isRegistered(QStringLiteral("OpenGLWidget")));
    std::unique_ptr<tqav::VideoRenderer> r(tqav::VideoRenderer::create(QStringLiteral("Widget")));
    QVERIFY2(r, "the Widget renderer is made by id");
    QVERIFY2(r->isAvailable(), "painting with QPainter works on every platform");
    QVERIFY2(r->widget(), "the renderer has a widget");

    // Where no GL context can be made (this platform) the player must be
    // told so, to fall back to the plain widget.
    std::unique_ptr<tqav::VideoRenderer> gl(tqav::VideoRenderer::create(QStringLiteral("OpenGLWidget")));
    QVERIFY(gl);
    QOpenGLContext context;
    QCOMPARE(gl->isAvailable(), context.create());
}

void tst_WidgetRenderer::paintsWithBars_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("widgetSize");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QRect>("picture");

    // The 16:9 box the player sets up, and the frame's own shape when zoomed.
    QTest::newRow("16:9 box, 4:3 frame, square widget")
        << int(tqav::CustomAspectRation) << QSize(320, 320) << QSize(64, 48) << QRect(0, 70, 320, 180);
    QTest::newRow("16:9 box, wide widget")
        << int(tqav::CustomAspectRation) << QSize(400, 180) << QSize(64, 48) << QRect(40, 0, 320, 180);
    QTest::newRow("video ratio 4:3 in a wide widget")
        << int(tqav::VideoAspectRatio) << QSize(400, 180) << QSize(64, 48) << QRect(80, 0, 240, 180);
    QTest::newRow("video ratio of a square crop")
        << int(tqav::VideoAspectRatio) << QSize(320, 180) << QSize(48, 48) << QRect(70, 0, 180, 180);
    QTest::newRow("stretch") << int(tqav::RendererAspectRatio) << QSize(300, 100) << QSize(64, 48)
                             << QRect(0, 0, 300, 100);
}

void tst_WidgetRenderer::paintsWithBars()
{
    QFETCH(int, mode);
    QFETCH(QSize, widgetSize);
    QFETCH(QSize, frameSize);
    QFETCH(QRect, picture);

    tqav::WidgetRenderer r;
    r.resize(widgetSize);
    r.setOutAspectRatioMode(tqav::OutAspectRatioMode(mode));
    r.setOutAspectRatio(16.0 / 9.0);
    r.receive(synthetic::quadrantFrame(frameSize.width(), frameSize.height(), AV_PIX_FMT_YUV420P));
    const QImage shot = r.grab().toImage();
    QCOMPARE(shot.size(), widgetSize);

    // Each quadrant's centre shows its colour, inside the expected rectangle.
    const QByteArray wrong = synthetic::quadrantsWrong(shot, picture, 12, "quadrant colour");
    QVERIFY2(wrong.isEmpty(), wrong.constData());
    // Just inside the picture's corners: picture, not bar.
    QVERIFY2(pixel(shot, picture.topLeft()) != QColor(Qt::black), "the picture reaches its top-left corner");
    QVERIFY2(pixel(shot, picture.bottomRight()) != QColor(Qt::black), "the picture reaches its bottom-right corner");
    // Bars: every pixel outside the rectangle is black.
    const QByteArray bars = synthetic::barsWrong(shot, picture);
    QVERIFY2(bars.isEmpty(), bars.constData());
}

void tst_WidgetRenderer::modeChangeRepaints()
{
    // The picture on screen follows a new mode without a new frame (the
    // player may stand paused).
    tqav::WidgetRenderer r;
    r.resize(320, 180);
    r.setOutAspectRatioMode(tqav::RendererAspectRatio);
    r.receive(synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P));
    QByteArray wrong = synthetic::quadrantsWrong(r.grab().toImage(), QRect(0, 0, 320, 180), 12, "stretched");
    QVERIFY2(wrong.isEmpty(), wrong.constData());

    r.setOutAspectRatioMode(tqav::VideoAspectRatio);
    const QImage shot = r.grab().toImage();
    const QRect picture(40, 0, 240, 180);
    wrong = synthetic::quadrantsWrong(shot, picture, 12, "4:3 after the mode change");
    QVERIFY2(wrong.isEmpty(), wrong.constData());
    const QByteArray bars = synthetic::barsWrong(shot, picture);
    QVERIFY2(bars.isEmpty(), bars.constData());
}

void tst_WidgetRenderer::rgbFrame()
{
    // What the zoom's crop filter hands on: rgb24.
    tqav::WidgetRenderer r;
    r.resize(160, 90);
    r.setOutAspectRatioMode(tqav::RendererAspectRatio);
    r.receive(synthetic::solidFrame(30, 20, AV_PIX_FMT_RGB24, QColor(200, 40, 90)));
    const QImage shot = r.grab().toImage();
    const QColor got = pixel(shot, QPoint(80, 45));
    QVERIFY2(synthetic::near(got, QColor(200, 40, 90), 2), "rgb24 drawn as is: " + synthetic::describe(got));
}

void tst_WidgetRenderer::invalidFrameClears()
{
    tqav::WidgetRenderer r;
    r.resize(64, 36);
    r.setOutAspectRatioMode(tqav::RendererAspectRatio);
    r.receive(synthetic::solidFrame(16, 16, AV_PIX_FMT_YUV420P, Qt::white));
    QVERIFY(pixel(r.grab().toImage(), QPoint(32, 18)) != QColor(Qt::black));
    r.receive(tqav::VideoFrame());
    const QImage shot = r.grab().toImage();
    QVERIFY2(pixel(shot, QPoint(32, 18)) == QColor(Qt::black), "an invalid frame clears the picture");
    QVERIFY2(pixel(shot, QPoint(0, 0)) == QColor(Qt::black), "all of it");
}

void tst_WidgetRenderer::updatesCoalesce()
{
    CountingRenderer r;
    r.resize(64, 36);
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    QCoreApplication::processEvents();
    const int before = r.paints;
    QueuedCallCounter queued;
    r.installEventFilter(&queued);

    // A video thread far faster than the GUI: 200 frames while the GUI
    // thread is busy elsewhere. They must not queue 200 repaints.
    const tqav::VideoFrame grey = synthetic::solidFrame(16, 16, AV_PIX_FMT_YUV420P, Qt::gray);
    const tqav::VideoFrame last = synthetic::solidFrame(16, 16, AV_PIX_FMT_YUV420P, Qt::white);
    std::thread video([&] {
        for (int i = 0; i < 200; ++i)
            r.receive(grey);
        r.receive(last);
    });
    video.join();
    QTRY_VERIFY2(r.paints > before, "the frames lead to a repaint");
    QCoreApplication::processEvents();
    QVERIFY2(queued.calls <= 2, "201 frames posted " + QByteArray::number(queued.calls) + " updates to the GUI thread");
    QVERIFY2(r.paints - before <= 2,
             "201 frames received while the GUI was busy gave " + QByteArray::number(r.paints - before) + " paints");
    const QColor got = pixel(r.grab().toImage(), QPoint(32, 18));
    QVERIFY2(synthetic::near(got, Qt::white, 4), "the latest frame is the one shown: " + synthetic::describe(got));
}

QTEST_MAIN(tst_WidgetRenderer)
#include "tst_widget_renderer.moc"
