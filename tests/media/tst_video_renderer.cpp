#include <cmath>
#include <limits>
#include <memory>

#include <QtTest>

#include "media/video_renderer.h"
#include "synthetic_frame.h"

namespace {

// A renderer without a widget: what the base class does on its own.
class ProbeRenderer : public tqav::VideoRenderer
{
public:
    bool isAvailable() const override { return true; }
    QWidget *widget() override { return nullptr; }
    QRect rectFor(const QSize &widgetSize, const QSize &frameSize) const { return outRect(widgetSize, frameSize); }

    int received = 0;
    int aspectChanges = 0;
    tqav::VideoFrame last;

protected:
    void receiveFrame(const tqav::VideoFrame &frame) override
    {
        ++received;
        last = frame;
    }
    void outAspectRatioChanged() override { ++aspectChanges; }
};

} // namespace

class tst_VideoRenderer : public QObject
{
    Q_OBJECT

private slots:
    void factory();
    void outRect_data();
    void outRect();
    void aspectSettersNotify();
    void frameSize();
};

void tst_VideoRenderer::factory()
{
    QVERIFY2(!tqav::VideoRenderer::isRegistered(QStringLiteral("NoSuchRenderer")), "nothing registered yet");
    QVERIFY2(!tqav::VideoRenderer::create(QStringLiteral("NoSuchRenderer")), "an unknown id gives null");

    int made = 0;
    tqav::VideoRenderer::registerRenderer(QStringLiteral("Probe"), [&made] {
        ++made;
        return new ProbeRenderer;
    });
    QVERIFY(tqav::VideoRenderer::isRegistered(QStringLiteral("Probe")));
    std::unique_ptr<tqav::VideoRenderer> r(tqav::VideoRenderer::create(QStringLiteral("Probe")));
    QVERIFY2(r, "a registered id makes a renderer");
    QCOMPARE(made, 1);
    QVERIFY2(!tqav::VideoRenderer::create(QStringLiteral("probe")), "ids are exact, case included");

    // A later registration with the same id replaces the factory.
    tqav::VideoRenderer::registerRenderer(QStringLiteral("Probe"), [] { return nullptr; });
    QVERIFY2(!tqav::VideoRenderer::create(QStringLiteral("Probe")), "a failing factory gives null");
    QCOMPARE(made, 1);
}

void tst_VideoRenderer::outRect_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("widgetSize");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QRect>("expected");

    const qreal wide = 16.0 / 9.0;
    QTest::newRow("stretch ignores both ratios")
        << int(tqav::RendererAspectRatio) << wide << QSize(400, 400) << QSize(1920, 1080) << QRect(0, 0, 400, 400);
    QTest::newRow("16:9 box in a square: bars above and below")
        << int(tqav::CustomAspectRation) << wide << QSize(400, 400) << QSize(640, 480) << QRect(0, 87, 400, 225);
    QTest::newRow("16:9 box in a tall-enough wide widget: bars left and right")
        << int(tqav::CustomAspectRation) << wide << QSize(1000, 450) << QSize(640, 480) << QRect(100, 0, 800, 450);
    QTest::newRow("16:9 box, exact fit") << int(tqav::CustomAspectRation) << wide << QSize(1920, 1080)
                                         << QSize(640, 480) << QRect(0, 0, 1920, 1080);
    QTest::newRow("video 4:3 in 16:9 widget")
        << int(tqav::VideoAspectRatio) << wide << QSize(1600, 900) << QSize(640, 480) << QRect(200, 0, 1200, 900);
    QTest::newRow("video ratio of a zoomed crop")
        << int(tqav::VideoAspectRatio) << wide << QSize(800, 450) << QSize(300, 300) << QRect(175, 0, 450, 450);
    QTest::newRow("video ratio before any frame: whole widget")
        << int(tqav::VideoAspectRatio) << wide << QSize(800, 450) << QSize() << QRect(0, 0, 800, 450);
    // A zero, negative or NaN ratio would divide by zero; the frame's own
    // proportions stand in.
    QTest::newRow("custom ratio zero falls back to the video")
        << int(tqav::CustomAspectRation) << 0.0 << QSize(800, 800) << QSize(200, 100) << QRect(0, 200, 800, 400);
    QTest::newRow("custom ratio negative falls back to the video")
        << int(tqav::CustomAspectRation) << -1.0 << QSize(800, 800) << QSize(200, 100) << QRect(0, 200, 800, 400);
    QTest::newRow("custom ratio NaN falls back to the video")
        << int(tqav::CustomAspectRation) << std::numeric_limits<qreal>::quiet_NaN() << QSize(800, 800)
        << QSize(200, 100) << QRect(0, 200, 800, 400);
    QTest::newRow("extreme ratio keeps at least one pixel")
        << int(tqav::CustomAspectRation) << 1e9 << QSize(100, 100) << QSize(10, 10) << QRect(0, 49, 100, 1);
    QTest::newRow("empty widget") << int(tqav::VideoAspectRatio) << wide << QSize(0, 0) << QSize(640, 480)
                                  << QRect(0, 0, 0, 0);
}

void tst_VideoRenderer::outRect()
{
    QFETCH(int, mode);
    QFETCH(qreal, ratio);
    QFETCH(QSize, widgetSize);
    QFETCH(QSize, frameSize);
    QFETCH(QRect, expected);

    ProbeRenderer r;
    r.setOutAspectRatioMode(tqav::OutAspectRatioMode(mode));
    r.setOutAspectRatio(ratio);
    const QRect got = r.rectFor(widgetSize, frameSize);
    QVERIFY2(got == expected,
             QByteArray("picture rectangle ") + QByteArray::number(got.x()) + ',' + QByteArray::number(got.y()) + ' '
                 + QByteArray::number(got.width()) + 'x' + QByteArray::number(got.height()));
}

void tst_VideoRenderer::aspectSettersNotify()
{
    ProbeRenderer r;
    r.setOutAspectRatioMode(tqav::CustomAspectRation);
    QCOMPARE(r.outAspectRatioMode(), tqav::CustomAspectRation);
    const int afterMode = r.aspectChanges;
    QVERIFY2(afterMode >= 1, "a new mode asks for a repaint");
    r.setOutAspectRatioMode(tqav::CustomAspectRation);
    QCOMPARE(r.aspectChanges, afterMode);
    r.setOutAspectRatio(4.0 / 3.0);
    QCOMPARE(r.outAspectRatio(), 4.0 / 3.0);
    QCOMPARE(r.aspectChanges, afterMode + 1);
    r.setOutAspectRatio(4.0 / 3.0);
    QCOMPARE(r.aspectChanges, afterMode + 1);
}

void tst_VideoRenderer::frameSize()
{
    ProbeRenderer r;
    QVERIFY2(r.videoFrameSize().isEmpty(), "no size before the first frame");
    r.receive(synthetic::solidFrame(64, 36, AV_PIX_FMT_YUV420P, Qt::gray));
    QCOMPARE(r.videoFrameSize(), QSize(64, 36));
    QCOMPARE(r.received, 1);
    // The crop of a zoom is computed from this size; a cleared picture must
    // not turn it into 0 x 0.
    r.receive(tqav::VideoFrame());
    QCOMPARE(r.received, 2);
    QVERIFY2(!r.last.isValid(), "the invalid frame still reaches the renderer, to clear the picture");
    QCOMPARE(r.videoFrameSize(), QSize(64, 36));
    r.receive(synthetic::solidFrame(32, 18, AV_PIX_FMT_RGB24, Qt::gray));
    QCOMPARE(r.videoFrameSize(), QSize(32, 18));
}

QTEST_GUILESS_MAIN(tst_VideoRenderer)
#include "tst_video_renderer.moc"
