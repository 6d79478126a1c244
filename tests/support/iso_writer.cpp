#include "support/iso_writer.h"

namespace fixture {

QByteArray be16(quint16 v)
{
    QByteArray b(2, 0);
    b[0] = char(v >> 8);
    b[1] = char(v & 0xFF);
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

QByteArray box(const QByteArray &type, const QByteArray &payload)
{
    return be32(quint32(payload.size() + 8)) + type.left(4) + payload;
}

QByteArray fullBox(const QByteArray &type, quint8 version, quint32 flags, const QByteArray &payload)
{
    return box(type, be32((quint32(version) << 24) | (flags & 0xFFFFFF)) + payload);
}

QByteArray mvhd(quint32 timeScale, quint32 duration)
{
    QByteArray p = be32(0) + be32(0) + be32(timeScale) + be32(duration);
    p += be32(0x00010000) + be16(0x0100) + QByteArray(10, 0);
    static const quint32 matrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (quint32 m : matrix)
        p += be32(m);
    p += QByteArray(24, 0) + be32(2);
    return fullBox("mvhd", 0, 0, p);
}

QByteArray emto(const QByteArray &text)
{
    return box("EMTO", text);
}

QByteArray stsd(const QByteArray &format, const QByteArray &entryBody)
{
    const QByteArray entry = be32(quint32(8 + entryBody.size())) + format.left(4) + entryBody;
    return fullBox("stsd", 0, 0, be32(1) + entry);
}

QByteArray stsz(quint32 sampleSize, const QList<quint32> &sizes, qint64 count)
{
    const quint32 n = count >= 0 ? quint32(count) : quint32(sizes.size());
    QByteArray p = be32(sampleSize) + be32(n);
    if (sampleSize == 0)
        for (quint32 s : sizes)
            p += be32(s);
    return fullBox("stsz", 0, 0, p);
}

QByteArray stco(const QList<quint32> &offsets)
{
    QByteArray p = be32(quint32(offsets.size()));
    for (quint32 o : offsets)
        p += be32(o);
    return fullBox("stco", 0, 0, p);
}

QByteArray stsc(const QList<ChunkRule> &rules, qint64 count)
{
    QByteArray p = be32(count >= 0 ? quint32(count) : quint32(rules.size()));
    for (const ChunkRule &r : rules)
        p += be32(r.firstChunk) + be32(r.perChunk) + be32(1);
    return fullBox("stsc", 0, 0, p);
}

QByteArray hdlr(const QByteArray &handler)
{
    return fullBox("hdlr", 0, 0, be32(0) + handler.left(4) + QByteArray(12, 0) + QByteArray(1, 0));
}

QByteArray textSample(const QByteArray &text)
{
    return be16(quint16(text.size())) + text;
}

QByteArray Mp4Builder::build() const
{
    const QByteArray ftyp = box("ftyp", QByteArray("isom") + be32(0x200) + "isomiso2mp41");
    QByteArray mdat;
    QList<QList<quint32>> offsets;
    const quint32 mdatData = quint32(ftyp.size() + 8);
    for (const Mp4Track &t : tracks) {
        QList<quint32> o;
        for (const QByteArray &s : t.samples) {
            o << mdatData + quint32(mdat.size());
            mdat += s;
        }
        offsets << o;
    }
    QByteArray moov;
    if (writeMvhd)
        moov += mvhd(timeScale, duration);
    for (int i = 0; i < tracks.size(); ++i) {
        const Mp4Track &t = tracks[i];
        QList<quint32> sizes;
        for (const QByteArray &s : t.samples)
            sizes << quint32(s.size());
        const QByteArray sz = t.fixedSize && !sizes.isEmpty() ? stsz(sizes.first(), {}, sizes.size()) : stsz(0, sizes);
        const QByteArray stbl = box("stbl", stsd(t.format) + sz + stco(offsets[i]));
        const QByteArray minf = box("minf", box("dinf", QByteArray()) + stbl);
        moov += box("trak", box("mdia", hdlr(t.handler) + minf));
    }
    QByteArray tail;
    if (!emtoText.isEmpty()) {
        if (emtoTopLevel)
            tail = emto(emtoText);
        else
            moov += box("udta", emto(emtoText));
    }
    return ftyp + box("mdat", mdat) + box("moov", moov) + tail;
}

} // namespace fixture
