#include <climits>

#include <QtTest>

#include "formats/tq_mp4_probe.h"
#include "support/fixture_files.h"
#include "support/iso_writer.h"
#include "support/required_tool.h"

using fixture::be32;
using fixture::box;

namespace {

// The same box with its size field overwritten (to lie about it).
QByteArray withSize(QByteArray bytes, quint32 size)
{
    bytes.replace(0, 4, be32(size));
    return bytes;
}

// inner wrapped in `levels` nested "moov" boxes, built in one pass so deep
// nestings stay cheap.
QByteArray nestedInMoov(const QByteArray &inner, int levels)
{
    QByteArray out;
    out.reserve(levels * 8 + inner.size());
    for (int i = 0; i < levels; ++i)
        out += be32(quint32(8 * (levels - i) + inner.size())) + "moov";
    return out + inner;
}

int probe(const QByteArray &bytes)
{
    const fixture::Stream stream(bytes);
    return stream.get() ? TQMp4Probe::probeDuration(stream.get()) : -1;
}

fixture::Mp4Builder goodBuilder()
{
    fixture::Mp4Builder b;
    b.timeScale = 1000;
    b.duration = 62500;
    b.emtoText = "rec-velkor-2";
    return b;
}

} // namespace

class tst_TQMp4Probe : public QObject
{
    Q_OBJECT
private slots:
    void duration_data();
    void duration();
    void modelWord_data();
    void modelWord();
    void boxLayout_data();
    void boxLayout();
    void nesting_data();
    void nesting();
    void malformedTerminates_data();
    void malformedTerminates();
    void everyTruncation();
    void wrapAroundEndsTheLevel();
    void userDataMode_data();
    void userDataMode();
    void ffmpegRecording();
};

void tst_TQMp4Probe::duration_data()
{
    QTest::addColumn<quint32>("timeScale");
    QTest::addColumn<quint32>("duration");
    QTest::addColumn<int>("expected");

    QTest::newRow("1 kHz, 62.5 s") << 1000u << 62500u << 62500;
    QTest::newRow("90 kHz, 60 s") << 90000u << 5400000u << 60000;
    QTest::newRow("truncated toward zero") << 600u << 1001u << 1668;
    QTest::newRow("below one ms") << 30000u << 29u << 0;
    QTest::newRow("largest 32-bit duration at 90 kHz") << 90000u << 0xFFFFFFFFu << 47721858;
    QTest::newRow("time scale 0") << 0u << 62500u << 0;
    // 4294967295000 ms does not fit an int; it saturates rather than wrap
    // to a negative duration.
    QTest::newRow("beyond int range saturates") << 1u << 0xFFFFFFFFu << INT_MAX;
}

void tst_TQMp4Probe::duration()
{
    QFETCH(quint32, timeScale);
    QFETCH(quint32, duration);
    QFETCH(int, expected);

    fixture::Mp4Builder b = goodBuilder();
    b.timeScale = timeScale;
    b.duration = duration;
    QCOMPARE(probe(b.build()), expected);
}

void tst_TQMp4Probe::modelWord_data()
{
    QTest::addColumn<QByteArray>("emtoText");
    QTest::addColumn<bool>("topLevel");
    QTest::addColumn<bool>("supported");

    QTest::newRow("lower case") << QByteArray("rec-velkor-2") << false << true;
    QTest::newRow("upper case") << QByteArray("REC-VELKOR-2") << false << true;
    QTest::newRow("mixed case") << QByteArray("Rec-VeLkOr-2") << false << true;
    QTest::newRow("trusko") << QByteArray("TrUsKo 3") << false << true;
    QTest::newRow("plim") << QByteArray("plim") << false << true;
    QTest::newRow("ludrev") << QByteArray("x-LUDREV") << false << true;
    QTest::newRow("top level") << QByteArray("rec-velkor-2") << true << true;
    QTest::newRow("other model") << QByteArray("rec-tarn-2") << false << false;
    QTest::newRow("other model at top level") << QByteArray("rec-tarn-2") << true << false;
    QTest::newRow("no EMTO box") << QByteArray() << false << false;
    QTest::newRow("word after a NUL") << QByteArray("abc\0velkor", 10) << false << false;
    QTest::newRow("word ends at byte 1024") << QByteArray(1018, 'x') + "VELKOR" << false << true;
    QTest::newRow("word past byte 1024") << QByteArray(1019, 'x') + "VELKOR" << false << false;
}

void tst_TQMp4Probe::modelWord()
{
    QFETCH(QByteArray, emtoText);
    QFETCH(bool, topLevel);
    QFETCH(bool, supported);

    fixture::Mp4Builder b = goodBuilder();
    b.emtoText = emtoText;
    b.emtoTopLevel = topLevel;
    QCOMPARE(probe(b.build()), supported ? 62500 : 0);
}

void tst_TQMp4Probe::boxLayout_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");

    const QByteArray mvhd = fixture::mvhd(1000, 60000);
    const QByteArray model = fixture::emto("velkor");
    const QByteArray moov = box("moov", mvhd + box("udta", model));

    QTest::newRow("moov/udta/EMTO") << moov << 60000;
    QTest::newRow("EMTO before moov") << model + box("moov", mvhd) << 60000;
    QTest::newRow("EMTO deep in the sample table")
        << box("moov", mvhd + box("trak", box("mdia", box("minf", box("stbl", model))))) << 60000;
    QTest::newRow("EMTO inside mdat is payload") << box("mdat", model) + box("moov", mvhd) << 0;
    QTest::newRow("EMTO inside an unknown box") << box("moov", mvhd + box("abcd", model)) << 0;
    QTest::newRow("mvhd outside moov") << mvhd + model << 60000;
    QTest::newRow("last mvhd wins") << box("moov", fixture::mvhd(1000, 1000) + fixture::mvhd(1000, 2000)) + model
                                    << 2000;
    // After an mvhd the first EMTO ends its level, matched or not.
    QTest::newRow("first EMTO after mvhd ends its level")
        << box("moov", mvhd + box("udta", fixture::emto("none") + model)) << 0;
    QTest::newRow("no mvhd") << box("moov", box("udta", model)) << 0;
    QTest::newRow("size 0 ends the top level")
        << box("moov", mvhd) + withSize(box("free", QByteArray(8, 0)), 0) + model << 0;
    QTest::newRow("size 0 ends only its own level")
        << box("moov", mvhd + withSize(box("free", QByteArray(8, 0)), 0)) + model << 60000;
    // A size below 8 advances by that many bytes.
    QTest::newRow("size 4") << be32(4) + moov << 60000;
    QTest::newRow("size 5") << be32(5) + QByteArray(1, 'x') + moov << 60000;
    QTest::newRow("size 7") << be32(7) + QByteArray("xyz") + moov << 60000;
    // A size field in the last four bytes of a level ends it: the type is
    // not taken from the bytes after the level ("EMTO" here, then "PLIM").
    QTest::newRow("size field ending a level")
        << box("moov", mvhd + be32(16)) + QByteArray("EMTOPLIM") + QByteArray(8, 0) << 0;
    QTest::newRow("moov size past the end of the file") << withSize(moov, 100000) << 60000;
    QTest::newRow("mvhd cut by the end of the file") << model + box("moov", mvhd).left(30) << 0;
    QTest::newRow("EMTO smaller than its header") << box("moov", mvhd + withSize(model, 4)) << 0;
    QTest::newRow("EMTO size past the end of the file") << box("moov", mvhd) + withSize(model, 5000) << 60000;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("not an MP4") << QByteArray("RIFF\x10\0\0\0AVI LIST", 16) << 0;
}

void tst_TQMp4Probe::boxLayout()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected);

    QCOMPARE(probe(file), expected);
}

void tst_TQMp4Probe::nesting_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("expected");

    QTest::newRow("8 levels") << 8 << 60000;
    QTest::newRow("31 levels") << 31 << 60000;
    // Deeper than any recording: not walked, and the stack stays small.
    QTest::newRow("32 levels") << 32 << 0;
    QTest::newRow("50000 levels") << 50000 << 0;
}

void tst_TQMp4Probe::nesting()
{
    QFETCH(int, levels);
    QFETCH(int, expected);

    const QByteArray file = fixture::mvhd(1000, 60000) + nestedInMoov(fixture::emto("VELKOR"), levels);
    QCOMPARE(probe(file), expected);
}

void tst_TQMp4Probe::malformedTerminates_data()
{
    QTest::addColumn<QByteArray>("file");

    const QByteArray good = goodBuilder().build();
    // The 64-bit form: size 1 and a 64-bit size after the type. It is not
    // supported; the walk must still end.
    QTest::newRow("size 1") << QByteArray(be32(1) + "mdat" + be32(0) + be32(16)) + good;
    QTest::newRow("all size 1") << QByteArray(be32(1) + "moov").repeated(500) + good;
    QTest::newRow("size 2 repeated") << QByteArray(be32(2) + "moov").repeated(500) + good;
    QTest::newRow("size 8 containers repeated") << box("moov", QByteArray()).repeated(2000) + good;
    QTest::newRow("largest size") << withSize(good, 0xFFFFFFFF);
    QTest::newRow("overlapping containers") << QByteArray(be32(40) + "trak").repeated(4000);
    QTest::newRow("zero bytes") << QByteArray(4096, 0);
    QTest::newRow("0xFF bytes") << QByteArray(4096, char(0xFF));
}

void tst_TQMp4Probe::malformedTerminates()
{
    QFETCH(QByteArray, file);

    const int result = probe(file);
    QVERIFY2(result == 0 || result == 62500, qPrintable(QString::number(result)));
}

void tst_TQMp4Probe::everyTruncation()
{
    const QByteArray good = goodBuilder().build();
    for (int length = 0; length < good.size(); ++length) {
        const int result = probe(good.left(length));
        QVERIFY2(result == 0 || result == 62500,
                 qPrintable(QStringLiteral("cut at %1 gave %2").arg(length).arg(result)));
    }
    QCOMPARE(probe(good), 62500);
}

void tst_TQMp4Probe::wrapAroundEndsTheLevel()
{
    // A box whose size takes the next position past 4 GiB must end the
    // walk, not wrap back to the start of the file and loop.
    const QByteArray moov = box("moov", fixture::mvhd(1000, 60000) + box("udta", fixture::emto("velkor")));
    const QByteArray file = moov + be32(quint32(0) - quint32(moov.size()) + 8) + "free" + QByteArray(8, 0);
    const fixture::Stream stream(file);
    QVERIFY2(stream.get(), "temporary file");

    TQMp4Probe probe(stream.get(), TQMp4Probe::ModeProbe);
    QVERIFY(probe.modelFound);
    probe.modelFound = false;
    probe.walk(0, 0xFFFFFFFF, 0);
    QVERIFY2(probe.modelFound, "the walk over the whole 32-bit range reached the EMTO box");
    QCOMPARE(probe.durationMs, 60000);

    // An offset close to 4 GiB: nothing to read, no wrap.
    probe.modelFound = false;
    probe.walk(0xFFFFFFF0, 0x100, 0);
    QVERIFY(!probe.modelFound);
}

void tst_TQMp4Probe::userDataMode_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<int>("durationMs");

    const QByteArray moov = box("moov", fixture::mvhd(1000, 60000));
    QTest::newRow("top-level udat") << moov + box("udat", "hello") << QByteArray("hello") << 60000;
    QTest::newRow("udat before moov") << box("udat", "hello") + moov << QByteArray("hello") << 60000;
    QTest::newRow("last udat wins before mvhd")
        << box("udat", "one") + box("udat", "two") + moov << QByteArray("two") << 60000;
    QTest::newRow("udat after mvhd ends the level")
        << moov + box("udat", "one") + box("udat", "two") << QByteArray("one") << 60000;
    QTest::newRow("empty udat") << box("udat", QByteArray()) << QByteArray() << 0;
    // The stored size claims more than the file holds: only what exists.
    QTest::newRow("udat past the end of the file")
        << moov + withSize(box("udat", "hello"), 0x7FFFFFF0) << QByteArray("hello") + fixture::emto("velkor") << 60000;
    QTest::newRow("udat smaller than its header") << moov + withSize(box("udat", "hello"), 4) << QByteArray() << 60000;
    QTest::newRow("no udat") << moov << QByteArray() << 60000;
}

void tst_TQMp4Probe::userDataMode()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, copy);
    QFETCH(int, durationMs);

    const fixture::Stream stream(file + fixture::emto("velkor"));
    QVERIFY2(stream.get(), "temporary file");
    const TQMp4Probe probe(stream.get(), TQMp4Probe::ModeUserData);
    QCOMPARE(probe.udatLength, copy.size());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(probe.udatCopy), probe.udatLength), copy);
    QCOMPARE(probe.durationMs, durationMs);
    QVERIFY2(!probe.modelFound, "the model is only checked in probe mode");
}

void tst_TQMp4Probe::ffmpegRecording()
{
    TQ_REQUIRE_TOOL("ffmpeg", "the real-recording check needs it");
    const QString ffmpeg = fixture::findTool(QStringLiteral("ffmpeg"));
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the recording");

    const QString out = dir.filePath(QStringLiteral("rec.mp4"));
    QProcess process;
    process.start(ffmpeg,
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-f"),
                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=64x48:rate=10:duration=3"), QStringLiteral("-c:v"),
                   QStringLiteral("mpeg4"), out});
    QVERIFY2(process.waitForFinished(60000), "ffmpeg finished");
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    const QByteArray recording = fixture::readFile(out);
    QVERIFY2(!recording.isEmpty(), "ffmpeg wrote the recording");
    QCOMPARE(probe(recording), 0);
    // The camera appends its model box; the probe then reports the duration.
    QCOMPARE(probe(recording + fixture::emto("REC-VELKOR")), 3000);
}

QTEST_GUILESS_MAIN(tst_TQMp4Probe)
#include "tst_tq_mp4_probe.moc"
