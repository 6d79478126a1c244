#include "support/riff_writer.h"

namespace fixture {

QByteArray le16(quint16 v)
{
    QByteArray b(2, 0);
    b[0] = char(v & 0xFF);
    b[1] = char(v >> 8);
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

static QByteArray fourcc(const QByteArray &code)
{
    QByteArray c = code.left(4);
    while (c.size() < 4)
        c.append(' ');
    return c;
}

QByteArray riffChunk(const QByteArray &id, const QByteArray &payload, bool padToEven)
{
    QByteArray out = fourcc(id) + le32(quint32(payload.size())) + payload;
    if (padToEven && (payload.size() & 1))
        out.append('\0');
    return out;
}

QByteArray riffList(const QByteArray &type, const QByteArray &content)
{
    return "LIST" + le32(quint32(content.size() + 4)) + fourcc(type) + content;
}

QByteArray riffFile(const QByteArray &form, const QByteArray &content)
{
    return "RIFF" + le32(quint32(content.size() + 4)) + fourcc(form) + content;
}

QByteArray avih(const AviMainHeader &h)
{
    QByteArray p;
    for (quint32 v : {h.microSecPerFrame, h.maxBytesPerSec, h.paddingGranularity, h.flags, h.totalFrames,
                      h.initialFrames, h.streams, h.suggestedBufferSize, h.width, h.height, h.reserved[0],
                      h.reserved[1], h.reserved[2], h.reserved[3]})
        p += le32(v);
    return riffChunk("avih", p);
}

QByteArray strh(const AviStreamHeader &h)
{
    QByteArray p = fourcc(h.type) + fourcc(h.handler);
    for (quint32 v : {h.flags, h.priorityLanguage, h.initialFrames, h.scale, h.rate, h.start, h.length,
                      h.suggestedBufferSize, h.quality, h.sampleSize})
        p += le32(v);
    for (quint16 v : h.frame)
        p += le16(v);
    return riffChunk("strh", p);
}

QByteArray strfVideo(quint32 width, quint32 height, const QByteArray &compression, quint32 coloursImportant)
{
    QByteArray p = le32(40) + le32(width) + le32(height) + le16(1) + le16(24) + fourcc(compression)
        + le32(width * height * 3) + le32(0) + le32(0) + le32(coloursImportant) + le32(coloursImportant);
    for (quint32 i = 0; i < coloursImportant; ++i)
        p += QByteArray("\x01\x02\x03", 3);
    return riffChunk("strf", p);
}

QByteArray strfAudio(quint16 channels, quint32 sampleRate, quint16 bitsPerSample, quint16 formatTag)
{
    const quint16 blockAlign = quint16(channels * bitsPerSample / 8);
    QByteArray p = le16(formatTag) + le16(channels) + le32(sampleRate) + le32(sampleRate * blockAlign)
        + le16(blockAlign) + le16(bitsPerSample) + le16(0);
    return riffChunk("strf", p);
}

QByteArray strd(const QByteArray &text)
{
    return riffChunk("strd", text);
}

QByteArray strl(const AviStream &s)
{
    return riffList("strl", strh(s.header) + s.strf + s.strd);
}

int AviBuilder::moviTypeOffset() const
{
    QByteArray hdrl = avih(main);
    for (const AviStream &s : streams)
        hdrl += strl(s);
    hdrl += extraHdrl;
    // RIFF header (12) + hdrl list + extraTop + "LIST" size (8)
    return 12 + riffList("hdrl", hdrl).size() + extraTop.size() + 8;
}

QByteArray AviBuilder::build() const
{
    QByteArray hdrl = avih(main);
    for (const AviStream &s : streams)
        hdrl += strl(s);
    hdrl += extraHdrl;

    const int moviType = moviTypeOffset();
    QByteArray movi;
    QByteArray index;
    for (const AviChunk &c : chunks) {
        const int at = 4 + movi.size(); // from the movi type field
        index += fourcc(c.id) + le32(c.flags) + le32(quint32(relativeIndex ? at : moviType + at))
            + le32(quint32(c.payload.size()));
        movi += riffChunk(c.id, c.payload, padMovi);
    }
    QByteArray body = riffList("hdrl", hdrl) + extraTop + riffList("movi", movi);
    if (writeIndex)
        body += riffChunk("idx1", index);
    return riffFile("AVI ", body);
}

} // namespace fixture
