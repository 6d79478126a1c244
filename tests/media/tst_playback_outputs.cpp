#include <memory>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "media/av_player.h"
#include "media/lib_av_filter.h"
#include "media/video_capture.h"
#include "media/video_renderer.h"
#include "media/widgets.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

#include "media_clips.h"
#include "synthetic_frame.h"

// The outputs of a playing AVPlayer together: the Widget renderer, the zoom's
// crop filter put in and taken out while the clip plays or stands paused,
// and a capture of the frame on screen.
class tst_PlaybackOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cropWhilePlayingAndPaused();

private:
    QTemporaryDir dir;
    QString clip;
};

namespace {

constexpr int kTimeoutMs = 15000;

QColor centreOf(QWidget *widget, const QRect &picture, int column, int row)
{
    // Centre of quadrant (column, row) of the picture rectangle.
    const QImage shot = widget->grab().toImage();
    return QColor(shot.pixel(picture.x() + picture.width() * (2 * column + 1) / 4,
                             picture.y() + picture.height() * (2 * row + 1) / 4));
}

} // namespace

void tst_PlaybackOutputs::initTestCase()
{
    QVERIFY2(dir.isValid(), "temporary folder for the clip and the captures");
    TQ_REQUIRE_TOOL("ffmpeg", "the clip is made with it");
    // 6 s of 320 x 180 H.264 in four coloured quadrants, as the cameras'
    // MP4 files (no B-frames, a key frame a second).
    clip = dir.filePath(QStringLiteral("20190101_120000.MP4"));
    const QString source = QStringLiteral("color=c=red:s=320x180:r=25:d=6,"
                                          "drawbox=x=160:y=0:w=160:h=90:color=lime:t=fill,"
                                          "drawbox=x=0:y=90:w=160:h=90:color=blue:t=fill,"
                                          "drawbox=x=160:y=90:w=160:h=90:color=white:t=fill");
    QString error;
    QVERIFY2(
        clips::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                          QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-c:v"),
                          QStringLiteral("libx264"), QStringLiteral("-bf"), QStringLiteral("0"), QStringLiteral("-g"),
                          QStringLiteral("25"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip},
                         &error),
        qPrintable(error));
    tqav::Widgets::registerRenderers();
}

void tst_PlaybackOutputs::cropWhilePlayingAndPaused()
{
    std::unique_ptr<tqav::VideoRenderer> renderer(tqav::VideoRenderer::create(QStringLiteral("Widget")));
    QVERIFY(renderer && renderer->isAvailable());
    QWidget *view = renderer->widget();
    view->resize(320, 180);
    renderer->setOutAspectRatioMode(tqav::VideoAspectRatio);

    tqav::AVPlayer player;
    player.setRenderer(renderer.get());
    player.setFile(clip);
    QSignalSpy started(&player, &tqav::AVPlayer::started);
    player.play();
    QVERIFY2(started.wait(kTimeoutMs), "the clip starts");
    QTRY_COMPARE_WITH_TIMEOUT(renderer->videoFrameSize(), QSize(320, 180), kTimeoutMs);
    const QRect whole(0, 0, 320, 180);
    QVERIFY(synthetic::near(centreOf(view, whole, 0, 0), Qt::red, 24));

    // Zoom into the top-right quadrant while playing: the next frames come
    // cropped, and the renderer shows green only.
    auto *crop = new tqav::LibAVFilterVideo(&player);
    QVERIFY(crop->installTo(&player));
    QCOMPARE(crop->installedPlayer(), &player);
    crop->setOptions(QStringLiteral("format=pix_fmts=rgb24,crop=160:90:160:0"));
    QTRY_COMPARE_WITH_TIMEOUT(renderer->videoFrameSize(), QSize(160, 90), kTimeoutMs);
    // 160 x 90 is 16:9 like the widget: it fills it.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QColor got = centreOf(view, whole, column, row);
            QVERIFY2(synthetic::near(got, Qt::green, 24), "zoomed picture is all green: " + synthetic::describe(got));
        }
    }

    // Out again while playing, and deleted at once (the player must be done
    // with it): whole frames come back.
    QVERIFY(crop->uninstall());
    QVERIFY2(!crop->uninstall(), "a second uninstall finds nothing");
    delete crop;
    QTRY_COMPARE_WITH_TIMEOUT(renderer->videoFrameSize(), QSize(320, 180), kTimeoutMs);

    // Paused: the next frame only comes with a seek, as the controller does
    // when it zooms while paused.
    QSignalSpy seekFinished(&player, &tqav::AVPlayer::seekFinished);
    player.pause(true);
    QVERIFY(player.isPaused());
    auto *pausedCrop = new tqav::LibAVFilterVideo(&player);
    QVERIFY(pausedCrop->installTo(&player));
    pausedCrop->setOptions(QStringLiteral("format=pix_fmts=rgb24,crop=160:90:0:90"));
    player.seek(player.position());
    QVERIFY2(seekFinished.wait(kTimeoutMs), "the paused seek finishes");
    QTRY_COMPARE_WITH_TIMEOUT(renderer->videoFrameSize(), QSize(160, 90), kTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(synthetic::near(centreOf(view, whole, 1, 1), Qt::blue, 24),
                              "the paused frame is drawn again through the crop", kTimeoutMs);
    // The player is the filter's parent, as in the controller: it goes with
    // the player at the end without a second uninstall.

    // Capture while paused: clear the zoom first, as the controller does.
    pausedCrop->uninstall();
    player.seek(player.position());
    QTRY_COMPARE_WITH_TIMEOUT(renderer->videoFrameSize(), QSize(320, 180), kTimeoutMs);
    tqav::VideoCapture *vc = player.videoCapture();
    QVERIFY(vc);
    QCOMPARE(vc->captureName(), QStringLiteral("20190101_120000"));
    vc->setAsync(false);
    vc->setCaptureDir(dir.path());
    vc->setSaveFormat(QStringLiteral("jpg"));
    vc->setCaptureName(vc->captureName() + QStringLiteral("_CH1_"));
    QSignalSpy saved(vc, &tqav::VideoCapture::saved);
    vc->capture();
    QCOMPARE(saved.count(), 1);
    const QString path = saved.at(0).at(0).toString();
    const QRegularExpression name(QStringLiteral("^20190101_120000_CH1_\\d+\\.\\d{3}\\.jpg$"));
    QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    const QImage captured(path);
    QCOMPARE(captured.size(), QSize(320, 180));
    const QByteArray wrong = synthetic::quadrantsWrong(captured, QRect(0, 0, 320, 180), 30, "captured whole frame");
    QVERIFY2(wrong.isEmpty(), wrong.constData());

    player.stop();
    player.setRenderer(nullptr);
}

QTEST_MAIN(tst_PlaybackOutputs)
#include "tst_playback_outputs.moc"
