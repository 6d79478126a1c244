#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

#include "media/audio_gain.h"
#include "media/audio_output.h"
#include "media/av_player.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

#include "media_clips.h"

using namespace tqav;

// Runs against a PulseAudio null sink of its own: a real, roughly real-time
// device. The server is started before anything touches Qt Multimedia, whose
// sound server connection is made once per process.
class tst_AudioOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void applyGain_data();
    void applyGain();
    void volumeIsClampedAndReported_data();
    void volumeIsClampedAndReported();
    void muteIsReported();
    void playsOnASoundDevice();

private:
    QTemporaryDir dir;
    QTemporaryDir runtime;
    QProcess pulse;
    QString pulseBinary;
    QString mp4;
};

void tst_AudioOutput::initTestCase()
{
    QVERIFY2(dir.isValid() && runtime.isValid(), "temporary folders for the clip and the sound server");
    pulseBinary = fixture::findTool(QStringLiteral("pulseaudio"));
    if (pulseBinary.isEmpty())
        return; // only the device test needs the server, and says so

    const QString socket = QDir(runtime.path()).filePath(QStringLiteral("pulse/native"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
    pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pulse.start(pulseBinary,
                {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                 QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix"), QStringLiteral("-L"),
                 QStringLiteral("module-null-sink sink_name=nullsink")});
    QVERIFY2(pulse.waitForStarted(10000), "starting pulseaudio");
    QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000), "pulseaudio opens its socket");

    if (fixture::findTool(QStringLiteral("ffmpeg")).isEmpty())
        return;
    clips::ClipSpec clip;
    clip.kind = clips::Kind::H264AacMp4;
    QString error;
    mp4 = clips::makeClip(dir.path(), QStringLiteral("sound.mp4"), clip, &error);
    QVERIFY2(!mp4.isEmpty(), qPrintable(error));
}

void tst_AudioOutput::cleanupTestCase()
{
    if (pulse.state() == QProcess::NotRunning)
        return;
    pulse.terminate();
    if (!pulse.waitForFinished(10000)) {
        pulse.kill();
        pulse.waitForFinished(10000);
    }
}

void tst_AudioOutput::applyGain_data()
{
    QTest::addColumn<double>("gain");
    QTest::addColumn<QVector<qint16>>("input");
    QTest::addColumn<QVector<qint16>>("expected");
    const QVector<qint16> input {0, 1000, -1000, 20000, -20000, 32767, -32768};
    QTest::newRow("unity") << 1.0 << input << input;
    QTest::newRow("half") << 0.5 << input << QVector<qint16> {0, 500, -500, 10000, -10000, 16384, -16384};
    QTest::newRow("double clips") << 2.0 << input << QVector<qint16> {0, 2000, -2000, 32767, -32768, 32767, -32768};
    QTest::newRow("ten times") << 10.0 << input << QVector<qint16> {0, 10000, -10000, 32767, -32768, 32767, -32768};
    const QVector<qint16> silence(input.size(), 0);
    QTest::newRow("muted") << 0.0 << input << silence;
    QTest::newRow("negative") << -1.0 << input << silence;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << input << silence;
}

void tst_AudioOutput::applyGain()
{
    QFETCH(double, gain);
    QFETCH(QVector<qint16>, input);
    QFETCH(QVector<qint16>, expected);
    tqav::applyGain(input.data(), input.size(), gain);
    QCOMPARE(input, expected);
}

void tst_AudioOutput::volumeIsClampedAndReported_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("expected");
    QTest::newRow("normal") << 1.0 << 1.0;
    QTest::newRow("quiet") << 0.3 << 0.3;
    QTest::newRow("slider top") << 10.0 << 10.0;
    QTest::newRow("beyond the top") << 25.0 << 10.0;
    QTest::newRow("negative") << -1.0 << 0.0;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void tst_AudioOutput::volumeIsClampedAndReported()
{
    QFETCH(double, volume);
    QFETCH(double, expected);
    AudioOutput output;
    QCOMPARE(output.volume(), 1.0);
    QSignalSpy changed(&output, &AudioOutput::volumeChanged);
    QVERIFY(changed.isValid());
    output.setVolume(volume);
    QCOMPARE(output.volume(), expected);
    QCOMPARE(changed.count(), expected == 1.0 ? 0 : 1);
    output.setVolume(volume);
    QVERIFY2(changed.count() <= 1, "setting the same volume again reports nothing");
}

void tst_AudioOutput::muteIsReported()
{
    AudioOutput output;
    QSignalSpy changed(&output, &AudioOutput::muteChanged);
    QVERIFY(!output.isMute());
    output.setMute(true);
    output.setMute(true);
    QVERIFY(output.isMute());
    QCOMPARE(changed.count(), 1);
    output.setMute(false);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toBool(), false);
    QVERIFY2(!output.isOpen() && !output.isSilent(), "an output is closed until a player opens it");
}

void tst_AudioOutput::playsOnASoundDevice()
{
    TQ_REQUIRE_TOOL("pulseaudio", "its null sink is the sound device to play on");
    TQ_REQUIRE_TOOL("ffmpeg", "the test recording is made with it");
    QVERIFY2(!mp4.isEmpty(), "the test recording was made");

    AVPlayer player;
    QSignalSpy status(&player, &AVPlayer::mediaStatusChanged);
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    player.setFile(mp4);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.audio()->isOpen(), 20000);
    QVERIFY2(!player.audio()->isSilent(), "the null sink is a device: no fallback to the silent sink");
    QTRY_VERIFY_WITH_TIMEOUT(player.audio()->consumedBytes() > 0, 20000);

    // Volume and mute while playing: taken at once, nothing stops.
    player.audio()->setVolume(4.0);
    player.audio()->setMute(true);
    player.audio()->setMute(false);
    QCOMPARE(player.audio()->volume(), 4.0);

    QVERIFY2(stopped.wait(20000), "playback with sound reaches the end");
    QCOMPARE(player.mediaStatus(), EndOfMedia);
    // How much of the sound the device took by the end is not asserted: a
    // freshly opened PulseAudio stream starts slowly (about 2 s of latency),
    // and more slowly still on a busy machine. It took some (above), and
    // never more than the 2 s of mono 44.1 kHz sound the recording holds
    // (with a little room for the AAC encoder's padding).
    const qint64 consumed = player.audio()->consumedBytes();
    const qint64 recorded = 44100 * 2 * 21 / 10;
    QVERIFY2(consumed > 0 && consumed <= recorded,
             qPrintable(QStringLiteral("the device took %1 bytes of at most %2").arg(consumed).arg(recorded)));
}

QTEST_GUILESS_MAIN(tst_AudioOutput)
#include "tst_audio_output.moc"
