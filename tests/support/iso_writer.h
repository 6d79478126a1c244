#ifndef SUPPORT_ISO_WRITER_H
#define SUPPORT_ISO_WRITER_H

#include <QByteArray>
#include <QList>

// Byte builders for MP4/MOV fixtures: every box is a 32-bit big-endian size
// (header included) and a four-character type.
namespace fixture {

QByteArray be16(quint16 v);
QByteArray be32(quint32 v);

QByteArray box(const QByteArray &type, const QByteArray &payload);
QByteArray fullBox(const QByteArray &type, quint8 version, quint32 flags, const QByteArray &payload);

// Version 0 "mvhd" (100-byte payload after version/flags); time scale at box
// offset 20 and duration at 24.
QByteArray mvhd(quint32 timeScale, quint32 duration);
QByteArray emto(const QByteArray &text);
// "stsd" with one sample entry of the given format; the format lands at box
// offset 20 (header 8, version/flags 4, count 4, entry size 4).
QByteArray stsd(const QByteArray &format, const QByteArray &entryBody = QByteArray(8, 0));
// "stsz": sampleSize != 0 means fixed (no table); count defaults to the
// number of sizes (or pass it to lie about it).
QByteArray stsz(quint32 sampleSize, const QList<quint32> &sizes, qint64 count = -1);
QByteArray stco(const QList<quint32> &offsets);
// One sample-to-chunk rule: from firstChunk (counted from 1) on, every chunk
// holds perChunk samples.
struct ChunkRule {
    quint32 firstChunk;
    quint32 perChunk;
};
// "stsc" with the rules (sample description 1 each); count defaults to the
// number of rules (or pass it to lie about it).
QByteArray stsc(const QList<ChunkRule> &rules, qint64 count = -1);
QByteArray hdlr(const QByteArray &handler);
// A QuickTime text sample: 16-bit text length, then the text.
QByteArray textSample(const QByteArray &text);

struct Mp4Track {
    QByteArray handler = "text"; // hdlr handler type
    QByteArray format = "text"; // first sample entry's format
    QList<QByteArray> samples; // stored whole in mdat, one chunk each
    bool fixedSize = false; // stsz with one fixed size (first sample's)
};

// ftyp, mdat (every track's samples in order), moov { mvhd, trak..., udta { EMTO } }.
struct Mp4Builder {
    quint32 timeScale = 1000;
    quint32 duration = 60000;
    bool writeMvhd = true;
    QByteArray emtoText; // empty: no EMTO box
    bool emtoTopLevel = false; // EMTO as a top-level box instead of moov/udta
    QList<Mp4Track> tracks;

    QByteArray build() const;
};

} // namespace fixture

#endif // SUPPORT_ISO_WRITER_H
