#include <climits>
#include <cstring>
#include <vector>

#include <QtEndian>
#include <QtTest>

#include "formats/tq_atom_path.h"
#include "formats/tq_gps_track.h"
#include "support/fixture_files.h"
#include "support/iso_writer.h"
#include "support/nmea_writer.h"
#include "support/required_tool.h"

using fixture::be16;
using fixture::be32;
using fixture::box;

namespace {

using Texts = QList<QByteArray>;

// Owns what readTextSamples hands out and frees it the way callers do.
struct Samples {
    std::vector<unsigned char *> buffers;
    bool result = false;

    ~Samples()
    {
        for (unsigned char *b : buffers)
            delete[] b;
    }
    Texts texts() const
    {
        Texts out;
        for (const unsigned char *b : buffers)
            out << QByteArray(reinterpret_cast<const char *>(b));
        return out;
    }
};

void readSamples(const QByteArray &file, Samples *samples)
{
    const fixture::Stream stream(file);
    QVERIFY2(stream.get(), "temporary file");
    samples->result = TQAtomPath::readTextSamples(stream.get(), &samples->buffers);
}

QByteArray withSize(QByteArray bytes, quint32 size)
{
    bytes.replace(0, 4, be32(size));
    return bytes;
}

// mdat holding the payload first (its data starts at offset 8), then one
// text track whose "stbl" holds stsd(format) and stblBoxes.
QByteArray textTrackFile(const QByteArray &mdatPayload, const QByteArray &stblBoxes, const QByteArray &format = "text")
{
    const QByteArray stbl = box("stbl", fixture::stsd(format) + stblBoxes);
    const QByteArray trak = box("trak", box("mdia", fixture::hdlr("text") + box("minf", stbl)));
    return box("mdat", mdatPayload) + box("moov", trak);
}

// Seven 10-byte text samples "sample 0" ... "sample 6" stored back to back.
const int kSampleCount = 7;
QByteArray sevenSamples()
{
    QByteArray out;
    for (int i = 0; i < kSampleCount; ++i)
        out += fixture::textSample("sample " + QByteArray::number(i));
    return out;
}
QList<quint32> sampleOffsets(int n)
{
    QList<quint32> out;
    for (int i = 0; i < n; ++i)
        out << quint32(8 + 10 * i);
    return out;
}
Texts sampleTexts(int n)
{
    Texts out;
    for (int i = 0; i < n; ++i)
        out << "sample " + QByteArray::number(i);
    return out;
}
QByteArray stcoWithCount(quint32 count, const QList<quint32> &offsets)
{
    QByteArray p = be32(count);
    for (quint32 o : offsets)
        p += be32(o);
    return fixture::fullBox("stco", 0, 0, p);
}

QByteArray rmc(int second)
{
    return "$GPRMC,1235" + QByteArray::number(10 + second) + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
}

// Twelve fixes a second apart along a straight road, as subtitles.
QByteArray twelveFixSubtitles()
{
    QByteArray srt;
    for (int i = 0; i < 12; ++i) {
        srt += QByteArray::number(i + 1) + "\n";
        srt += QStringLiteral("00:00:%1,000 --> 00:00:%2,000\n")
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .arg(i + 1, 2, 10, QLatin1Char('0'))
                   .toLatin1();
        srt += fixture::rmcAt(50.08 + i * 0.00017, 14.42 + i * 0.00025, 40, 84, 8 * 3600 + 15 * 60 + i) + "\n\n";
    }
    return srt;
}

bool runFfmpeg(const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(fixture::findTool(QStringLiteral("ffmpeg")), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace

class tst_TQAtomPath : public QObject
{
    Q_OBJECT
private slots:
    void sampleTable_data();
    void sampleTable();
    void trackChoice_data();
    void trackChoice();
    void lengthFieldIgnored();
    void sampleBeyondEndOfFile_data();
    void sampleBeyondEndOfFile();
    void sharedSampleBounded();
    void everyTruncation();
    void setPath();
    void findKeepsLastVisited();
    void sizeFieldEndingARangeEndsIt();
    void matchesFormat_data();
    void matchesFormat();
    void readDuration_data();
    void readDuration();
    void readUserData_data();
    void readUserData();
    void ffmpegSubtitleTrack();
    void ffmpegSamplesMatchExifTool_data();
    void ffmpegSamplesMatchExifTool();
};

void tst_TQAtomPath::sampleTable_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("result");
    QTest::addColumn<Texts>("texts");

    const QByteArray data = sevenSamples();
    const QList<quint32> sizes5 = {10, 10, 10, 10, 10};
    const QList<quint32> sizes7 = {10, 10, 10, 10, 10, 10, 10};
    const QByteArray stco7 = fixture::stco(sampleOffsets(7));
    const QByteArray stco5 = fixture::stco(sampleOffsets(5));

    QTest::newRow("5 sizes, 7 offsets") << textTrackFile(data, fixture::stsz(0, sizes5) + stco7) << true
                                        << sampleTexts(5);
    QTest::newRow("7 sizes, 5 offsets") << textTrackFile(data, fixture::stsz(0, sizes7) + stco5) << true
                                        << sampleTexts(5);
    // A fixed size ignores the sample count: one sample per chunk offset.
    QTest::newRow("fixed size, 7 offsets")
        << textTrackFile(data, fixture::stsz(10, {}, 5) + stco7) << true << sampleTexts(7);
    QTest::newRow("stco before stsz") << textTrackFile(data, stco7 + fixture::stsz(0, sizes7)) << true
                                      << sampleTexts(7);
    QTest::newRow("size and count both 0") << textTrackFile(data, fixture::stsz(0, {}, 0) + stco7) << true << Texts();
    QTest::newRow("no stsz") << textTrackFile(data, stco7) << true << Texts();
    QTest::newRow("no stco") << textTrackFile(data, fixture::stsz(0, sizes7)) << true << Texts();
    QTest::newRow("co64 only") << textTrackFile(data,
                                                fixture::stsz(0, sizes7) + box("co64", QByteArray(4 + 4 + 7 * 8, 0)))
                               << true << Texts();
    // Counts beyond their boxes are bounded by the entries present.
    QTest::newRow("stsz count beyond its box")
        << textTrackFile(data, fixture::stsz(0, sizes5, 0xFFFFFFFF) + stco7) << true << sampleTexts(5);
    QTest::newRow("stco count beyond its box, table")
        << textTrackFile(data, fixture::stsz(0, sizes7) + stcoWithCount(0xFFFFFFFF, sampleOffsets(6))) << true
        << sampleTexts(6);
    QTest::newRow("stco count beyond its box, fixed size")
        << textTrackFile(data, fixture::stsz(10, {}, 7) + stcoWithCount(0x40000000, sampleOffsets(3))) << true
        << sampleTexts(3);
    // Sizes below the 2-byte length field give empty texts.
    QTest::newRow("sample sizes 0, 1 and 2")
        << textTrackFile(data, fixture::stsz(0, {0, 1, 2, 10}) + fixture::stco(sampleOffsets(4))) << true
        << Texts({"", "", "", "sample 3"});
    QTest::newRow("chunk offsets near 4 GiB")
        << textTrackFile(data, fixture::stsz(0, {10, 10, 10}) + fixture::stco({0xFFFFFFFF, 0xFFFFFFFE, 8})) << true
        << Texts({"", "", "sample 0"});
    // The sample-to-chunk table. One sample per chunk everywhere reads as
    // without it (a fixed size still takes every chunk offset).
    QTest::newRow("stsc one per chunk") << textTrackFile(data,
                                                         fixture::stsz(0, sizes5) + fixture::stsc({{1, 1}}) + stco7)
                                        << true << sampleTexts(5);
    QTest::newRow("stsc one per chunk, fixed size")
        << textTrackFile(data, fixture::stsz(10, {}, 5) + fixture::stsc({{1, 1}, {4, 1}}) + stco7) << true
        << sampleTexts(7);
    // Several samples per chunk lie back to back from its offset.
    QTest::newRow("stsc two per chunk") << textTrackFile(
        data, fixture::stsz(0, sizes7) + fixture::stsc({{1, 2}}) + fixture::stco({8, 28, 48, 68}))
                                        << true << sampleTexts(7);
    QTest::newRow("stsc rules change") << textTrackFile(
        data, fixture::stsz(0, sizes7) + fixture::stsc({{1, 1}, {2, 3}}) + fixture::stco({8, 18, 48}))
                                       << true << sampleTexts(7);
    QTest::newRow("stsc after stco") << textTrackFile(
        data, fixture::stsz(0, sizes7) + fixture::stco({8, 18, 48}) + fixture::stsc({{1, 1}, {2, 3}}))
                                     << true << sampleTexts(7);
    QTest::newRow("stsc, fixed size: the count decides")
        << textTrackFile(data, fixture::stsz(10, {}, 6) + fixture::stsc({{1, 7}}) + fixture::stco({8})) << true
        << sampleTexts(6);
    QTest::newRow("stsc, sizes of different length")
        << textTrackFile(fixture::textSample("a") + fixture::textSample("bcdef") + fixture::textSample(""),
                         fixture::stsz(0, {3, 7, 2}) + fixture::stsc({{1, 3}}) + fixture::stco({8}))
        << true << Texts({"a", "bcdef", ""});
    QTest::newRow("stsc, chunks hold fewer than the sizes")
        << textTrackFile(data, fixture::stsz(0, sizes7) + fixture::stsc({{1, 2}}) + fixture::stco({8, 28})) << true
        << sampleTexts(4);
    QTest::newRow("stsc, a chunk without samples")
        << textTrackFile(data, fixture::stsz(0, sizes7) + fixture::stsc({{1, 0}, {2, 7}}) + fixture::stco({0xFFFF, 8}))
        << true << sampleTexts(7);
    QTest::newRow("stsc, chunks before the first rule hold one")
        << textTrackFile(data, fixture::stsz(0, sizes7) + fixture::stsc({{2, 6}}) + fixture::stco({8, 18})) << true
        << sampleTexts(7);
    QTest::newRow("stsc, rules out of order") << textTrackFile(
        data, fixture::stsz(0, sizes7) + fixture::stsc({{1, 2}, {3, 3}, {2, 9}}) + fixture::stco({8, 28, 48, 78}))
                                              << true << sampleTexts(7);
    QTest::newRow("stsc count beyond its box")
        << textTrackFile(data, fixture::stsz(0, sizes7) + fixture::stsc({{1, 7}}, 0xFFFFFFFF) + fixture::stco({8}))
        << true << sampleTexts(7);
    QTest::newRow("stsc, huge samples per chunk")
        << textTrackFile(data, fixture::stsz(0, sizes7) + fixture::stsc({{1, 0xFFFFFFFF}}) + fixture::stco({8})) << true
        << sampleTexts(7);
    QTest::newRow("tx3g is not a text track")
        << textTrackFile(data, fixture::stsz(0, sizes7) + stco7, "tx3g") << false << Texts();
    QTest::newRow("stsd too short for a format") << QByteArray(
        box("moov",
            box("trak",
                box("mdia",
                    box("minf",
                        box("stbl",
                            fixture::fullBox("stsd", 0, 0, be32(1) + be32(8)) + fixture::stsz(0, sizes7) + stco7))))))
                                                 << false << Texts();
    QTest::newRow("no moov") << box("mdat", data) << false << Texts();
    QTest::newRow("empty file") << QByteArray() << false << Texts();
}

void tst_TQAtomPath::sampleTable()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, result);
    QFETCH(Texts, texts);

    Samples samples;
    readSamples(file, &samples);
    QCOMPARE(samples.result, result);
    QCOMPARE(samples.texts(), texts);
}

void tst_TQAtomPath::trackChoice_data()
{
    QTest::addColumn<QList<QByteArray>>("handlers");
    QTest::addColumn<QList<QByteArray>>("formats");
    QTest::addColumn<bool>("fixedSize");
    QTest::addColumn<bool>("result");
    QTest::addColumn<Texts>("texts");

    const Texts sentences = {rmc(0), rmc(1), rmc(2)};
    QTest::newRow("text track alone") << QList<QByteArray> {"text"} << QList<QByteArray> {"text"} << false << true
                                      << sentences;
    QTest::newRow("text track alone, fixed size")
        << QList<QByteArray> {"text"} << QList<QByteArray> {"text"} << true << true << sentences;
    QTest::newRow("video first, text second")
        << QList<QByteArray> {"vide", "text"} << QList<QByteArray> {"avc1", "text"} << false << true << sentences;
    QTest::newRow("video, audio, text") << QList<QByteArray> {"vide", "soun", "text"}
                                        << QList<QByteArray> {"avc1", "mp4a", "text"} << false << true << sentences;
    QTest::newRow("video and audio only")
        << QList<QByteArray> {"vide", "soun"} << QList<QByteArray> {"avc1", "mp4a"} << false << false << Texts();
    // The sample description decides, not the handler.
    QTest::newRow("text format under another handler")
        << QList<QByteArray> {"vide", "sbtl"} << QList<QByteArray> {"avc1", "text"} << false << true << sentences;
}

void tst_TQAtomPath::trackChoice()
{
    QFETCH(QList<QByteArray>, handlers);
    QFETCH(QList<QByteArray>, formats);
    QFETCH(bool, fixedSize);
    QFETCH(bool, result);
    QFETCH(Texts, texts);

    fixture::Mp4Builder b;
    for (int i = 0; i < handlers.size(); ++i) {
        fixture::Mp4Track t;
        t.handler = handlers[i];
        t.format = formats[i];
        t.fixedSize = fixedSize;
        for (int s = 0; s < 3; ++s) {
            t.samples << (formats[i] == "text" ? fixture::textSample(rmc(s))
                                               : QByteArray(rmc(s).size() + 2, char('A' + i)));
        }
        b.tracks << t;
    }
    Samples samples;
    readSamples(b.build(), &samples);
    QCOMPARE(samples.result, result);
    QCOMPARE(samples.texts(), texts);
}

void tst_TQAtomPath::lengthFieldIgnored()
{
    // The 16-bit length says 40, the stored sample size is 60: the whole 58
    // bytes after the length field are the text.
    QByteArray body;
    for (int i = 0; i < 58; ++i)
        body += char('a' + i % 26);
    const QByteArray sample = be16(40) + body;
    const QByteArray file = textTrackFile(sample, fixture::stsz(0, {60}) + fixture::stco({8}));

    Samples samples;
    readSamples(file, &samples);
    QVERIFY(samples.result);
    QCOMPARE(samples.texts(), Texts({body}));
}

void tst_TQAtomPath::sampleBeyondEndOfFile_data()
{
    QTest::addColumn<quint32>("storedSize");

    QTest::newRow("100 bytes") << 100u;
    // size + 1 would wrap to 0 in 32 bits.
    QTest::newRow("largest 32-bit size") << 0xFFFFFFFFu;
}

void tst_TQAtomPath::sampleBeyondEndOfFile()
{
    QFETCH(quint32, storedSize);

    // moov first, samples last; the second sample's stored size reaches past
    // the end of the file: its text is the bytes that exist.
    const QByteArray tail = fixture::textSample("first") + be16(11) + "$GPRMC,last" + "XYZ";
    QByteArray moov;
    for (int pass = 0; pass < 2; ++pass) {
        const quint32 dataStart = quint32(moov.size()) + 8;
        const QByteArray stbl =
            box("stbl",
                fixture::stsd("text") + fixture::stsz(0, {7, storedSize}) + fixture::stco({dataStart, dataStart + 7}));
        moov = box("moov", box("trak", box("mdia", box("minf", stbl))));
    }
    Samples samples;
    readSamples(moov + box("mdat", tail), &samples);
    QVERIFY(samples.result);
    QCOMPARE(samples.texts(), Texts({"first", "$GPRMC,lastXYZ"}));
}

void tst_TQAtomPath::sharedSampleBounded()
{
    // Every chunk offset names the same 16 KiB sample: reading each in full
    // would need far more memory than the file holds.
    const QByteArray big = be16(0) + QByteArray(16 * 1024 - 2, 'x');
    const int entries = 20000;
    QList<quint32> offsets;
    for (int i = 0; i < entries; ++i)
        offsets << 8;
    const QByteArray file =
        textTrackFile(big, fixture::stsz(quint32(big.size()), {}, entries) + fixture::stco(offsets));
    Samples samples;
    readSamples(file, &samples);
    QVERIFY(samples.result);
    QVERIFY2(!samples.buffers.empty(), "the first sample is read");
    QCOMPARE(samples.texts().first(), QByteArray(16 * 1024 - 2, 'x'));
    qint64 total = 0;
    for (const QByteArray &t : samples.texts())
        total += t.size() + 1;
    QVERIFY2(total <= file.size() + 3 * entries,
             qPrintable(QStringLiteral("%1 bytes of text from a %2-byte file").arg(total).arg(file.size())));
}

void tst_TQAtomPath::everyTruncation()
{
    fixture::Mp4Builder b;
    fixture::Mp4Track video;
    video.handler = "vide";
    video.format = "avc1";
    video.samples << QByteArray(30, 'v') << QByteArray(30, 'v');
    fixture::Mp4Track text;
    text.samples << fixture::textSample(rmc(0)) << fixture::textSample(rmc(1));
    b.tracks << video << text;
    const QByteArray good = b.build();

    for (int length = 0; length <= good.size(); ++length) {
        Samples samples;
        readSamples(good.left(length), &samples);
        QVERIFY2(samples.buffers.size() <= 2, qPrintable(QStringLiteral("cut at %1").arg(length)));
        for (const QByteArray &t : samples.texts()) {
            QVERIFY2(t.isEmpty() || rmc(0).startsWith(t) || rmc(1).startsWith(t),
                     qPrintable(QStringLiteral("cut at %1 gave %2").arg(length).arg(QString::fromLatin1(t))));
        }
    }
    Samples samples;
    readSamples(good, &samples);
    QCOMPARE(samples.texts(), Texts({rmc(0), rmc(1)}));
}

void tst_TQAtomPath::setPath()
{
    TQAtomPath path;
    path.found = true;
    path.formatFilter = true;
    std::memcpy(path.format, "text", 4);
    path.offsets[3] = 77;
    path.setPath("moov", "trak", nullptr);
    QCOMPARE(path.pathLength, 2);
    QCOMPARE(path.types[0], quint32(0x6D6F6F76));
    QCOMPARE(path.types[1], quint32(0x7472616B));
    QVERIFY2(!path.found && !path.formatFilter && path.format[0] == '\0' && path.offsets[3] == 0,
             "setPath starts a fresh search");

    // Only the first four characters count; shorter names are NUL-padded.
    path.setPath("moovX", "ab", nullptr);
    QCOMPARE(path.types[0], quint32(0x6D6F6F76));
    QCOMPARE(path.types[1], quint32(0x61620000));

    path.setPath("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", nullptr);
    QCOMPARE(path.pathLength, int(TQAtomPath::MaxLevels));
    QCOMPARE(path.types[9], quint32('j') << 24);
}

void tst_TQAtomPath::findKeepsLastVisited()
{
    fixture::Mp4Builder b;
    fixture::Mp4Track video;
    video.handler = "vide";
    video.format = "avc1";
    video.samples << QByteArray(20, 'v');
    fixture::Mp4Track text;
    text.samples << fixture::textSample(rmc(0));
    b.tracks << video << text;
    const QByteArray file = b.build();
    const int firstTrak = file.indexOf("trak") - 4;
    const int secondTrak = file.indexOf("trak", firstTrak + 8) - 4;
    QVERIFY2(firstTrak > 0 && secondTrak > firstTrak, "two tracks in the fixture");

    const fixture::Stream stream(file);
    QVERIFY2(stream.get(), "temporary file");
    TQAtomPath path(stream.get());

    path.setPath("moov", "trak", nullptr);
    path.findInFile();
    QVERIFY(path.found);
    QCOMPARE(path.offsets[1], quint32(firstTrak));

    path.setPath("moov", "trak", "mdia", "minf", "stbl", "stsd", nullptr);
    path.formatFilter = true;
    std::memcpy(path.format, "text", 4);
    path.findInFile();
    QVERIFY(path.found);
    QCOMPARE(path.offsets[1], quint32(secondTrak));

    // Not found: the levels describe the last boxes visited, found says so.
    path.setPath("moov", "trak", "mdia", "minf", "stbl", "stsd", nullptr);
    path.formatFilter = true;
    std::memcpy(path.format, "tx3g", 4);
    path.findInFile();
    QVERIFY(!path.found);
    QCOMPARE(path.offsets[1], quint32(secondTrak));
    QVERIFY2(path.sizes[5] > 0, "the last stsd was visited");
}

void tst_TQAtomPath::sizeFieldEndingARangeEndsIt()
{
    // moov's last four bytes are a size field; "trak" follows moov at the
    // top level. Taking the type from beyond moov would find a "trak" there.
    const QByteArray file = box("moov", box("free", QByteArray(4, 0)) + be32(8)) + "trak" + QByteArray(4, 0);
    const fixture::Stream stream(file);
    QVERIFY2(stream.get(), "temporary file");
    TQAtomPath path(stream.get());
    path.setPath("moov", "trak", nullptr);
    path.findInFile();
    QVERIFY2(!path.found, "no trak inside moov");
    QCOMPARE(path.offsets[0], 0u);
    QCOMPARE(path.offsets[1], 0u);
}

void tst_TQAtomPath::matchesFormat_data()
{
    QTest::addColumn<QByteArray>("boxBytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("matches");

    const QByteArray text = fixture::stsd("text");
    QTest::newRow("text") << text << QByteArray("text") << true;
    QTest::newRow("tx3g") << fixture::stsd("tx3g") << QByteArray("text") << false;
    QTest::newRow("format is a prefix") << fixture::stsd("texz") << QByteArray("tex") << true;
    QTest::newRow("not an stsd") << text.left(4) + "stsx" + text.mid(8) << QByteArray("text") << false;
    // The box's own size limits the read: 22 bytes hold only "te".
    QTest::newRow("box of 22 bytes") << withSize(text, 22) << QByteArray("text") << false;
    QTest::newRow("box of 22 bytes, format te") << withSize(text, 22) << QByteArray("te") << true;
    QTest::newRow("box of 20 bytes") << withSize(text, 20) << QByteArray("text") << false;
    QTest::newRow("box of 4 bytes") << withSize(text, 4) << QByteArray("text") << false;
    QTest::newRow("cut by the end of the file") << text.left(22) << QByteArray("text") << false;
}

void tst_TQAtomPath::matchesFormat()
{
    QFETCH(QByteArray, boxBytes);
    QFETCH(QByteArray, format);
    QFETCH(bool, matches);

    const QByteArray file = QByteArray(12, 'p') + boxBytes;
    const fixture::Stream stream(file);
    QVERIFY2(stream.get(), "temporary file");
    TQAtomPath path(stream.get());
    path.setPath("stsd", nullptr);
    std::memcpy(path.format, format.constData(), size_t(format.size()));
    const quint32 boxSize = qFromBigEndian<quint32>(boxBytes.constData());
    const quint32 type = qFromBigEndian<quint32>(boxBytes.constData() + 4);
    QCOMPARE(path.matchesFormat(type, 12, boxSize), matches);
}

void tst_TQAtomPath::readDuration_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");

    QTest::newRow("1 kHz") << box("moov", fixture::mvhd(1000, 62500)) << 62500;
    // 5,400,000 x 1000 does not fit 32 bits.
    QTest::newRow("90 kHz") << box("moov", fixture::mvhd(90000, 5400000)) << 60000;
    QTest::newRow("largest 32-bit values") << box("moov", fixture::mvhd(0xFFFFFFFF, 0xFFFFFFFF)) << 1000;
    QTest::newRow("beyond int range saturates") << box("moov", fixture::mvhd(1, 0xFFFFFFFF)) << INT_MAX;
    QTest::newRow("time scale 0") << box("moov", fixture::mvhd(0, 62500)) << 0;
    QTest::newRow("mvhd after a track") << box("moov", box("trak", QByteArray()) + fixture::mvhd(600, 1200)) << 2000;
    QTest::newRow("mvhd outside moov") << fixture::mvhd(1000, 62500) << 0;
    QTest::newRow("mvhd cut short") << box("moov", fixture::mvhd(1000, 62500)).left(34) << 0;
    QTest::newRow("no moov") << box("mdat", QByteArray(16, 0)) << 0;
}

void tst_TQAtomPath::readDuration()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected);

    const fixture::Stream stream(file);
    QVERIFY2(stream.get(), "temporary file");
    QCOMPARE(TQAtomPath::readDuration(stream.get()), expected);
}

void tst_TQAtomPath::readUserData_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("payload");

    const QByteArray moov = box("moov", fixture::mvhd(1000, 1000));
    QTest::newRow("top level") << moov + box("udat", "camera data") << true << QByteArray("camera data");
    QTest::newRow("first of two") << box("udat", "one") + box("udat", "two") << true << QByteArray("one");
    QTest::newRow("empty") << box("udat", QByteArray()) << true << QByteArray();
    QTest::newRow("inside moov is not read") << box("moov", box("udat", "x")) << false << QByteArray();
    QTest::newRow("none") << moov << false << QByteArray();
    // The stored size claims 2 GiB; only the bytes in the file are copied.
    QTest::newRow("past the end of the file")
        << moov + withSize(box("udat", "tail"), 0x7FFFFFFF) << true << QByteArray("tail");
    QTest::newRow("smaller than its header") << withSize(box("udat", "abc"), 5) << true << QByteArray();
}

void tst_TQAtomPath::readUserData()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, present);
    QFETCH(QByteArray, payload);

    const fixture::Stream stream(file);
    QVERIFY2(stream.get(), "temporary file");
    int length = -1;
    unsigned char *data = TQAtomPath::readUserData(stream.get(), &length);
    const QByteArray copy(reinterpret_cast<const char *>(data), data ? length : 0);
    delete[] data;
    QCOMPARE(data != nullptr, present);
    QCOMPARE(length, payload.size());
    QCOMPARE(copy, payload);
}

void tst_TQAtomPath::ffmpegSubtitleTrack()
{
    TQ_REQUIRE_TOOL("ffmpeg", "the real-recording check needs it");
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the recording");

    const QString srt = dir.filePath(QStringLiteral("gps.srt"));
    const QByteArray subtitles = "1\n00:00:00,000 --> 00:00:01,000\n" + rmc(0)
        + "\n\n"
          "2\n00:00:01,000 --> 00:00:02,000\n"
        + rmc(1)
        + "\n\n"
          "3\n00:00:02,000 --> 00:00:03,000\n"
        + rmc(2) + "\n\n";
    QVERIFY2(fixture::writeFile(srt, subtitles), "subtitle file written");

    // "-f mov" with the "text" tag writes a QuickTime text track (handler and
    // sample entry "text"), the layout the cameras use.
    const QString out = dir.filePath(QStringLiteral("rec.mov"));
    QString error;
    QVERIFY2(runFfmpeg({QStringLiteral("-v"),
                        QStringLiteral("error"),
                        QStringLiteral("-nostdin"),
                        QStringLiteral("-f"),
                        QStringLiteral("lavfi"),
                        QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=64x48:rate=10:duration=3"),
                        QStringLiteral("-i"),
                        srt,
                        QStringLiteral("-map"),
                        QStringLiteral("0"),
                        QStringLiteral("-map"),
                        QStringLiteral("1"),
                        QStringLiteral("-c:v"),
                        QStringLiteral("mpeg4"),
                        QStringLiteral("-c:s"),
                        QStringLiteral("mov_text"),
                        QStringLiteral("-tag:s"),
                        QStringLiteral("text"),
                        QStringLiteral("-f"),
                        QStringLiteral("mov"),
                        out},
                       &error),
             qPrintable(error));

    Samples samples;
    readSamples(fixture::readFile(out), &samples);
    QVERIFY2(samples.result, "the subtitle track is found as the text track");
    const Texts texts = samples.texts();
    QVERIFY2(texts.size() >= 3, qPrintable(QStringLiteral("%1 samples").arg(texts.size())));
    QCOMPARE(texts.mid(0, 3), Texts({rmc(0), rmc(1), rmc(2)}));
    // ffmpeg may close the track with an empty sample.
    for (const QByteArray &t : texts.mid(3))
        QVERIFY2(t.isEmpty(), t.constData());
}

void tst_TQAtomPath::ffmpegSamplesMatchExifTool_data()
{
    QTest::addColumn<QStringList>("video"); // inputs and options ahead of the subtitles
    QTest::addColumn<QString>("name");

    // Subtitles alone: the muxer writes all samples into one chunk.
    QTest::newRow("mov, subtitles only") << QStringList() << "gps.mov";
    // Text samples between video frames two seconds apart: chunks of one,
    // two and seven samples, in a file named like a recording.
    QTest::newRow("mp4 name, video at 0.5 fps")
        << QStringList {"-f", "lavfi", "-i", "color=black:size=64x48:rate=0.5:duration=12"} << "gps.mp4";
    // Text samples between video frames: one sample per chunk, as the
    // cameras write them.
    QTest::newRow("mov, video at 10 fps")
        << QStringList {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=12"} << "gps10.mov";
}

void tst_TQAtomPath::ffmpegSamplesMatchExifTool()
{
    QFETCH(QStringList, video);
    QFETCH(QString, name);
    TQ_REQUIRE_TOOL("ffmpeg", "the comparison needs it");
    TQ_REQUIRE_TOOL("exiftool", "the comparison needs it");
    const QString exiftool = fixture::findTool(QStringLiteral("exiftool"));
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the recording");

    const QString srt = dir.filePath(QStringLiteral("gps.srt"));
    QVERIFY2(fixture::writeFile(srt, twelveFixSubtitles()), "subtitle file written");
    const QString out = dir.filePath(name);
    QStringList arguments = QStringList {"-v", "error", "-nostdin"} + video + QStringList {"-i", srt};
    if (!video.isEmpty())
        arguments += QStringList {"-map", "0", "-map", "1", "-c:v", "mpeg4"};
    arguments += QStringList {"-c:s", "mov_text", "-tag:s", "text", "-f", "mov", out};
    QString error;
    QVERIFY2(runFfmpeg(arguments, &error), qPrintable(error));

    // ExifTool's decode of the same file: one "latitude longitude" line per
    // sample that holds a position.
    QProcess process;
    process.start(exiftool, {"-ee", "-n", "-q", "-q", "-p", "$GPSLatitude $GPSLongitude", out});
    QVERIFY2(process.waitForFinished(60000) && process.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
    QList<QPair<double, double>> peer;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> values = line.trimmed().split(' ');
        if (values.size() == 2)
            peer.append({values[0].toDouble(), values[1].toDouble()});
    }
    QCOMPARE(peer.size(), 12);

    // Every sample becomes a fix in sample order; ffmpeg closes the track
    // with an empty sample, which gives an empty fix.
    Samples samples;
    readSamples(fixture::readFile(out), &samples);
    const Texts texts = samples.texts();
    const fixture::Stream stream(fixture::readFile(out));
    const TQGpsTrack track(stream.get(), TQGpsTrack::SourceMp4Text);
    QCOMPARE(track.count, texts.size());
    int matched = 0;
    for (int i = 0; i < track.count; ++i) {
        if (texts[i].isEmpty()) {
            QCOMPARE(track.fixes[i].valid, uint8_t(0));
            continue;
        }
        QVERIFY2(matched < peer.size(), qPrintable(QStringLiteral("sample %1 has no counterpart").arg(i)));
        const QString where = QStringLiteral("fix %1: %2").arg(i).arg(QString::fromLatin1(texts[i]));
        QVERIFY2(qAbs(track.fixes[i].latitude - peer[matched].first) < 1e-9, qPrintable(where));
        QVERIFY2(qAbs(track.fixes[i].longitude - peer[matched].second) < 1e-9, qPrintable(where));
        ++matched;
    }
    QCOMPARE(matched, peer.size());
}

QTEST_GUILESS_MAIN(tst_TQAtomPath)
#include "tst_tq_atom_path.moc"
