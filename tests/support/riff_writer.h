#ifndef SUPPORT_RIFF_WRITER_H
#define SUPPORT_RIFF_WRITER_H

#include <QByteArray>
#include <QList>

// Byte builders for RIFF/AVI fixtures. Every value little-endian, every
// chunk "id, 32-bit size, payload"; nothing here validates what it builds,
// so tests can make broken files as easily as good ones.
namespace fixture {

QByteArray le16(quint16 v);
QByteArray le32(quint32 v);

// id + size + payload; padToEven adds one zero byte after an odd payload
// (the size field still counts only the payload).
QByteArray riffChunk(const QByteArray &id, const QByteArray &payload, bool padToEven = false);
// "LIST" + size + type + content (size = 4 + content).
QByteArray riffList(const QByteArray &type, const QByteArray &content);
// "RIFF" + size + form + content (size = 4 + content).
QByteArray riffFile(const QByteArray &form, const QByteArray &content);

struct AviMainHeader {
    quint32 microSecPerFrame = 33333;
    quint32 maxBytesPerSec = 0;
    quint32 paddingGranularity = 0;
    quint32 flags = 0x10; // has index
    quint32 totalFrames = 0;
    quint32 initialFrames = 0;
    quint32 streams = 0;
    quint32 suggestedBufferSize = 0;
    quint32 width = 1280;
    quint32 height = 720;
    quint32 reserved[4] = {0, 0, 0, 0};
};
QByteArray avih(const AviMainHeader &h); // the whole "avih" chunk (56-byte payload)

struct AviStreamHeader {
    QByteArray type = "vids";
    QByteArray handler = "H264";
    quint32 flags = 0;
    quint32 priorityLanguage = 0;
    quint32 initialFrames = 0;
    quint32 scale = 1;
    quint32 rate = 30;
    quint32 start = 0;
    quint32 length = 0;
    quint32 suggestedBufferSize = 0;
    quint32 quality = 0xFFFFFFFF;
    quint32 sampleSize = 0;
    quint16 frame[4] = {0, 0, 0, 0};
};
QByteArray strh(const AviStreamHeader &h); // the whole "strh" chunk (56-byte payload)

// BITMAPINFOHEADER "strf" chunk (40-byte payload).
QByteArray strfVideo(quint32 width, quint32 height, const QByteArray &compression = "H264",
                     quint32 coloursImportant = 0);
// WAVEFORMATEX "strf" chunk (18-byte payload: tag, channels, rate, bytes/s,
// block align, bits, extra size 0). Right after a 56-byte strh its channel
// count lands at offset 66 of the strh data and its rate at offset 68.
QByteArray strfAudio(quint16 channels, quint32 sampleRate, quint16 bitsPerSample = 16, quint16 formatTag = 1);
QByteArray strd(const QByteArray &text); // "strd" chunk holding text (no NUL added)

struct AviStream {
    AviStreamHeader header;
    QByteArray strf; // a whole chunk from strfVideo/strfAudio, or empty
    QByteArray strd; // a whole chunk from strd(), or empty
};
QByteArray strl(const AviStream &s); // LIST strl (strh, strf, strd)

struct AviChunk {
    QByteArray id; // "00dc", "01wb", "02tx" ...
    QByteArray payload;
    quint32 flags = 0; // idx1 flags (0x10 key frame)
};

// A whole AVI file: RIFF "AVI " { LIST hdrl { avih, strl... , extraHdrl },
// extraTop, LIST movi { chunks }, idx1 }.
struct AviBuilder {
    AviMainHeader main;
    QList<AviStream> streams;
    QList<AviChunk> chunks;
    QByteArray extraHdrl; // raw bytes appended inside hdrl (e.g. a LIST odml)
    QByteArray extraTop; // raw bytes between hdrl and movi (e.g. LIST INFO, JUNK)
    bool padMovi = true; // pad odd chunks in movi to even length
    bool writeIndex = true;
    bool relativeIndex = true; // idx1 offsets from the movi type field, else file offsets

    QByteArray build() const;
    // File offset of the "movi" list type field in what build() returns.
    int moviTypeOffset() const;
};

} // namespace fixture

#endif // SUPPORT_RIFF_WRITER_H
