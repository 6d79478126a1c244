#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/tq_player.h"
#include "library/tq_video_item.h"
#include "media/av_player.h"
#include "media/widget_renderer.h"
#include "media/widgets.h"
#include "platform/tq_opengl_choice.h"
#include "services/tq_chipset.h"
#include "support/required_tool.h"

#include "media_clips.h"

// The renderer the player picks on an X server whose OpenGL is Mesa's
// software rasteriser (Xvfb has no GPU), and a recording played into it.
class tst_TQPlayerRenderer : public QObject
{
    Q_OBJECT

private slots:
    void softwareOpenGLGetsWidgetRenderer();
};

void tst_TQPlayerRenderer::softwareOpenGLGetsWidgetRenderer()
{
    qRegisterMetaType<TQVideoItem *>();
    TQ_REQUIRE_TOOL("ffmpeg", "it makes the test recording");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // OpenGL itself works here: the choice below is the rasteriser's, not a
    // missing context's.
    const QString gl = platform::openGLRenderer();
    QVERIFY2(!gl.isEmpty(), "an OpenGL context is made current on the display");
    QVERIFY2(platform::isSoftwareRasterizer(gl), qPrintable(gl));
    QVERIFY(!compatibleMode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    clips::ClipSpec clip;
    clip.kind = clips::Kind::H264AacMp4;
    clip.frames = 50;
    QString error;
    const QString path = clips::makeClip(dir.path(), QStringLiteral("20190101_120000.MP4"), clip, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    TQVideoItem item(path, nullptr, path);

    tqav::Widgets::registerRenderers();
    // The program's one player, as the main window makes it.
    TQPlayer &player = *TQPlayer::instance();
    QWidget *video = player.videoWidget();
    QVERIFY2(dynamic_cast<tqav::WidgetRenderer *>(video), video ? video->metaObject()->className() : "no video area");
    video->resize(320, 180);
    video->show();
    QVERIFY(QTest::qWaitForWindowExposed(video));

    QSignalSpy loaded(&player, &TQPlayer::mediaLoadEnd);
    player.load(&item);
    QVERIFY(loaded.wait(20000) || !loaded.isEmpty());
    // The plain renderer shows the recording's pictures.
    QVERIFY(QTest::qWaitFor([&] { return clips::frameNumber(video->grab().toImage()) > 0; }, 20000));
    player.stop();
}

QTEST_MAIN(tst_TQPlayerRenderer)
#include "tst_tq_player_renderer.moc"
