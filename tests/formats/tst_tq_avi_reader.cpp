#include <climits>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "formats/tq_avi_reader.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"
#include "support/riff_writer.h"

using namespace fixture;

namespace {

const QByteArray kModelText = "DORNAVELT 2CH\r\n$GPRMC,101010.00,A,3530.000,N,12700.000,E,10.0,90.0,010120,,,A\r\n";

// One file walked once: the stream outlives the reader that points at it.
struct Walk {
    Walk(const QByteArray &bytes, int mode)
        : stream(bytes)
        , reader(stream.get(), mode)
    { }
    Stream stream;
    TQAviReader reader;
};

int probe(const QByteArray &bytes, bool hasTarnDat)
{
    Stream s(bytes);
    return TQAviReader::probeDuration(s.get(), hasTarnDat);
}

AviStream stream(const QByteArray &type, quint32 scale, quint32 rate, quint32 length)
{
    AviStream s;
    s.header.type = type;
    s.header.scale = scale;
    s.header.rate = rate;
    s.header.length = length;
    if (type == "vids")
        s.strf = strfVideo(1280, 720);
    else if (type == "auds")
        s.strf = strfAudio(2, 48000);
    return s;
}

// One video stream of 1800 frames at 30 fps (60 s), optionally with a strd
// chunk, and the given movi chunks.
QByteArray standardFile(const QByteArray *strdText, const QList<AviChunk> &chunks = {})
{
    AviBuilder b;
    AviStream s = stream("vids", 1, 30, 1800);
    if (strdText)
        s.strd = strd(*strdText);
    b.streams << s;
    b.chunks = chunks;
    return b.build();
}

QByteArray modelFile(const QByteArray &text = kModelText)
{
    return standardFile(&text, {{"00dc", "frame!", 0x10}, {"02tx", "movi text", 0}});
}

void patch32(QByteArray &bytes, int at, quint32 value)
{
    bytes.replace(at, 4, le32(value));
}

// The hdrl list holding the given stream lists (and raw extras).
QByteArray hdrlList(const QByteArray &content)
{
    return riffList("hdrl", avih(AviMainHeader()) + content);
}

QByteArray videoList(quint32 length = 1800)
{
    return strl(stream("vids", 1, 30, length));
}

QByteArray textMovi()
{
    // The text chunk comes first so that it is found even when an odd-sized
    // chunk before the list leaves the movi data at an odd offset.
    return riffList("movi", riffChunk("02tx", "movi text", true) + riffChunk("00dc", "frame!"));
}

QList<QByteArray> texts(const TQAviReader &reader)
{
    QList<QByteArray> out;
    for (const unsigned char *t : reader.textChunks)
        out << QByteArray(reinterpret_cast<const char *>(t));
    return out;
}

} // namespace

class tst_TQAviReader : public QObject
{
    Q_OBJECT

private slots:
    void duration_data();
    void duration();
    void riffHeader_data();
    void riffHeader();
    void modelMatch_data();
    void modelMatch();
    void probeWithTarnDat_data();
    void probeWithTarnDat();
    void telemetryStatus_data();
    void telemetryStatus();
    void moviTextPadding();
    void videoSlots_data();
    void videoSlots();
    void unknownStreamType_data();
    void unknownStreamType();
    void streamChunkIdCase_data();
    void streamChunkIdCase();
    void junkInsideHdrl_data();
    void junkInsideHdrl();
    void topLevelChunks_data();
    void topLevelChunks();
    void strdPastEnd_data();
    void strdPastEnd();
    void textChunkPastEnd();
    void palette_data();
    void palette();
    void oddSizes_data();
    void oddSizes();
    void chunkPastEnd_data();
    void chunkPastEnd();
    void truncatedWithStrd();
    void truncatedMovi();
    void largeFileNotWalked_data();
    void largeFileNotWalked();
    void releaseTwice();
    void readAudioFormat();
    void printFourCC_data();
    void printFourCC();
};

void tst_TQAviReader::duration_data()
{
    QTest::addColumn<QByteArray>("firstType");
    QTest::addColumn<quint32>("firstScale");
    QTest::addColumn<quint32>("firstRate");
    QTest::addColumn<quint32>("firstLength");
    QTest::addColumn<QByteArray>("secondType"); // empty: one stream only
    QTest::addColumn<quint32>("secondScale");
    QTest::addColumn<quint32>("secondRate");
    QTest::addColumn<quint32>("secondLength");
    QTest::addColumn<int>("expected");

    const QByteArray none;
    QTest::newRow("30 fps, 1800 frames") << QByteArray("vids") << 1u << 30u << 1800u << none << 0u << 0u << 0u << 60000;
    QTest::newRow("29.97 fps truncated") << QByteArray("vids") << 1001u << 30000u << 1798u << none << 0u << 0u << 0u
                                         << 59993;
    QTest::newRow("rate 0 gives 0") << QByteArray("vids") << 1u << 0u << 1800u << none << 0u << 0u << 0u << 0;
    QTest::newRow("length 0") << QByteArray("vids") << 1u << 30u << 0u << none << 0u << 0u << 0u << 0;
    QTest::newRow("audio before video sets it")
        << QByteArray("auds") << 1u << 8000u << 80000u << QByteArray("vids") << 1u << 30u << 1800u << 10000;
    QTest::newRow("audio with scale 0 leaves it to video")
        << QByteArray("auds") << 0u << 8000u << 80000u << QByteArray("vids") << 1u << 30u << 1800u << 60000;
    QTest::newRow("video with rate 0, then audio")
        << QByteArray("vids") << 1u << 0u << 1800u << QByteArray("auds") << 1u << 1000u << 5000u << 5000;
    QTest::newRow("text stream first") << QByteArray("txts") << 1u << 1u << 7u << QByteArray("vids") << 1u << 30u
                                       << 1800u << 7000;
    // scale * 1000 wraps in 32 bits: 5,000,000,000 mod 2^32 = 705,032,704.
    QTest::newRow("scale times 1000 wraps")
        << QByteArray("vids") << 5000000u << 1u << 1u << none << 0u << 0u << 0u << 705032704;
    QTest::newRow("scale times 1000 wraps to 0")
        << QByteArray("vids") << 0x20000000u << 1u << 1u << none << 0u << 0u << 0u << 0;
    QTest::newRow("beyond int saturates")
        << QByteArray("vids") << 1u << 1u << 0xFFFFFFFFu << none << 0u << 0u << 0u << INT_MAX;
}

void tst_TQAviReader::duration()
{
    QFETCH(QByteArray, firstType);
    QFETCH(quint32, firstScale);
    QFETCH(quint32, firstRate);
    QFETCH(quint32, firstLength);
    QFETCH(QByteArray, secondType);
    QFETCH(quint32, secondScale);
    QFETCH(quint32, secondRate);
    QFETCH(quint32, secondLength);
    QFETCH(int, expected);

    AviBuilder b;
    b.streams << stream(firstType, firstScale, firstRate, firstLength);
    if (!secondType.isEmpty())
        b.streams << stream(secondType, secondScale, secondRate, secondLength);
    const QByteArray text = kModelText;
    b.streams.last().strd = strd(text);
    const QByteArray file = b.build();

    for (int mode : {int(TQAviReader::ModeProbe), int(TQAviReader::ModeTelemetry)}) {
        Walk w(file, mode);
        QVERIFY2(w.reader.walkComplete, "a well-formed file is walked");
        QCOMPARE(w.reader.durationMs, expected);
    }
    QCOMPARE(probe(file, false), expected);
    QCOMPARE(probe(file, true), expected);
}

void tst_TQAviReader::riffHeader_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<bool>("walked");

    QTest::newRow("RIFF AVI") << QByteArray("RIFF") << QByteArray("AVI ") << true;
    QTest::newRow("riff avi lower case") << QByteArray("riff") << QByteArray("avi ") << true;
    QTest::newRow("mixed case") << QByteArray("RiFf") << QByteArray("aVi ") << true;
    QTest::newRow("big-endian RIFX") << QByteArray("RIFX") << QByteArray("AVI ") << false;
    QTest::newRow("AVIX extension form") << QByteArray("RIFF") << QByteArray("AVIX") << false;
    QTest::newRow("WAVE") << QByteArray("RIFF") << QByteArray("WAVE") << false;
    QTest::newRow("avi without the space") << QByteArray("RIFF") << QByteArray("avi\0", 4) << false;
}

void tst_TQAviReader::riffHeader()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, form);
    QFETCH(bool, walked);

    QByteArray file = modelFile();
    file.replace(0, 4, id);
    file.replace(8, 4, form);
    Walk w(file, TQAviReader::ModeProbe);
    QVERIFY2(w.reader.walkComplete == walked, "only RIFF/AVI (any case) is walked");
    QCOMPARE(w.reader.durationMs, walked ? 60000 : 0);
    QCOMPARE(w.reader.modelMatched, walked);
    QCOMPARE(probe(file, false), walked ? 60000 : 0);
}

void tst_TQAviReader::modelMatch_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("seen");
    QTest::addColumn<bool>("matched");

    QTest::newRow("first line") << kModelText << true << true;
    QTest::newRow("lower case") << QByteArray("dornavelt 2ch\r\n$GPRMC") << true << true;
    QTest::newRow("second model word") << QByteArray("CAM-QUESSEL-X1\n") << true << true;
    QTest::newRow("inside the first line") << QByteArray("v2 quessel\r\n") << true << true;
    QTest::newRow("blank lines first") << QByteArray("\r\n\r\n\nDORNAVELT\r\n") << true << true;
    QTest::newRow("model on the second line") << QByteArray("OTHERCAM\r\nDORNAVELT\r\n") << true << false;
    QTest::newRow("no model") << QByteArray("OTHERCAM 1CH\r\n") << true << false;
    QTest::newRow("only line breaks") << QByteArray("\r\n\r\n") << true << false;
    QTest::newRow("NUL before the model") << QByteArray("\0DORNAVELT", 10) << false << false;
    QTest::newRow("model after 120 bytes") << QByteArray(120, 'x') + "DORNAVELT" << true << false;
    QTest::newRow("model cut at 120 bytes") << QByteArray(115, 'x') + "DORNAVELT" << true << false;
    QTest::newRow("model ends at 120 bytes") << QByteArray(111, 'x') + "DORNAVELT" << true << true;
    QTest::newRow("empty strd") << QByteArray() << false << false;
}

void tst_TQAviReader::modelMatch()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, seen);
    QFETCH(bool, matched);

    const QByteArray file = modelFile(text);
    Walk w(file, TQAviReader::ModeProbe);
    QVERIFY(w.reader.walkComplete);
    QCOMPARE(w.reader.strdSeen, seen);
    QCOMPARE(w.reader.modelMatched, matched);
    QCOMPARE(w.reader.isSupported(), matched);
    QVERIFY2(w.reader.strdCopy == nullptr, "probe mode keeps no copy");
    QCOMPARE(probe(file, false), matched ? 60000 : 0);
    QCOMPARE(probe(file, true), 60000);
    Stream s(file);
    QCOMPARE(TQAviReader::probeDuration(s.get()), matched ? 60000 : 0);
}

void tst_TQAviReader::probeWithTarnDat_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("withoutDat");
    QTest::addColumn<int>("withDat");

    const QByteArray other = "OTHERCAM\r\n";
    QTest::newRow("not AVI") << QByteArray("This is plain text, not a recording at all.") << 0 << 0;
    QTest::newRow("empty file") << QByteArray() << 0 << 0;
    QTest::newRow("cut inside the RIFF header") << modelFile().left(11) << 0 << 0;
    QTest::newRow("no strd") << standardFile(nullptr, {{"02tx", "abc", 0}}) << 0 << 60000;
    QTest::newRow("other model") << modelFile(other) << 0 << 60000;
    QTest::newRow("matching model") << modelFile() << 60000 << 60000;
}

void tst_TQAviReader::probeWithTarnDat()
{
    QFETCH(QByteArray, file);
    QFETCH(int, withoutDat);
    QFETCH(int, withDat);

    QCOMPARE(probe(file, false), withoutDat);
    QCOMPARE(probe(file, true), withDat);
}

void tst_TQAviReader::telemetryStatus_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("strdPayload");
    QTest::addColumn<QStringList>("textChunks");

    const QByteArray empty;
    QTest::newRow("strd copied, movi not walked") << modelFile() << 0 << kModelText << QStringList();
    QTest::newRow("text chunks only") << standardFile(
        nullptr, {{"00dc", "frame", 0}, {"02tx", "one", 0}, {"01wb", "snd", 0}, {"03tx", "two!", 0}})
                                      << 1 << QByteArray() << QStringList {"one", "two!"};
    QTest::newRow("nothing") << standardFile(nullptr, {{"00dc", "frame", 0}}) << -1 << QByteArray() << QStringList();
    // An empty strd still ends the walk after the header list.
    QTest::newRow("empty strd") << standardFile(&empty, {{"02tx", "abc", 0}}) << -1 << QByteArray() << QStringList();
    QTest::newRow("not AVI") << QByteArray("RIFFxxxxWAVEfmt ") << -1 << QByteArray() << QStringList();
    QByteArray withNul("GPS\0hidden", 10);
    QTest::newRow("payload with NUL copied whole") << modelFile(withNul) << 0 << withNul << QStringList();
}

void tst_TQAviReader::telemetryStatus()
{
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QByteArray, strdPayload);
    QFETCH(QStringList, textChunks);

    Walk w(file, TQAviReader::ModeTelemetry);
    const TQAviReader &r = w.reader;
    QCOMPARE(r.status, status);
    QCOMPARE(r.strdStatus(), status);
    QVERIFY2(r.strdSeen, "telemetry mode starts with strdSeen set");
    QVERIFY2(!r.modelMatched, "telemetry mode does not test the model");
    if (status == 0) {
        QVERIFY(r.strdCopy);
        QCOMPARE(r.strd(), r.strdCopy);
        QCOMPARE(r.strdLength, strdPayload.size());
        const QByteArray expected = "strd" + le32(quint32(strdPayload.size())) + strdPayload + '\0';
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.strdCopy), expected.size()), expected);
    } else {
        QVERIFY2(r.strdCopy == nullptr, "no strd, no copy");
    }
    QStringList got;
    for (const QByteArray &t : texts(r))
        got << QString::fromLatin1(t);
    QCOMPARE(got, textChunks);
    QCOMPARE(int(r.texts().size()), textChunks.size());
}

void tst_TQAviReader::moviTextPadding()
{
    // A 7-byte text chunk takes 16 bytes with its pad; the pad byte's value
    // does not matter. A reader that ignores the pad would see "X02t" next.
    const QByteArray movi = riffChunk("01tx", "1234567") + "X" + riffChunk("02tx", "AB")
        + riffChunk("00dc", "odd", true) + riffChunk("13tx", "last");
    QCOMPARE(movi.indexOf("02tx"), 16);
    const QByteArray file = riffFile("AVI ", hdrlList(videoList()) + riffList("movi", movi));

    Walk w(file, TQAviReader::ModeTelemetry);
    QCOMPARE(w.reader.status, 1);
    QCOMPARE(texts(w.reader), (QList<QByteArray> {"1234567", "AB", "last"}));

    Walk p(file, TQAviReader::ModeProbe);
    QVERIFY2(p.reader.walkComplete, "a file without strd is walked through movi");
    QCOMPARE(p.reader.textChunks.size(), size_t(3));
}

void tst_TQAviReader::videoSlots_data()
{
    QTest::addColumn<QByteArray>("types"); // v video, a audio, t text
    QTest::addColumn<int>("videoCount");

    QTest::newRow("five video streams") << QByteArray("vvvvv") << 4;
    QTest::newRow("audio between video") << QByteArray("vav") << 2;
    QTest::newRow("audio and text first") << QByteArray("atvv") << 2;
    QTest::newRow("six mixed") << QByteArray("vavvvv") << 4;
}

void tst_TQAviReader::videoSlots()
{
    QFETCH(QByteArray, types);
    QFETCH(int, videoCount);

    AviBuilder b;
    QList<quint32> videoWidths;
    for (int i = 0; i < types.size(); ++i) {
        const quint32 width = quint32(100 * (i + 1));
        if (types[i] == 'v') {
            AviStream s = stream("vids", 1, 30, 1800 + quint32(i));
            s.strf = strfVideo(width, 720);
            b.streams << s;
            videoWidths << width;
        } else {
            b.streams << stream(types[i] == 'a' ? "auds" : "txts", 0, 0, 0);
        }
    }
    Walk w(b.build(), TQAviReader::ModeProbe);
    const TQAviReader &r = w.reader;
    QCOMPARE(r.videoCount, videoCount);
    for (int i = 0; i < videoCount; ++i) {
        QCOMPARE(r.videoFormats[i].width, videoWidths[i]);
        QCOMPARE(r.videoFormats[i].headerSize, 40u);
        QCOMPARE(QByteArray(r.videoHeaders[i].type), QByteArray("vids"));
        QCOMPARE(QByteArray(r.videoHeaders[i].handler), QByteArray("H264"));
    }
    QCOMPARE(r.videoHeaders[3].length == 0, videoCount < 4);
}

void tst_TQAviReader::unknownStreamType_data()
{
    QTest::addColumn<QByteArray>("type");

    QTest::newRow("mids") << QByteArray("mids");
    QTest::newRow("upper-case VIDS") << QByteArray("VIDS");
    QTest::newRow("zero bytes") << QByteArray(4, '\0');
}

void tst_TQAviReader::unknownStreamType()
{
    QFETCH(QByteArray, type);

    // The header of the unknown stream is laid out so that reading on from
    // just after its type would find a list header and a strd chunk naming a
    // supported model; the stream's own list also holds such a strd.
    QByteArray header = type + "strd" + le32(100) + "xxxx" + "strd" + le32(8) + "QUESSEL\n";
    header += QByteArray(56 - header.size(), '\0');
    const QByteArray unknown = riffList("strl", riffChunk("strh", header) + strd("QUESSEL\r\n"));
    const QByteArray file = riffFile("AVI ", hdrlList(unknown + videoList()) + textMovi());

    Walk p(file, TQAviReader::ModeProbe);
    QVERIFY(p.reader.walkComplete);
    QCOMPARE(p.reader.durationMs, 60000);
    QVERIFY2(!p.reader.strdSeen, "nothing after an unknown stream header is read in its list");
    QVERIFY(!p.reader.modelMatched);
    QCOMPARE(p.reader.videoCount, 1);

    Walk t(file, TQAviReader::ModeTelemetry);
    QCOMPARE(t.reader.status, 1);
    QCOMPARE(texts(t.reader), QList<QByteArray> {"movi text"});
}

void tst_TQAviReader::streamChunkIdCase_data()
{
    QTest::addColumn<QByteArray>("strhId");
    QTest::addColumn<QByteArray>("strfId");
    QTest::addColumn<QByteArray>("strdId");

    QTest::newRow("lower case") << QByteArray("strh") << QByteArray("strf") << QByteArray("strd");
    QTest::newRow("upper case") << QByteArray("STRH") << QByteArray("STRF") << QByteArray("STRD");
    QTest::newRow("mixed case") << QByteArray("sTrH") << QByteArray("StRf") << QByteArray("sTRd");
}

void tst_TQAviReader::streamChunkIdCase()
{
    QFETCH(QByteArray, strhId);
    QFETCH(QByteArray, strfId);
    QFETCH(QByteArray, strdId);

    // The chunk ids inside a stream list are matched without regard to case.
    QByteArray header = strh(stream("vids", 1, 30, 1800).header);
    QByteArray format = strfVideo(640, 480);
    QByteArray text = strd(kModelText);
    header.replace(0, 4, strhId);
    format.replace(0, 4, strfId);
    text.replace(0, 4, strdId);
    const QByteArray file = riffFile("AVI ", hdrlList(riffList("strl", header + format + text)) + textMovi());

    Walk p(file, TQAviReader::ModeProbe);
    QCOMPARE(p.reader.durationMs, 60000);
    QCOMPARE(p.reader.videoCount, 1);
    QCOMPARE(p.reader.videoFormats[0].width, 640u);
    QVERIFY2(p.reader.strdSeen && p.reader.modelMatched, "the strd chunk is found whatever its case");

    Walk t(file, TQAviReader::ModeTelemetry);
    QCOMPARE(t.reader.status, 0);
    QCOMPARE(t.reader.strdLength, kModelText.size());
}

void tst_TQAviReader::junkInsideHdrl_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<int>("duration");

    QTest::newRow("JUNK skipped") << QByteArray("JUNK") << 60000;
    QTest::newRow("junk walked as a stream list") << QByteArray("junk") << 10000;
}

void tst_TQAviReader::junkInsideHdrl()
{
    QFETCH(QByteArray, id);
    QFETCH(int, duration);

    const QByteArray filler = riffChunk(id, "xxxx" + strh(stream("vids", 1, 30, 300).header));
    const QByteArray file = riffFile("AVI ", hdrlList(filler + videoList()) + textMovi());
    Walk w(file, TQAviReader::ModeProbe);
    QCOMPARE(w.reader.durationMs, duration);
}

void tst_TQAviReader::topLevelChunks_data()
{
    QTest::addColumn<QByteArray>("before"); // raw chunks before the hdrl list
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("status");

    QTest::newRow("JUNK size 0") << riffChunk("JUNK", "") << 60000 << 1;
    QTest::newRow("junk size 0") << riffChunk("junk", "") << 60000 << 1;
    QTest::newRow("pad size 0") << riffChunk("pad ", "") << 60000 << 1;
    QTest::newRow("JUNK odd size, no pad") << riffChunk("JUNK", "abc") << 60000 << 1;
    QTest::newRow("LIST INFO") << riffList("INFO", riffChunk("ISFT", "cam")) << 60000 << 1;
    QTest::newRow("idx1 size 0") << riffChunk("idx1", "") << 60000 << 1;
    QTest::newRow("other chunk") << riffChunk("ABCD", "12345678") << 60000 << 1;
    QTest::newRow("other chunk size 0 ends") << riffChunk("ABCD", "") << 0 << -1;
    QTest::newRow("other chunk size -1 ends") << "ABCD" + le32(0xFFFFFFFF) << 0 << -1;
    QTest::newRow("JUNK size -1 ends") << "JUNK" + le32(0xFFFFFFFF) << 0 << -1;
    QTest::newRow("size 2^31 ends") << "ABCD" + le32(0x80000000) << 0 << -1;
}

void tst_TQAviReader::topLevelChunks()
{
    QFETCH(QByteArray, before);
    QFETCH(int, duration);
    QFETCH(int, status);

    const QByteArray file = riffFile("AVI ", before + hdrlList(videoList()) + textMovi());
    Walk w(file, TQAviReader::ModeTelemetry);
    QVERIFY(w.reader.walkComplete);
    QCOMPARE(w.reader.durationMs, duration);
    QCOMPARE(w.reader.status, status);
}

void tst_TQAviReader::strdPastEnd_data()
{
    QTest::addColumn<quint32>("size");

    QTest::newRow("0xFFFFFFFF") << 0xFFFFFFFFu;
    QTest::newRow("0x7FFFFFFF") << 0x7FFFFFFFu;
    QTest::newRow("0x80000000") << 0x80000000u;
    QTest::newRow("100 past the end") << quint32(kModelText.size() + 100);
}

void tst_TQAviReader::strdPastEnd()
{
    QFETCH(quint32, size);

    // The strd chunk is the last thing in the file and claims more than
    // exists: the copy holds what exists and says so.
    QByteArray file =
        riffFile("AVI ", hdrlList(strl({stream("vids", 1, 30, 1800).header, strfVideo(1280, 720), strd(kModelText)})));
    const int at = file.indexOf("strd");
    patch32(file, at + 4, size);

    Walk t(file, TQAviReader::ModeTelemetry);
    QCOMPARE(t.reader.status, 0);
    QCOMPARE(t.reader.strdLength, kModelText.size());
    const QByteArray expected = "strd" + le32(quint32(kModelText.size())) + kModelText + '\0';
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(t.reader.strdCopy), expected.size()), expected);

    Walk p(file, TQAviReader::ModeProbe);
    QVERIFY(p.reader.modelMatched);
    QCOMPARE(probe(file, false), 60000);
}

void tst_TQAviReader::textChunkPastEnd()
{
    for (quint32 size : {0xFFFFFFFFu, 0x7FFFFFFFu, 1000u}) {
        QByteArray file = riffFile(
            "AVI ", hdrlList(videoList()) + riffList("movi", riffChunk("00dc", "ab") + riffChunk("02tx", "tail")));
        patch32(file, file.indexOf("02tx") + 4, size);
        Walk w(file, TQAviReader::ModeTelemetry);
        QCOMPARE(w.reader.status, 1);
        QCOMPARE(texts(w.reader), QList<QByteArray> {"tail"});
    }
}

void tst_TQAviReader::palette_data()
{
    QTest::addColumn<quint32>("written"); // entries present in the chunk
    QTest::addColumn<quint32>("claimed"); // colours-important field
    QTest::addColumn<quint32>("stored");

    QTest::newRow("as written") << 2u << 2u << 2u;
    QTest::newRow("fewer claimed") << 5u << 3u << 3u;
    QTest::newRow("a million claimed") << 2u << 1000000u << 2u;
    QTest::newRow("0xFFFFFFFF claimed, none written") << 0u << 0xFFFFFFFFu << 0u;
}

void tst_TQAviReader::palette()
{
    QFETCH(quint32, written);
    QFETCH(quint32, claimed);
    QFETCH(quint32, stored);

    AviStream s = stream("vids", 1, 30, 1800);
    s.strf = strfVideo(320, 240, "RGB ", written);
    patch32(s.strf, 8 + 36, claimed);
    // Another video stream after it, so palette bytes that are not there
    // would be taken from the next list.
    AviBuilder b;
    b.streams << s << stream("vids", 1, 30, 900);
    Walk w(b.build(), TQAviReader::ModeProbe);
    QCOMPARE(w.reader.videoCount, 2);
    const TQAviReader::VideoFormat &f = w.reader.videoFormats[0];
    QCOMPARE(f.coloursImportant, stored);
    QCOMPARE(f.palette != nullptr, stored > 0);
    for (quint32 i = 0; i < stored; ++i)
        QCOMPARE(f.palette[i], 0x030201u);
    QCOMPARE(w.reader.videoFormats[1].width, 1280u);
}

void tst_TQAviReader::oddSizes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("walked");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("status");

    const QByteArray base = riffFile("AVI ", hdrlList(videoList()) + textMovi()) + riffChunk("idx1", "");
    const int hdrlSize = 16;
    const int strlSize = base.indexOf("strl") - 4;
    const int strhSize = base.indexOf("strh") + 4;
    const int moviSize = base.indexOf("movi") - 4;
    const auto patched = [&base](int at, quint32 v) {
        QByteArray b = base;
        patch32(b, at, v);
        return b;
    };

    QTest::newRow("intact") << base << true << 60000 << 1;
    QTest::newRow("RIFF size 0") << patched(4, 0) << true << 0 << -1;
    QTest::newRow("RIFF size 4") << patched(4, 4) << true << 0 << -1;
    QTest::newRow("RIFF size -1") << patched(4, 0xFFFFFFFF) << true << 60000 << 1;
    QTest::newRow("hdrl size 0") << patched(hdrlSize, 0) << true << 0 << -1;
    QTest::newRow("hdrl size -1") << patched(hdrlSize, 0xFFFFFFFF) << true << 60000 << -1;
    QTest::newRow("strl size 0") << patched(strlSize, 0) << true << 0 << -1;
    QTest::newRow("strl size -1") << patched(strlSize, 0xFFFFFFFF) << true << 60000 << -1;
    QTest::newRow("strl size -8") << patched(strlSize, 0xFFFFFFF8) << true << 60000 << -1;
    // The stream header is read; the next chunk header then lies inside it
    // (size 0) or its end past the file (size -1): either way the stream list
    // ends there and the walk goes on to the movie list.
    QTest::newRow("strh size 0") << patched(strhSize, 0) << true << 60000 << 1;
    QTest::newRow("strh size -1") << patched(strhSize, 0xFFFFFFFF) << true << 60000 << 1;
    QTest::newRow("movi size 0") << patched(moviSize, 0) << true << 60000 << -1;
    QTest::newRow("movi size 3") << patched(moviSize, 3) << true << 60000 << -1;
    QTest::newRow("movi size -1") << patched(moviSize, 0xFFFFFFFF) << true << 60000 << 1;

    // Many empty chunks and lists: the walk moves on by their headers.
    QByteArray manyJunk;
    for (int i = 0; i < 20000; ++i)
        manyJunk += riffChunk("JUNK", "");
    QTest::newRow("20000 empty JUNK chunks")
        << riffFile("AVI ", manyJunk + hdrlList(videoList()) + textMovi()) << true << 60000 << 1;
    QByteArray emptyLists;
    for (int i = 0; i < 5000; ++i)
        emptyLists += riffList("strl", "");
    QTest::newRow("5000 empty stream lists")
        << riffFile("AVI ", hdrlList(emptyLists + videoList()) + textMovi()) << true << 60000 << 1;
    // Lists nested where only chunks belong are skipped whole.
    QTest::newRow("list inside a stream list") << riffFile(
        "AVI ", hdrlList(riffList("strl", riffList("odml", strh(stream("vids", 1, 30, 1800).header)))) + textMovi())
                                               << true << 0 << 1;
    QTest::newRow("rec list inside movi")
        << riffFile("AVI ", hdrlList(videoList()) + riffList("movi", riffList("rec ", riffChunk("02tx", "abc"))))
        << true << 60000 << -1;
    // A second header list starts the duration afresh.
    QTest::newRow("second header list") << riffFile("AVI ",
                                                    hdrlList(videoList()) + hdrlList(videoList(900)) + textMovi())
                                        << true << 30000 << 1;
    QTest::newRow("only a RIFF header") << riffFile("AVI ", "") << true << 0 << -1;
    QTest::newRow("RIFF header cut") << QByteArray("RIFF\x04\0\0\0AV", 10) << false << 0 << -1;
}

void tst_TQAviReader::oddSizes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, walked);
    QFETCH(int, duration);
    QFETCH(int, status);

    Walk t(file, TQAviReader::ModeTelemetry);
    QCOMPARE(t.reader.walkComplete, walked);
    QCOMPARE(t.reader.durationMs, duration);
    QCOMPARE(t.reader.status, status);

    Walk p(file, TQAviReader::ModeProbe);
    QCOMPARE(p.reader.walkComplete, walked);
    QCOMPARE(p.reader.durationMs, duration);
    QVERIFY(!p.reader.modelMatched);
}

void tst_TQAviReader::chunkPastEnd_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<int>("status");

    // A size that runs past the end only moves the position there: the list
    // holding the chunk ends, and its parent goes on from the list's own end.
    const QByteArray pastEnd = le32(0x10000000);
    AviStream model = stream("auds", 0, 0, 0);
    model.strd = strd(kModelText);
    const QByteArray video = strh(stream("vids", 1, 30, 1800).header) + strfVideo(1280, 720);
    QTest::newRow("stream-list chunk, then a stream list with strd")
        << riffFile("AVI ", hdrlList(riffList("strl", video + "zzzz" + pastEnd + "abcd") + strl(model)) + textMovi())
        << 60000 << true << 0;
    QTest::newRow("movie chunk, then the header list") << riffFile(
        "AVI ", riffList("movi", "00dc" + pastEnd + "frame!") + hdrlList(riffList("strl", video) + strl(model)))
                                                       << 60000 << true << 0;
    // Reading a payload that runs past the end meets the end: nothing after
    // the movie list is walked.
    QTest::newRow("movie text chunk, then the header list") << riffFile(
        "AVI ", riffList("movi", "02tx" + pastEnd + "abc") + hdrlList(riffList("strl", video) + strl(model)))
                                                            << 0 << false << 1;
}

void tst_TQAviReader::chunkPastEnd()
{
    QFETCH(QByteArray, file);
    QFETCH(int, duration);
    QFETCH(bool, matched);
    QFETCH(int, status);

    Walk p(file, TQAviReader::ModeProbe);
    QVERIFY2(p.reader.walkComplete, "a RIFF/AVI file is walked");
    QCOMPARE(p.reader.durationMs, duration);
    QCOMPARE(p.reader.modelMatched, matched);
    QCOMPARE(probe(file, false), matched ? duration : 0);

    Walk t(file, TQAviReader::ModeTelemetry);
    QCOMPARE(t.reader.status, status);
    QCOMPARE(t.reader.durationMs, duration);
}

void tst_TQAviReader::truncatedWithStrd()
{
    // Cut a recording at every byte: whatever was read before the cut stays,
    // nothing is taken from beyond it.
    const QByteArray full = modelFile();
    const int strhData = full.indexOf("strh") + 8;
    const int strdStart = full.indexOf("strd");
    const int strdData = strdStart + 8;
    const int modelEnd = strdData + int(std::strlen("DORNAVELT"));

    for (int cut = 0; cut <= full.size(); ++cut) {
        const QByteArray data = full.left(cut);
        const QByteArray where = "cut at " + QByteArray::number(cut);

        Walk p(data, TQAviReader::ModeProbe);
        QVERIFY2(p.reader.walkComplete == (cut >= 12), where);
        const int duration = cut >= strhData + 48 ? 60000 : 0;
        QVERIFY2(p.reader.durationMs == duration, where);
        QVERIFY2(p.reader.modelMatched == (cut >= modelEnd), where);
        QVERIFY2(probe(data, false) == (cut >= modelEnd ? 60000 : 0), where);
        QVERIFY2(probe(data, true) == duration, where);

        Walk t(data, TQAviReader::ModeTelemetry);
        if (cut >= strdData) {
            QVERIFY2(t.reader.status == 0, where);
            const int expectedLength = qMin(kModelText.size(), cut - strdData);
            QVERIFY2(t.reader.strdLength == expectedLength, where);
            const QByteArray copy(reinterpret_cast<const char *>(t.reader.strdCopy), 8 + expectedLength + 1);
            QVERIFY2(copy == "strd" + le32(quint32(expectedLength)) + kModelText.left(expectedLength) + '\0', where);
        } else {
            QVERIFY2(t.reader.status == -1 && !t.reader.strdCopy, where);
        }
        QVERIFY2(t.reader.textChunks.empty(), where);
    }
}

void tst_TQAviReader::truncatedMovi()
{
    const QByteArray full =
        standardFile(nullptr, {{"02tx", "first text", 0}, {"00dc", "frame", 0}, {"13tx", "second", 0}});
    const int first = full.indexOf("02tx") + 8;
    const int second = full.indexOf("13tx") + 8;
    for (int cut = full.indexOf("movi"); cut <= full.size(); ++cut) {
        const QByteArray where = "cut at " + QByteArray::number(cut);
        Walk t(full.left(cut), TQAviReader::ModeTelemetry);
        QVERIFY2(t.reader.status == (cut >= first ? 1 : -1), where);
        QList<QByteArray> expected;
        if (cut >= first)
            expected << QByteArray("first text").left(cut - first);
        if (cut >= second)
            expected << QByteArray("second").left(cut - second);
        QVERIFY2(texts(t.reader) == expected, where);
    }
}

void tst_TQAviReader::largeFileNotWalked_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("duration");

    QTest::newRow("2 GiB - 1") << qint64(INT_MAX) << 60000;
    QTest::newRow("2 GiB") << qint64(INT_MAX) + 1 << 0;
    QTest::newRow("4 GiB + 100") << (qint64(1) << 32) + 100 << 0;
}

void tst_TQAviReader::largeFileNotWalked()
{
    QFETCH(qint64, size);
    QFETCH(int, duration);

    // Positions are 32-bit: a file of 2 GiB or more is not walked at all.
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString path = dir.filePath("BIG.AVI");
    QByteArray head = modelFile();
    patch32(head, 4, 0xFFFFFFF0);
    QVERIFY(writeFile(path, head));
    if (!fixture::makeSparse(path, size))
        TQ_SKIP_OR_FAIL("this file system cannot hold a sparse file this large");
    FILE *stream = std::fopen(QFile::encodeName(path).constData(), "rb");
    QVERIFY2(stream, "open the big file");
    const int got = TQAviReader::probeDuration(stream, true);
    std::rewind(stream);
    const int gotWithoutDat = TQAviReader::probeDuration(stream, false);
    std::fclose(stream);
    QCOMPARE(got, duration);
    QCOMPARE(gotWithoutDat, duration);
}

void tst_TQAviReader::releaseTwice()
{
    Walk w(standardFile(nullptr, {{"02tx", "abc", 0}}), TQAviReader::ModeTelemetry);
    QCOMPARE(w.reader.textChunks.size(), size_t(1));
    w.reader.release();
    QVERIFY(w.reader.textChunks.empty());
    QVERIFY(!w.reader.strdCopy);
    w.reader.release(); // and the destructor frees nothing twice
}

void tst_TQAviReader::readAudioFormat()
{
    const QByteArray chunk = strfAudio(2, 48000, 16);
    Stream s(chunk.mid(8));
    TQAviReader reader(s.get(), TQAviReader::ModeProbe);
    QVERIFY2(!reader.walkComplete, "a bare format is no AVI file");
    std::rewind(s.get());
    TQAviReader::AudioFormat format;
    QVERIFY(reader.readAudioFormat(&format));
    QCOMPARE(format.formatTag, quint16(1));
    QCOMPARE(format.channels, quint16(2));
    QCOMPARE(format.sampleRate, 48000u);
    QCOMPARE(format.bytesPerSecond, 192000u);
    QCOMPARE(format.blockAlign, quint16(4));
    QCOMPARE(format.bitsPerSample, quint16(16));
    QVERIFY2(!reader.readAudioFormat(&format), "at the end of the stream");
}

void tst_TQAviReader::printFourCC_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("printed");

    QTest::newRow("letters and digits") << QByteArray("ab1Z") << QByteArray("ab1Z");
    QTest::newRow("space") << QByteArray("AVI ") << QByteArray("AVI[0x20]");
    QTest::newRow("high and zero bytes") << QByteArray("\x80\xff\0x", 4) << QByteArray("[0x80][0xff][0x00]x");
}

void tst_TQAviReader::printFourCC()
{
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, printed);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QByteArray path = QFile::encodeName(dir.filePath("out.txt"));
    FILE *out = std::fopen(path.constData(), "wb");
    QVERIFY(out);
    std::fflush(stdout);
    const int saved = dup(fileno(stdout));
    dup2(fileno(out), fileno(stdout));
    TQAviReader::printFourCC(code.constData());
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    std::fclose(out);
    QCOMPARE(readFile(QString::fromLocal8Bit(path)), printed);
}

QTEST_GUILESS_MAIN(tst_TQAviReader)
#include "tst_tq_avi_reader.moc"
