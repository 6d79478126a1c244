#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "formats/tq_avi_repair.h"
#include "support/fixture_files.h"
#include "support/h264_clip.h"
#include "support/required_tool.h"
#include "support/riff_writer.h"

using fixture::le32;

namespace {

enum Layout { RelativeByFlags, RelativeByStrd, Absolute };

constexpr quint32 kKey = 0x10;

quint32 u32At(const QByteArray &b, qint64 at)
{
    if (at < 0 || at + 4 > b.size())
        return 0xDEADBEEF;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

void putU32(QByteArray &b, int at, quint32 v)
{
    b.replace(at, 4, le32(v));
}

// An H.264 access unit as the cameras store it: start code, NAL header
// byte, filler; always an even length so no pad byte follows in movi.
QByteArray videoPayload(Layout layout, bool key, int length = 24)
{
    QByteArray p = layout == Absolute ? QByteArray("\0\0\1", 3) : QByteArray("\0\0\0\1", 4);
    p += char(key ? (layout == Absolute ? 0x65 : 0x67) : 0x41);
    while (p.size() < length)
        p += char(0x9A);
    return p;
}

// A two-channel camera recording as it is before the power goes.
struct Camera {
    Layout layout = RelativeByFlags;
    int frames = 6; // per channel
    int keyEvery = 3;
    bool secondChannel = true;
    int audioChunkSize = 2048; // 0: no audio stream
    quint16 channels = 1;
    quint32 sampleRate = 8000;
    bool text = true; // a "txts" stream with a chunk every other frame
    bool extraLists = false; // LIST odml inside hdrl, LIST INFO before movi

    int audioStream() const { return secondChannel ? 2 : 1; }
    int textStream() const { return audioStream() + (audioChunkSize ? 1 : 0); }

    fixture::AviBuilder builder() const
    {
        fixture::AviBuilder b;
        b.main.flags = layout == RelativeByFlags ? 0x10010 : 0x10;
        b.relativeIndex = layout != Absolute;
        b.writeIndex = false;

        fixture::AviStream video;
        video.header.rate = 30;
        video.strf = fixture::strfVideo(1280, 720);
        fixture::AviStream first = video;
        if (layout == RelativeByStrd)
            first.strd = fixture::strd("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
        b.streams << first;
        if (secondChannel)
            b.streams << video;
        if (audioChunkSize) {
            fixture::AviStream audio;
            audio.header.type = "auds";
            audio.header.handler = QByteArray(4, '\0');
            audio.header.rate = sampleRate;
            audio.header.sampleSize = 2u * channels;
            audio.strf = fixture::strfAudio(channels, sampleRate);
            b.streams << audio;
        }
        if (text) {
            fixture::AviStream gps;
            gps.header.type = "txts";
            gps.header.handler = QByteArray(4, '\0');
            b.streams << gps;
        }
        b.main.streams = quint32(b.streams.size());
        if (extraLists) {
            b.extraHdrl = fixture::riffList("odml", fixture::riffChunk("dmlh", le32(999) + QByteArray(244, 0)));
            b.extraTop = fixture::riffList("INFO", fixture::riffChunk("ISFT", "camera 1.0", true))
                + fixture::riffChunk("JUNK", QByteArray(100, 0));
        }

        const QByteArray audioId = "0" + QByteArray::number(audioStream()) + "wb";
        const QByteArray textId = "0" + QByteArray::number(textStream()) + "tx";
        for (int i = 0; i < frames; ++i) {
            const bool key = i % keyEvery == 0;
            b.chunks << fixture::AviChunk {"00dc", videoPayload(layout, key, 24 + 2 * i), key ? kKey : 0};
            if (secondChannel)
                b.chunks << fixture::AviChunk {"01dc", videoPayload(layout, key, 30), key ? kKey : 0};
            if (audioChunkSize)
                b.chunks << fixture::AviChunk {audioId, QByteArray(audioChunkSize, 'a'), 0};
            if (text && i % 2 == 0)
                b.chunks << fixture::AviChunk {textId, QByteArray("$GPRMC,,V,,,,,,,,,,N*53\r\n", 26), 0};
        }
        return b;
    }
};

// What the camera left: no index, and the RIFF and movi sizes it wrote when
// the recording began.
QByteArray cutOff(const fixture::AviBuilder &b)
{
    fixture::AviBuilder copy = b;
    copy.writeIndex = false;
    QByteArray bytes = copy.build();
    putU32(bytes, 4, quint32(copy.moviTypeOffset()));
    putU32(bytes, copy.moviTypeOffset() - 4, 4);
    return bytes;
}

// File offset of stream i's strh data in what the builder makes.
int strhDataOffset(const fixture::AviBuilder &b, int stream)
{
    int at = 12 + 12 + fixture::avih(b.main).size();
    for (int i = 0; i < stream; ++i)
        at += fixture::strl(b.streams.at(i)).size();
    return at + 12 + 8;
}

struct IndexEntry {
    QByteArray id;
    quint32 flags;
    quint32 offset;
    quint32 size;
};

// The idx1 of a repaired file, found by walking the top-level chunks.
QList<IndexEntry> indexOf(const QByteArray &file)
{
    QList<IndexEntry> entries;
    for (qint64 at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(int(at), 4);
        const quint32 size = u32At(file, at + 4);
        if (id == "idx1") {
            for (qint64 e = at + 8; e + 16 <= at + 8 + size && e + 16 <= file.size(); e += 16)
                entries << IndexEntry {file.mid(int(e), 4), u32At(file, e + 4), u32At(file, e + 8),
                                       u32At(file, e + 12)};
            break;
        }
        at += 8 + qint64(size);
    }
    return entries;
}

// The three lines renameFile logs when a move fails.
void expectRenameFailureLog(int error, const QString &from, const QString &to)
{
    QTest::ignoreMessage(QtInfoMsg, QByteArray("GetLastError(): " + QByteArray::number(error)).constData());
    QTest::ignoreMessage(QtInfoMsg, ("filePath: " + QDir::toNativeSeparators(from)).toUtf8().constData());
    QTest::ignoreMessage(QtInfoMsg, ("destPath: " + QDir::toNativeSeparators(to)).toUtf8().constData());
}

const char kName[] = "0312_1530_F_EXIT.AVI";
const char kRepairedName[] = "0312_1530_F_RCVR.AVI";

} // namespace

Q_DECLARE_METATYPE(Layout)

class tst_TQAVIRepair : public QObject
{
    Q_OBJECT

private slots:
    void rebuildsIndexAndHeader_data();
    void rebuildsIndexAndHeader();
    void keyFrames_data();
    void keyFrames();
    void audioStream_data();
    void audioStream();
    void streamNumbering_data();
    void streamNumbering();
    void layoutFollowsHeaderOrder_data();
    void layoutFollowsHeaderOrder();
    void indexStopsAt8001Entries();
    void cutOffLastChunk_data();
    void cutOffLastChunk();
    void refusedFilesStayIdentical_data();
    void refusedFilesStayIdentical();
    void refusesWhatCannotBeOpened_data();
    void refusesWhatCannotBeOpened();
    void refusesFilesOf4GiB();
    void failedWriteLeavesFileAsItWas_data();
    void failedWriteLeavesFileAsItWas();
    void renamesToRecoveredName_data();
    void renamesToRecoveredName();
    void neverRenamesOntoAnExistingFile();
    void renameFile_data();
    void renameFile();
    void recoveredPath_data();
    void recoveredPath();
    void copyHeader_data();
    void copyHeader();
    void outsideReaderPlaysRepairedFile_data();
    void outsideReaderPlaysRepairedFile();
};

void tst_TQAVIRepair::rebuildsIndexAndHeader_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("extraLists");
    QTest::addColumn<quint32>("totalFrames");
    QTest::addColumn<quint32>("audioLength");
    QTest::addColumn<quint32>("audioRate");

    // 12 frames per channel, 12 mono audio chunks of 2,048 bytes at 44,100 Hz.
    QTest::newRow("relative by main header flags") << RelativeByFlags << false << 24u << 12u * 1024 << 44101u;
    QTest::newRow("relative by strd chunk") << RelativeByStrd << false << 24u << 12u * 1024 << 44101u;
    QTest::newRow("absolute") << Absolute << false << 12u << 12u << 44100u;
    QTest::newRow("relative, INFO and odml lists skipped") << RelativeByFlags << true << 24u << 12u * 1024 << 44101u;
    QTest::newRow("absolute, INFO and odml lists skipped") << Absolute << true << 12u << 12u << 44100u;
}

// The repaired file must be byte for byte the recording the camera would
// have closed properly: same chunks, an idx1 with the right offsets and
// key flags, and the header counts filled in.
void tst_TQAVIRepair::rebuildsIndexAndHeader()
{
    QFETCH(Layout, layout);
    QFETCH(bool, extraLists);
    QFETCH(quint32, totalFrames);
    QFETCH(quint32, audioLength);
    QFETCH(quint32, audioRate);

    Camera camera;
    camera.layout = layout;
    camera.frames = 12;
    camera.sampleRate = 44100;
    camera.extraLists = extraLists;
    const fixture::AviBuilder input = camera.builder();

    fixture::AviBuilder expected = input;
    expected.writeIndex = true;
    expected.main.totalFrames = totalFrames;
    expected.streams[0].header.length = 12;
    expected.streams[1].header.length = 12;
    expected.streams[2].header.length = audioLength;
    expected.streams[2].header.rate = audioRate;
    expected.streams[3].header.length = 6;
    const QByteArray built = expected.build();
    const quint32 moviSize = u32At(built, expected.moviTypeOffset() - 4);
    expected.main.maxBytesPerSec = 30 * moviSize / 12;

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    QVERIFY(fixture::writeFile(path, cutOff(input)));

    QString repaired;
    QVERIFY2(TQAVIRepair::repairIndex(path, repaired), "a cut-off two-channel recording is repaired");
    QCOMPARE(repaired, QDir::toNativeSeparators(dir.filePath(kRepairedName)));
    QVERIFY2(!QFileInfo::exists(dir.filePath(kName)), "the _EXIT name is gone");

    const QByteArray result = fixture::readFile(repaired);
    const QByteArray want = expected.build();
    int differsAt = 0;
    while (differsAt < qMin(result.size(), want.size()) && result.at(differsAt) == want.at(differsAt))
        ++differsAt;
    QCOMPARE(result.size(), want.size());
    QVERIFY2(result == want,
             qPrintable(QStringLiteral("repaired file differs from the properly closed "
                                       "recording from byte %1")
                            .arg(differsAt)));
}

void tst_TQAVIRepair::keyFrames_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<quint32>("flags");

    const QByteArray filler(10, char(0x9A));
    QTest::newRow("relative 00 00 00 01 67: key")
        << RelativeByFlags << QByteArray("\0\0\0\1\x67", 5) + filler << true << kKey;
    QTest::newRow("relative 00 00 00 01 65: not key")
        << RelativeByFlags << QByteArray("\0\0\0\1\x65", 5) + filler << true << 0u;
    QTest::newRow("relative 00 00 00 01 41") << RelativeByFlags << QByteArray("\0\0\0\1\x41", 5) + filler << true << 0u;
    QTest::newRow("relative, three-byte start code ends the scan")
        << RelativeByFlags << QByteArray("\0\0\1\x67", 4) + filler << false << 0u;
    QTest::newRow("relative, start code only, cut off: taken, not key")
        << RelativeByFlags << QByteArray("\0\0\0\1", 4) << true << 0u;
    QTest::newRow("relative, empty chunk at the end") << RelativeByFlags << QByteArray() << false << 0u;
    QTest::newRow("absolute 00 00 01 65: key") << Absolute << QByteArray("\0\0\1\x65", 4) + filler << true << kKey;
    QTest::newRow("absolute 00 00 01 67: key") << Absolute << QByteArray("\0\0\1\x67", 4) + filler << true << kKey;
    QTest::newRow("absolute 00 00 01 41") << Absolute << QByteArray("\0\0\1\x41", 4) + filler << true << 0u;
    QTest::newRow("absolute, 00 00 00 01 ends the scan")
        << Absolute << QByteArray("\0\0\0\1\x65", 5) + filler << false << 0u;
}

void tst_TQAVIRepair::keyFrames()
{
    QFETCH(Layout, layout);
    QFETCH(QByteArray, payload);
    QFETCH(bool, taken);
    QFETCH(quint32, flags);

    Camera camera;
    camera.layout = layout;
    camera.frames = 5;
    camera.audioChunkSize = 0;
    camera.text = false;
    fixture::AviBuilder b = camera.builder();
    b.chunks << fixture::AviChunk {"00dc", payload, 0};
    b.padMovi = false;

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    QVERIFY(fixture::writeFile(path, cutOff(b)));
    QString repaired;
    QVERIFY(TQAVIRepair::repairIndex(path, repaired));

    const QList<IndexEntry> index = indexOf(fixture::readFile(repaired));
    QCOMPARE(index.size(), taken ? 11 : 10);
    // The five frames of each channel before it: keys at 0 and 3.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(index.at(i).flags, (i / 2) % 3 == 0 ? kKey : 0u);
    if (taken) {
        QCOMPARE(index.last().id, QByteArray("00dc"));
        QCOMPARE(index.last().flags, flags);
        QCOMPARE(index.last().size, quint32(payload.size()));
    }
}

void tst_TQAVIRepair::audioStream_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("channels");
    QTest::addColumn<quint32>("rate");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<quint32>("newRate");

    // Five chunks of 2,048 bytes.
    QTest::newRow("mono 44100 -> 44101") << RelativeByFlags << 1 << 44100u << 5u * 1024 << 44101u;
    QTest::newRow("stereo 44100") << RelativeByFlags << 2 << 44100u << 5u * 512 << 44101u;
    QTest::newRow("22050 stays") << RelativeByFlags << 1 << 22050u << 5u * 1024 << 22050u;
    QTest::newRow("8000 stays") << RelativeByFlags << 1 << 8000u << 5u * 1024 << 8000u;
    QTest::newRow("44999 -> 45008") << RelativeByFlags << 1 << 44999u << 5u * 1024 << 45008u;
    // A shift by the channel count beyond 31 would be undefined.
    QTest::newRow("absurd channel count: no samples") << RelativeByFlags << 40 << 8000u << 0u << 8000u;
    QTest::newRow("absolute: chunk count, rate kept") << Absolute << 2 << 44100u << 5u << 44100u;
}

void tst_TQAVIRepair::audioStream()
{
    QFETCH(Layout, layout);
    QFETCH(int, channels);
    QFETCH(quint32, rate);
    QFETCH(quint32, length);
    QFETCH(quint32, newRate);

    Camera camera;
    camera.layout = layout;
    camera.frames = 5;
    camera.channels = quint16(channels);
    camera.sampleRate = rate;
    camera.text = false;
    const fixture::AviBuilder b = camera.builder();

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    QVERIFY(fixture::writeFile(path, cutOff(b)));
    QString repaired;
    QVERIFY(TQAVIRepair::repairIndex(path, repaired));

    const QByteArray result = fixture::readFile(repaired);
    const int audio = strhDataOffset(b, 2);
    QCOMPARE(u32At(result, audio + 32), length);
    QCOMPARE(u32At(result, audio + 24), newRate);
    QCOMPARE(u32At(result, audio + 68), rate); // the format's own rate is left alone
}

void tst_TQAVIRepair::streamNumbering_data()
{
    QTest::addColumn<QByteArray>("thirdType"); // strh type of a stream inserted second
    QTest::addColumn<QByteArray>("secondId"); // chunk id the second channel is stored under
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<QList<quint32>>("lengths"); // stream header lengths afterwards

    // Two channels "00dc" and the second one's chunks, five frames each.
    QTest::newRow("an unknown stream type takes no number")
        << QByteArray("mids") << QByteArray("01dc") << true << QList<quint32> {5, 0, 5};
    QTest::newRow("the last video stream is the second channel")
        << QByteArray("vids") << QByteArray("02dc") << true << QList<quint32> {5, 0, 5};
    QTest::newRow("a middle video stream's chunk ends the scan")
        << QByteArray("vids") << QByteArray("01dc") << false << QList<quint32> {0, 0, 0};
}

void tst_TQAVIRepair::streamNumbering()
{
    QFETCH(QByteArray, thirdType);
    QFETCH(QByteArray, secondId);
    QFETCH(bool, repaired);
    QFETCH(QList<quint32>, lengths);

    Camera camera;
    camera.frames = 5;
    camera.audioChunkSize = 0;
    camera.text = false;
    fixture::AviBuilder b = camera.builder();
    fixture::AviStream inserted = b.streams.at(1);
    inserted.header.type = thirdType;
    b.streams.insert(1, inserted);
    b.main.streams = quint32(b.streams.size());
    for (fixture::AviChunk &c : b.chunks) {
        if (c.id == "01dc")
            c.id = secondId;
    }

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    QVERIFY(fixture::writeFile(path, cutOff(b)));
    QString result;
    QCOMPARE(TQAVIRepair::repairIndex(path, result), repaired);
    const QByteArray after = fixture::readFile(repaired ? result : path);
    for (int i = 0; i < lengths.size(); ++i)
        QCOMPARE(u32At(after, strhDataOffset(b, i) + 32), lengths.at(i));
}

void tst_TQAVIRepair::layoutFollowsHeaderOrder_data()
{
    QTest::addColumn<Layout>("layout"); // of the camera: flags and start codes
    QTest::addColumn<int>("strdStream"); // stream whose strl holds a strd, -1: none
    QTest::addColumn<bool>("lateAvih"); // a second avih (flags 0x10) after the strls
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<quint32>("totalFrames");
    QTest::addColumn<quint32>("audioLength");
    QTest::addColumn<quint32>("audioRate");

    // Five frames per channel, five stereo chunks of 2,048 bytes at 44,100 Hz.
    QTest::newRow("strd before the audio header: its channel count is read")
        << RelativeByStrd << 0 << false << true << 10u << 5u * 512 << 44101u;
    // The layout turns relative only at the strd, after the audio header
    // was read with one channel.
    QTest::newRow("strd after the audio header: one channel taken")
        << RelativeByStrd << 2 << false << true << 10u << 5u * 1024 << 44101u;
    // The later avih sets the layout from its own flags again.
    QTest::newRow("avih after a strd: absolute again") << Absolute << 0 << true << true << 5u << 5u << 44100u;
    QTest::newRow("strd alone: relative, three-byte start codes refused")
        << Absolute << 0 << false << false << 0u << 0u << 0u;
}

void tst_TQAVIRepair::layoutFollowsHeaderOrder()
{
    QFETCH(Layout, layout);
    QFETCH(int, strdStream);
    QFETCH(bool, lateAvih);
    QFETCH(bool, repaired);
    QFETCH(quint32, totalFrames);
    QFETCH(quint32, audioLength);
    QFETCH(quint32, audioRate);

    Camera camera;
    camera.layout = layout;
    camera.frames = 5;
    camera.channels = 2;
    camera.sampleRate = 44100;
    camera.text = false;
    fixture::AviBuilder b = camera.builder();
    const QByteArray strd = fixture::strd("$GPRMC,,V,,,,,,,,,,N*53");
    for (int i = 0; i < b.streams.size(); ++i)
        b.streams[i].strd = i == strdStream ? strd : QByteArray();
    if (lateAvih)
        b.extraHdrl = fixture::avih(b.main);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    const QByteArray before = cutOff(b);
    QVERIFY(fixture::writeFile(path, before));
    QString result;
    QCOMPARE(TQAVIRepair::repairIndex(path, result), repaired);
    if (!repaired) {
        QVERIFY2(fixture::readFile(path) == before, "a refused file stays as it was");
        return;
    }
    const QByteArray after = fixture::readFile(result);
    const int audio = strhDataOffset(b, 2);
    QCOMPARE(u32At(after, 48), totalFrames);
    QCOMPARE(u32At(after, audio + 32), audioLength);
    QCOMPARE(u32At(after, audio + 24), audioRate);
}

// 9,000 chunks: the index holds the first 8,001 and the RIFF ends with it.
void tst_TQAVIRepair::indexStopsAt8001Entries()
{
    Camera camera;
    camera.frames = 0;
    camera.audioChunkSize = 0;
    camera.text = false;
    fixture::AviBuilder b = camera.builder();
    for (int i = 0; i < 9000; ++i)
        b.chunks << fixture::AviChunk {i % 2 ? "01dc" : "00dc", videoPayload(RelativeByFlags, false, 6), 0};

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    const QByteArray before = cutOff(b);
    QVERIFY(fixture::writeFile(path, before));
    QString repaired;
    QVERIFY(TQAVIRepair::repairIndex(path, repaired));
    const QByteArray result = fixture::readFile(repaired);

    const int moviType = b.moviTypeOffset();
    // Each chunk is 14 bytes; the 8,001st starts at 4 + 8,000 × 14.
    const quint32 lastOffset = 4 + 8000 * 14;
    const quint32 moviSize = lastOffset + 14;
    const quint32 idx1Pos = quint32(moviType) + moviSize;
    QCOMPARE(u32At(result, moviType - 4), moviSize);
    QCOMPARE(u32At(result, 4), idx1Pos + 16 * 8001);
    QCOMPARE(u32At(result, 48), 8001u); // total frames: both channels
    QCOMPARE(QByteArray(result.mid(int(idx1Pos), 4)), QByteArray("idx1"));
    QCOMPARE(u32At(result, idx1Pos + 4), 16u * 8001);
    QCOMPARE(u32At(result, idx1Pos + 8 + 16 * 8000 + 8), lastOffset);
    QCOMPARE(qint64(result.size()), qint64(idx1Pos) + 8 + 16 * 8001); // grew to hold it
    QCOMPARE(u32At(result, strhDataOffset(b, 0) + 32), 4001u);
    QCOMPARE(u32At(result, strhDataOffset(b, 1) + 32), 4000u);
    // Everything before the index is the recording as it was, header aside.
    QVERIFY(result.mid(moviType, int(idx1Pos) - moviType) == before.mid(moviType, int(idx1Pos) - moviType));
}

void tst_TQAVIRepair::cutOffLastChunk_data()
{
    QTest::addColumn<quint32>("declared");
    QTest::addColumn<int>("present");
    QTest::addColumn<bool>("indexed");

    const quint32 overrun = 16u * 1024 * 1024;
    QTest::newRow("cut inside the payload: indexed with declared size") << 1000u << 100 << true;
    QTest::newRow("16 MiB past the end: indexed") << 100 + overrun << 100 << true;
    // A torn size field must neither wrap the offsets nor put the index
    // gigabytes away on the card: the scan stops before such a chunk.
    QTest::newRow("16 MiB + 1 past the end: left out") << 101 + overrun << 100 << false;
    QTest::newRow("2 GiB: left out") << 0x7FFFFFFFu << 100 << false;
    QTest::newRow("end would wrap 32 bits: left out") << 0xFFFFFFF0u << 100 << false;
    QTest::newRow("largest size: left out") << 0xFFFFFFFFu << 100 << false;
}

void tst_TQAVIRepair::cutOffLastChunk()
{
    QFETCH(quint32, declared);
    QFETCH(int, present);
    QFETCH(bool, indexed);

    Camera camera;
    camera.audioChunkSize = 0;
    camera.text = false;
    const fixture::AviBuilder b = camera.builder();
    QByteArray before = cutOff(b);
    const qint64 chunkAt = before.size();
    before += "01dc" + le32(declared) + videoPayload(RelativeByFlags, true, present);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    QVERIFY(fixture::writeFile(path, before));
    QString repaired;
    QVERIFY(TQAVIRepair::repairIndex(path, repaired));

    const qint64 idx1Pos = indexed ? chunkAt + 8 + declared : chunkAt;
    const int entries = indexed ? 13 : 12;
    QCOMPARE(QFileInfo(repaired).size(), qMax(qint64(before.size()), idx1Pos + 8 + 16 * entries));
    QFile f(repaired);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(before.size());
    QVERIFY(f.seek(idx1Pos));
    const QByteArray idx1 = f.read(8 + 16 * entries);
    QCOMPARE(u32At(head, 4), quint32(idx1Pos + 16 * entries));
    QCOMPARE(QByteArray(idx1.left(4)), QByteArray("idx1"));
    QCOMPARE(u32At(idx1, 4), quint32(16 * entries));
    const qint64 last = 8 + 16 * (entries - 1);
    if (indexed) {
        QCOMPARE(QByteArray(idx1.mid(int(last), 4)), QByteArray("01dc"));
        QCOMPARE(u32At(idx1, last + 4), kKey);
        QCOMPARE(u32At(idx1, last + 8), quint32(chunkAt - b.moviTypeOffset()));
        QCOMPARE(u32At(idx1, last + 12), declared);
        // The chunk's bytes are kept; the gap up to the index reads as zeros.
        QVERIFY(head.mid(int(chunkAt)) == before.mid(int(chunkAt)));
        QVERIFY(f.seek(before.size()));
        const QByteArray gap = f.read(qMin<qint64>(4096, idx1Pos - before.size()));
        QVERIFY2(gap.count('\0') == gap.size(), "the file grows with zeros up to the index");
    } else {
        QCOMPARE(u32At(idx1, last + 12), 30u); // the last complete chunk
    }
}

void tst_TQAVIRepair::refusedFilesStayIdentical_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("result");

    Camera camera;
    const fixture::AviBuilder b = camera.builder();

    fixture::AviBuilder complete = b;
    complete.writeIndex = true;
    QTest::newRow("closed properly: nothing to do") << complete.build() << true;
    QTest::newRow("RIFF covers the file, no index: nothing to do") << b.build() << true;

    Camera single = camera;
    single.secondChannel = false;
    QTest::newRow("single video stream") << cutOff(single.builder()) << false;

    fixture::AviBuilder fourChunks = b;
    for (int i = fourChunks.chunks.size() - 1, dropped = 0; i >= 0 && dropped < 2; --i) {
        if (fourChunks.chunks.at(i).id == "01dc") {
            fourChunks.chunks.removeAt(i);
            ++dropped;
        }
    }
    QTest::newRow("second channel with 4 chunks") << cutOff(fourChunks) << false;

    Camera few = camera;
    few.frames = 4;
    QTest::newRow("both channels with 4 chunks") << cutOff(few.builder()) << false;

    QByteArray rifx = cutOff(b);
    rifx.replace(0, 4, "RIFX");
    QTest::newRow("not RIFF") << rifx << false;
    QByteArray lower = cutOff(b);
    lower.replace(0, 4, "riff");
    QTest::newRow("lower-case riff") << lower << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("RIFF and nothing else") << QByteArray("RIFF") << false;
    QTest::newRow("header cut before movi") << cutOff(b).left(300) << false;
    QTest::newRow("nothing after the movi type") << cutOff(b).left(b.moviTypeOffset() + 4) << false;

    fixture::AviBuilder hugeJunk = b;
    hugeJunk.extraTop = "JUNK" + le32(0xFFFFFFF8u) + QByteArray(16, 0);
    QTest::newRow("header chunk size wraps 32 bits") << cutOff(hugeJunk) << false;

    fixture::AviBuilder junkFirst = b;
    junkFirst.chunks.prepend(fixture::AviChunk {"JUNK", QByteArray(64, 0), 0});
    QTest::newRow("movi starts with something else") << cutOff(junkFirst) << false;

    // The audio stream header is the last thing before movi and carries no
    // format chunk: the sample rate it would be adjusted from lies outside
    // the header. Refused rather than read or patched out of bounds.
    fixture::AviBuilder bareAudio = b;
    fixture::AviStream audio = bareAudio.streams.takeAt(2);
    audio.strf.clear();
    bareAudio.streams.removeLast(); // the text stream
    bareAudio.streams << audio;
    for (fixture::AviChunk &c : bareAudio.chunks) {
        if (c.id == "03tx")
            c.id = "02wb";
    }
    QTest::newRow("audio header too short to patch") << cutOff(bareAudio) << false;

    // The second channel's stream header is cut to 20 bytes and movi follows
    // at once: its length field would lie past the header.
    Camera twoVideos = camera;
    twoVideos.audioChunkSize = 0;
    twoVideos.text = false;
    fixture::AviBuilder shortStrh = twoVideos.builder();
    shortStrh.streams.removeLast();
    shortStrh.extraHdrl = fixture::riffList("strl", fixture::riffChunk("strh", "vidsH264" + QByteArray(12, 0)));
    QTest::newRow("video header too short to patch") << cutOff(shortStrh) << false;
}

void tst_TQAVIRepair::refusedFilesStayIdentical()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, result);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    QVERIFY(fixture::writeFile(path, bytes));
    const QByteArray hash = fixture::fileHash(path);
    const QString pathBefore = path;

    QString repaired = QStringLiteral("untouched");
    QCOMPARE(TQAVIRepair::repairIndex(path, repaired), result);
    QCOMPARE(repaired, QStringLiteral("untouched"));
    QCOMPARE(path, pathBefore);
    QVERIFY2(fixture::fileHash(path) == hash, "a file not repaired must stay byte for byte as it was");
    QVERIFY2(!QFileInfo::exists(dir.filePath(kRepairedName)), "no rename");
}

void tst_TQAVIRepair::refusesWhatCannotBeOpened_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("missing file") << false;
    QTest::newRow("folder") << true;
}

void tst_TQAVIRepair::refusesWhatCannotBeOpened()
{
    QFETCH(bool, folder);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    if (folder)
        QVERIFY(QDir(dir.path()).mkdir(kName));

    QString repaired;
    QVERIFY(!TQAVIRepair::repairIndex(path, repaired));
    QVERIFY(repaired.isEmpty());
    QCOMPARE(QFileInfo(path).isDir(), folder);
    QVERIFY2(folder || !QFileInfo::exists(path), "a missing recording must not be created");
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), folder ? 1 : 0);
}

// Offsets and sizes are 32-bit: a recording of 4 GiB or more is refused
// whole instead of being scanned with cut-down sizes.
void tst_TQAVIRepair::refusesFilesOf4GiB()
{
    Camera camera;
    const QByteArray bytes = cutOff(camera.builder());
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    QVERIFY(fixture::writeFile(path, bytes));
    const qint64 length = (qint64(1) << 32) + 64;
    if (!fixture::makeSparse(path, length))
        TQ_SKIP_OR_FAIL("the temporary folder cannot hold a sparse 4 GiB file");

    QString repaired;
    QVERIFY(!TQAVIRepair::repairIndex(path, repaired));
    QCOMPARE(QFileInfo(path).size(), length);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY2(f.read(bytes.size()) == bytes, "the header was not touched");
    QVERIFY(f.seek(length - (qint64(1) << 20)));
    const QByteArray tail = f.read(1 << 20);
    QVERIFY2(tail.count('\0') == tail.size(), "nothing was written near the 32-bit wrap point");
    QVERIFY(!QFileInfo::exists(dir.filePath(kRepairedName)));
}

void tst_TQAVIRepair::failedWriteLeavesFileAsItWas_data()
{
    QTest::addColumn<QByteArray>("bytes");

    Camera camera;
    camera.audioChunkSize = 0;
    camera.text = false;
    const fixture::AviBuilder b = camera.builder();
    QTest::newRow("index past the end of the file")
        << cutOff(b) + "01dc" + le32(4000) + videoPayload(RelativeByFlags, false, 100);
    // The index lands on a chunk the scan did not take and runs on past the
    // end: the overwritten bytes must come back.
    QTest::newRow("index over untaken chunks, growing the file")
        << cutOff(b) + fixture::riffChunk("99xx", QByteArray(100, 'x'));
}

void tst_TQAVIRepair::failedWriteLeavesFileAsItWas()
{
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    QVERIFY(fixture::writeFile(path, bytes));
    const QByteArray hash = fixture::fileHash(path);

    QString repaired;
    bool ok = true;
    {
        // The card is full: nothing may grow the file.
        fixture::FileSizeLimit limit(quint64(bytes.size()));
        if (!limit.isActive())
            TQ_SKIP_OR_FAIL("cannot lower the file size limit here");
        ok = TQAVIRepair::repairIndex(path, repaired);
    }
    QVERIFY2(!ok, "a repair whose index could not be written must not report success");
    QVERIFY(repaired.isEmpty());
    QVERIFY2(fixture::fileHash(path) == hash, "the file must be as it was before the failed repair");
    QVERIFY(!QFileInfo::exists(dir.filePath(kRepairedName)));

    // With room again the same file repairs normally.
    QVERIFY(TQAVIRepair::repairIndex(path, repaired));
    QCOMPARE(repaired, dir.filePath(kRepairedName));
}

void tst_TQAVIRepair::renamesToRecoveredName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upper case") << "0312_1530_F_EXIT.AVI"
                                << "0312_1530_F_RCVR.AVI";
    QTest::newRow("lower-case _exit, suffix case kept") << "0312_1530_f_exit.avi"
                                                        << "0312_1530_f_RCVR.avi";
    QTest::newRow("mixed case") << "0312_1530_F_Exit.Avi"
                                << "0312_1530_F_RCVR.Avi";
    // On Linux a backslash is a character of the name; the file is moved
    // at its real path, not at a guessed sub-folder.
    QTest::newRow("backslash in the name") << "DCIM\\0312_EXIT.AVI"
                                           << "DCIM\\0312_RCVR.AVI";
}

void tst_TQAVIRepair::renamesToRecoveredName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    Camera camera;
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(name);
    QVERIFY(fixture::writeFile(path, cutOff(camera.builder())));

    QString repaired;
    QVERIFY(TQAVIRepair::repairIndex(path, repaired));
    QCOMPARE(path, QDir::toNativeSeparators(dir.filePath(name)));
    QCOMPARE(repaired, QDir::toNativeSeparators(dir.filePath(expected)));
    QVERIFY2(QFileInfo(dir.filePath(expected)).isFile(), "the repaired file is found under its new name");
    QVERIFY2(!QFileInfo::exists(dir.filePath(name)), "and no longer under the old one");
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {expected});
}

void tst_TQAVIRepair::neverRenamesOntoAnExistingFile()
{
    Camera camera;
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    QString path = dir.filePath(kName);
    const QString existing = dir.filePath(kRepairedName);
    QVERIFY(fixture::writeFile(path, cutOff(camera.builder())));
    QVERIFY(fixture::writeFile(existing, "an earlier repair"));

    expectRenameFailureLog(EEXIST, path, existing);
    QString repaired;
    QVERIFY2(TQAVIRepair::repairIndex(path, repaired), "a failed rename is only logged");
    QCOMPARE(repaired, QDir::toNativeSeparators(existing));
    QCOMPARE(fixture::readFile(existing), QByteArray("an earlier repair"));
    // The repair itself happened, under the old name.
    const QByteArray result = fixture::readFile(path);
    QCOMPARE(qint64(u32At(result, 4)) + 8, qint64(result.size()));
}

void tst_TQAVIRepair::renameFile_data()
{
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<bool>("destinationExists");
    QTest::addColumn<int>("error"); // 0: moved

    QTest::newRow("moved") << true << false << 0;
    QTest::newRow("destination exists: kept, logged") << true << true << int(EEXIST);
    QTest::newRow("source missing: logged") << false << false << int(ENOENT);
}

// The recording item moves a companion with this directly and does not look
// at the result: always true, a failure only logged.
void tst_TQAVIRepair::renameFile()
{
    QFETCH(bool, sourceExists);
    QFETCH(bool, destinationExists);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the files");
    QString from = dir.path() + QStringLiteral("/EVENT/0312_1530_E_EXIT.AVI");
    QString to = dir.path() + QStringLiteral("/EVENT/0312_1530_E_RCVR.AVI");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("EVENT")));
    if (sourceExists)
        QVERIFY(fixture::writeFile(from, "companion"));
    if (destinationExists)
        QVERIFY(fixture::writeFile(to, "kept"));

    if (error)
        expectRenameFailureLog(error, from, to);
    const QString expectedFrom = QDir::toNativeSeparators(from);
    const QString expectedTo = QDir::toNativeSeparators(to);
    QVERIFY(TQAVIRepair::renameFile(from, to));
    QCOMPARE(from, expectedFrom); // changed in place to the native form
    QCOMPARE(to, expectedTo);
    if (error == 0) {
        QCOMPARE(fixture::readFile(to), QByteArray("companion"));
        QVERIFY(!QFileInfo::exists(from));
    } else if (destinationExists) {
        QCOMPARE(fixture::readFile(to), QByteArray("kept"));
        QCOMPARE(fixture::readFile(from), QByteArray("companion"));
    }
}

void tst_TQAVIRepair::recoveredPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "/card/DCIM/0312_1530_F_EXIT.AVI"
                           << "/card/DCIM/0312_1530_F_RCVR.AVI";
    QTest::newRow("lower case") << "/card/DCIM/a_exit.avi"
                                << "/card/DCIM/a_RCVR.avi";
    QTest::newRow("every occurrence") << "/card/a_EXIT_exit.AVI"
                                      << "/card/a_RCVR_RCVR.AVI";
    QTest::newRow("folder name kept") << "/card/x_EXIT/a_EXIT.AVI"
                                      << "/card/x_EXIT/a_RCVR.AVI";
    QTest::newRow("middle part of several dots lost") << "/card/A.B_EXIT.AVI"
                                                      << "/card/A.AVI";
    QTest::newRow("no _EXIT") << "/card/NOEXIT.AVI"
                              << "/card/NOEXIT.AVI";
    QTest::newRow("cleaned") << "/card//DCIM/../DCIM/./K_EXIT.AVI"
                             << "/card/DCIM/K_RCVR.AVI";
}

void tst_TQAVIRepair::recoveredPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(TQAVIRepair::recoveredPath(path, QStringLiteral("_EXIT"), QStringLiteral("_RCVR")), expected);
}

void tst_TQAVIRepair::copyHeader_data()
{
    QTest::addColumn<int>("sourceSize"); // -1: missing
    QTest::addColumn<int>("destinationSize"); // -1: missing
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("copied");

    QTest::newRow("20,000-byte source") << 20000 << 100000 << true << 20000;
    QTest::newRow("5 MB source: 51,200 bytes") << 5000000 << 100000 << true << 51200;
    QTest::newRow("source longer than destination") << 60000 << 1000 << true << 51200;
    QTest::newRow("missing destination is created") << 20000 << -1 << true << 20000;
    QTest::newRow("empty source") << 0 << 100000 << true << 0;
    QTest::newRow("missing source") << -1 << 100000 << false << 0;
    QTest::newRow("missing source, missing destination") << -1 << -1 << false << 0;
}

void tst_TQAVIRepair::copyHeader()
{
    QFETCH(int, sourceSize);
    QFETCH(int, destinationSize);
    QFETCH(bool, result);
    QFETCH(int, copied);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the files");
    const QString source = dir.filePath(QStringLiteral("0312_1530_F_RCVR.AVI"));
    const QString destination = dir.filePath(QStringLiteral("0312_1530_E_EXIT.AVI"));
    QByteArray src;
    for (int i = 0; i < sourceSize; ++i)
        src += char('A' + i % 23);
    QByteArray dst(qMax(destinationSize, 0), 'z');
    if (sourceSize >= 0)
        QVERIFY(fixture::writeFile(source, src));
    if (destinationSize >= 0)
        QVERIFY(fixture::writeFile(destination, dst));

    QCOMPARE(TQAVIRepair::copyHeader(destination, source), result);
    if (!result) {
        QCOMPARE(QFileInfo::exists(destination), destinationSize >= 0);
        if (destinationSize >= 0)
            QVERIFY2(fixture::readFile(destination) == dst, "destination untouched");
        return;
    }
    QByteArray expected = dst;
    expected.replace(0, copied, src.left(copied));
    const QByteArray after = fixture::readFile(destination);
    QCOMPARE(after.size(), expected.size());
    QVERIFY2(after == expected, "the source's first bytes over the destination's, the rest kept");
}

static bool run(const QString &tool, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), p.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

void tst_TQAVIRepair::outsideReaderPlaysRepairedFile_data()
{
    QTest::addColumn<bool>("cutInLastChunk");

    QTest::newRow("cut between chunks") << false;
    QTest::newRow("cut inside the last video chunk") << true;
}

// A real two-channel recording, cut off like a camera's, must play and seek
// in FFmpeg after the repair.
void tst_TQAVIRepair::outsideReaderPlaysRepairedFile()
{
    QFETCH(bool, cutInLastChunk);

    TQ_REQUIRE_TOOL("ffmpeg", "it encodes the test channels and plays the repaired file as an outside reader");
    TQ_REQUIRE_TOOL("ffprobe", "it reads the repaired file as an outside reader");
    const QString ffmpeg = fixture::findTool(QStringLiteral("ffmpeg"));
    const QString ffprobe = fixture::findTool(QStringLiteral("ffprobe"));

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording");
    const int frames = 30; // 3 s at 10 fps, a key frame every second
    QList<QByteArray> channels[2];
    const char *sources[2] = {"testsrc=size=160x96:rate=10", "smptebars=size=160x96:rate=10"};
    for (int c = 0; c < 2; ++c) {
        fixture::H264Clip clip;
        QVERIFY2(fixture::encodeH264Clip(dir.path(), QString::fromLatin1(sources[c]), frames, 10, &clip),
                 "ffmpeg must encode the test channel, one access unit per frame");
        channels[c] = clip.annexB;
        // Even lengths (a trailing zero byte is allowed after a NAL unit), so
        // no pad byte stands between chunks: the cameras write none.
        for (QByteArray &unit : channels[c]) {
            if (unit.size() & 1)
                unit += '\0';
        }
    }

    fixture::AviBuilder b;
    b.main.flags = 0x10010;
    b.main.microSecPerFrame = 100000;
    b.main.width = 160;
    b.main.height = 96;
    b.main.streams = 3;
    b.writeIndex = false;
    fixture::AviStream video;
    video.header.rate = 10;
    video.strf = fixture::strfVideo(160, 96);
    fixture::AviStream first = video;
    first.strd = fixture::strd("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    fixture::AviStream audio;
    audio.header.type = "auds";
    audio.header.handler = QByteArray(4, '\0');
    audio.header.rate = 8000;
    audio.header.sampleSize = 2;
    audio.strf = fixture::strfAudio(1, 8000);
    b.streams << first << video << audio;
    for (int i = 0; i < frames; ++i) {
        b.chunks << fixture::AviChunk {"00dc", channels[0].at(i), 0};
        b.chunks << fixture::AviChunk {"01dc", channels[1].at(i), 0};
        b.chunks << fixture::AviChunk {"02wb", QByteArray(1600, '\0'), 0}; // 0.1 s of silence
    }
    QByteArray bytes = cutOff(b);
    if (cutInLastChunk) {
        b.chunks.removeLast(); // the audio chunk after the last video chunk is never written
        bytes = cutOff(b);
        bytes.chop(b.chunks.last().payload.size() / 2);
    }

    QString path = dir.filePath(kName);
    QVERIFY(fixture::writeFile(path, bytes));
    QString repaired;
    QVERIFY(TQAVIRepair::repairIndex(path, repaired));
    QVERIFY2(QFileInfo(repaired).isFile(), "the repaired recording exists");

    QByteArray json;
    QVERIFY(run(ffprobe,
                {"-v", "error", "-count_packets", "-show_entries",
                 "stream=index,codec_type,nb_frames,nb_read_packets:format=duration", "-of", "json", repaired},
                &json));
    const QJsonObject probe = QJsonDocument::fromJson(json).object();
    const QJsonArray streams = probe.value("streams").toArray();
    QCOMPARE(streams.size(), 3);
    for (int s = 0; s < 2; ++s) {
        const QJsonObject st = streams.at(s).toObject();
        QCOMPARE(st.value("codec_type").toString(), QStringLiteral("video"));
        QCOMPARE(st.value("nb_read_packets").toString().toInt(), frames);
        // The camera left the stream lengths at 0: this is the patched one.
        QCOMPARE(st.value("nb_frames").toString().toInt(), frames);
    }
    // Without an index FFmpeg cuts PCM into packets of its own; one packet
    // per audio chunk shows it read the rebuilt idx1.
    QCOMPARE(streams.at(2).toObject().value("nb_read_packets").toString().toInt(),
             cutInLastChunk ? frames - 1 : frames);
    const double duration = probe.value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(duration > 2.8 && duration < 3.2, qPrintable(QStringLiteral("duration %1 s").arg(duration)));

    // The key flags come from the rebuilt index: one key frame per second.
    QByteArray flags;
    QVERIFY(run(ffprobe,
                {"-v", "error", "-select_streams", "v:1", "-show_entries", "packet=flags", "-of", "csv=p=0", repaired},
                &flags));
    QCOMPARE(flags.count('K'), 3);

    // Seeking through the index lands on the key frame at 2 s, in both channels.
    for (const char *stream : {"v:0", "v:1"}) {
        QByteArray seek;
        QVERIFY(run(ffprobe,
                    {"-v", "error", "-select_streams", stream, "-read_intervals", "2.0%+#1", "-show_entries",
                     "packet=dts_time,flags", "-of", "csv=p=0", repaired},
                    &seek));
        QVERIFY2(seek.trimmed().startsWith("2.000000,K"), seek.constData());
    }
    QVERIFY2(run(ffmpeg,
                 {"-nostdin", "-v", "error", "-ss", "1.5", "-i", repaired, "-map", "0:v:1", "-frames:v", "1", "-f",
                  "null", "-"}),
             "a seek into the second channel must decode");
    if (!cutInLastChunk)
        QVERIFY2(run(ffmpeg,
                     {"-nostdin", "-v", "error", "-xerror", "-i", repaired, "-map", "0:v:0", "-map", "0:v:1", "-f",
                      "null", "-"}),
                 "both channels decode without errors");
}

QTEST_GUILESS_MAIN(tst_TQAVIRepair)
#include "tst_tq_avi_repair.moc"
