#include <memory>

#include <QtTest>

#include "media/av_player.h"
#include "media/lib_av_filter.h"
#include "synthetic_frame.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// process() belongs to the player's video thread; the test plays that part.
class FilterProbe : public tqav::LibAVFilterVideo
{
public:
    using tqav::LibAVFilterVideo::process;
};

QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

QColor colourAt(const tqav::VideoFrame &frame, int x, int y)
{
    return QColor(frame.toImage().pixel(x, y));
}

} // namespace

class tst_LibAVFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void crop_data();
    void crop();
    void keepsTime();
    void optionsChangeRebuilds();
    void sizeChangeRebuilds();
    void badOptionsPassFrames_data();
    void badOptionsPassFrames();
    void noOptionsPassFrames();
    void installMovesAndOutlivesPlayer();

private:
    QtMessageHandler previousHandler = nullptr;
};

void tst_LibAVFilter::initTestCase()
{
    // libavfilter explains bad graphs on stderr; the test looks at our
    // warnings only.
    av_log_set_level(AV_LOG_QUIET);
}

void tst_LibAVFilter::init()
{
    warnings.clear();
    previousHandler = qInstallMessageHandler(collectWarnings);
}

void tst_LibAVFilter::cleanup()
{
    qInstallMessageHandler(previousHandler);
}

void tst_LibAVFilter::crop_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QSize>("outSize");
    QTest::addColumn<QPoint>("topLeftProbe");
    QTest::addColumn<QColor>("topLeftColour");
    QTest::addColumn<QPoint>("bottomRightProbe");
    QTest::addColumn<QColor>("bottomRightColour");

    // A 64 x 48 frame: red | green over blue | white.
    QTest::newRow("zoom's options, top-right quadrant")
        << int(AV_PIX_FMT_YUV420P) << "format=pix_fmts=rgb24,crop=32:24:32:0" << QSize(32, 24) << QPoint(2, 2)
        << QColor(Qt::green) << QPoint(29, 21) << QColor(Qt::green);
    QTest::newRow("zoom's options, centre spans all four")
        << int(AV_PIX_FMT_YUV420P) << "format=pix_fmts=rgb24,crop=32:24:16:12" << QSize(32, 24) << QPoint(2, 2)
        << QColor(Qt::red) << QPoint(29, 21) << QColor(Qt::white);
    QTest::newRow("odd offsets, rgb24 first")
        << int(AV_PIX_FMT_YUV420P) << "format=pix_fmts=rgb24,crop=15:11:33:25" << QSize(15, 11) << QPoint(1, 1)
        << QColor(Qt::white) << QPoint(13, 9) << QColor(Qt::white);
    QTest::newRow("whole frame") << int(AV_PIX_FMT_YUV420P) << "format=pix_fmts=rgb24,crop=64:48:0:0" << QSize(64, 48)
                                 << QPoint(2, 2) << QColor(Qt::red) << QPoint(61, 45) << QColor(Qt::white);
    QTest::newRow("rgb24 input") << int(AV_PIX_FMT_RGB24) << "format=pix_fmts=rgb24,crop=32:24:0:24" << QSize(32, 24)
                                 << QPoint(0, 0) << QColor(Qt::blue) << QPoint(31, 23) << QColor(Qt::blue);
}

void tst_LibAVFilter::crop()
{
    QFETCH(int, format);
    QFETCH(QString, options);
    QFETCH(QSize, outSize);
    QFETCH(QPoint, topLeftProbe);
    QFETCH(QColor, topLeftColour);
    QFETCH(QPoint, bottomRightProbe);
    QFETCH(QColor, bottomRightColour);

    FilterProbe filter;
    filter.setOptions(options);
    QCOMPARE(filter.options(), options);
    const tqav::VideoFrame out = filter.process(synthetic::quadrantFrame(64, 48, AVPixelFormat(format)));
    QVERIFY2(out.isValid(), "the graph gives a frame");
    QCOMPARE(out.size(), outSize);
    QCOMPARE(out.avFrame()->format, int(AV_PIX_FMT_RGB24));
    const QColor tl = colourAt(out, topLeftProbe.x(), topLeftProbe.y());
    const QColor br = colourAt(out, bottomRightProbe.x(), bottomRightProbe.y());
    QVERIFY2(synthetic::near(tl, topLeftColour, 12), "top-left " + synthetic::describe(tl));
    QVERIFY2(synthetic::near(br, bottomRightColour, 12), "bottom-right " + synthetic::describe(br));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_LibAVFilter::keepsTime()
{
    FilterProbe filter;
    filter.setOptions(QStringLiteral("format=pix_fmts=rgb24,crop=16:16:0:0"));
    // Times go backwards after a seek; the graph must not care.
    for (qint64 ms : {40, 80, 120, 20, 12345}) {
        const tqav::VideoFrame out = filter.process(synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P, ms));
        QVERIFY(out.isValid());
        QCOMPARE(out.timestamp(), ms);
        QCOMPARE(out.size(), QSize(16, 16));
    }
}

void tst_LibAVFilter::optionsChangeRebuilds()
{
    FilterProbe filter;
    filter.setOptions(QStringLiteral("format=pix_fmts=rgb24,crop=32:24:0:0"));
    tqav::VideoFrame out = filter.process(synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P));
    QVERIFY(synthetic::near(colourAt(out, 16, 12), Qt::red, 12));

    // A new zoom while playing: the very next frame shows it.
    filter.setOptions(QStringLiteral("format=pix_fmts=rgb24,crop=16:8:48:40"));
    out = filter.process(synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P));
    QCOMPARE(out.size(), QSize(16, 8));
    QVERIFY2(synthetic::near(colourAt(out, 8, 4), Qt::white, 12), "the new crop's area");
}

void tst_LibAVFilter::sizeChangeRebuilds()
{
    FilterProbe filter;
    filter.setOptions(QStringLiteral("format=pix_fmts=rgb24,crop=iw/2:ih/2:iw/2:0"));
    QCOMPARE(filter.process(synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P)).size(), QSize(32, 24));
    // The next file is larger: a graph made for 64 x 48 would be wrong.
    const tqav::VideoFrame big = filter.process(synthetic::quadrantFrame(128, 96, AV_PIX_FMT_YUV420P));
    QCOMPARE(big.size(), QSize(64, 48));
    QVERIFY(synthetic::near(colourAt(big, 32, 24), Qt::green, 12));
    // A new pixel format too.
    const tqav::VideoFrame rgb = filter.process(synthetic::quadrantFrame(128, 96, AV_PIX_FMT_BGRA));
    QCOMPARE(rgb.size(), QSize(64, 48));
    QVERIFY(synthetic::near(colourAt(rgb, 32, 24), Qt::green, 2));
}

void tst_LibAVFilter::badOptionsPassFrames_data()
{
    QTest::addColumn<QString>("options");

    QTest::newRow("unknown filter") << "format=pix_fmts=rgb24,nosuchfilter=3";
    QTest::newRow("crop larger than the frame") << "format=pix_fmts=rgb24,crop=960:540:480:270";
    QTest::newRow("not a graph") << "((((,,==";
    QTest::newRow("unknown pixel format") << "format=pix_fmts=nosuchformat";
    QTest::newRow("unknown option") << "crop=w=8:h=8:sharpness=3";
}

void tst_LibAVFilter::badOptionsPassFrames()
{
    QFETCH(QString, options);

    FilterProbe filter;
    filter.setOptions(options);
    for (int i = 0; i < 5; ++i) {
        const tqav::VideoFrame in = synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P, 40 * i);
        const tqav::VideoFrame out = filter.process(in);
        QVERIFY2(out.avFrame() == in.avFrame(), "a graph that cannot run passes the frame itself on");
    }
    QVERIFY2(warnings.size() == 1,
             "one warning for the option string, not one per frame: " + warnings.join(QLatin1Char('\n')).toUtf8());
    QVERIFY2(warnings.first().contains(options), "the warning names the options");

    // Good options afterwards work at once and warn about nothing.
    filter.setOptions(QStringLiteral("format=pix_fmts=rgb24,crop=8:8:0:0"));
    QCOMPARE(filter.process(synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P)).size(), QSize(8, 8));
    QCOMPARE(warnings.size(), 1);

    // Setting the bad string again is a new option change: reported again.
    filter.setOptions(options);
    filter.process(synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P));
    filter.process(synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P));
    QCOMPARE(warnings.size(), 2);
}

void tst_LibAVFilter::noOptionsPassFrames()
{
    FilterProbe filter;
    const tqav::VideoFrame in = synthetic::quadrantFrame(64, 48, AV_PIX_FMT_YUV420P, 7);
    QVERIFY2(filter.process(in).avFrame() == in.avFrame(), "no options: nothing to do");
    filter.setOptions(QStringLiteral("   "));
    QVERIFY(filter.process(in).avFrame() == in.avFrame());
    QVERIFY2(!filter.process(tqav::VideoFrame()).isValid(), "an invalid frame stays invalid");
    QVERIFY(warnings.isEmpty());
}

void tst_LibAVFilter::installMovesAndOutlivesPlayer()
{
    FilterProbe filter;
    QVERIFY2(!filter.installTo(nullptr), "no player, no install");
    QVERIFY2(!filter.uninstall(), "nothing to uninstall yet");
    {
        tqav::AVPlayer first;
        auto second = std::make_unique<tqav::AVPlayer>();
        QVERIFY(filter.installTo(&first));
        QVERIFY2(filter.installTo(&first), "installing twice on one player is fine");
        QCOMPARE(filter.installedPlayer(), &first);
        QVERIFY(filter.installTo(second.get()));
        QCOMPARE(filter.installedPlayer(), second.get());
        // The player goes first (the controller's filters are its children):
        // the filter must not keep a dangling player.
        second.reset();
        QCOMPARE(filter.installedPlayer(), static_cast<tqav::AVPlayer *>(nullptr));
        QVERIFY2(!filter.uninstall(), "nothing left to leave");
        QVERIFY(filter.installTo(&first));
        QVERIFY(filter.uninstall());
        QCOMPARE(filter.installedPlayer(), static_cast<tqav::AVPlayer *>(nullptr));
    }
    // And a filter that is the player's child goes with it.
    auto *player = new tqav::AVPlayer;
    auto *child = new tqav::LibAVFilterVideo(player);
    QVERIFY(child->installTo(player));
    delete player;
}

QTEST_GUILESS_MAIN(tst_LibAVFilter)
#include "tst_lib_av_filter.moc"
