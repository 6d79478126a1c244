#ifndef FORMATS_TQ_AVI_READER_H
#define FORMATS_TQ_AVI_READER_H

#include <cstdint>
#include <cstdio>
#include <vector>

// Walks the RIFF structure of an AVI recording.
// Probe mode measures the duration and checks the camera model named in the
// strd text; telemetry mode keeps a copy of the strd chunk (GPS sentences).
// The walk runs in the constructor, from the stream's current position, on
// the calling thread; read the public fields afterwards. The stream is not
// owned. Every read is bounded by the file: a chunk that claims more than
// exists yields what exists. Files of 2 GiB or more are not walked (the
// layout's positions are 32-bit), which leaves walkComplete false.
class TQAviReader
{
public:
    enum Mode { ModeTelemetry = 0, ModeProbe = 1 };

    struct StreamHeader {
        char type[5];
        char handler[5];
        uint32_t flags;
        uint32_t priorityLanguage;
        uint32_t initialFrames;
        uint32_t scale;
        uint32_t rate;
        uint32_t start;
        uint32_t length;
        uint32_t suggestedBufferSize;
        uint32_t quality;
        uint32_t sampleSize;
    };

    struct VideoFormat {
        uint32_t headerSize;
        uint32_t width;
        uint32_t height;
        uint16_t planes;
        uint16_t bitCount;
        uint32_t compression;
        uint32_t imageSize;
        uint32_t xPelsPerMeter;
        uint32_t yPelsPerMeter;
        uint32_t coloursUsed;
        uint32_t coloursImportant;
        uint32_t *palette; // coloursImportant 3-byte entries, owned
    };

    struct AudioFormat {
        uint16_t formatTag;
        uint16_t channels;
        uint32_t sampleRate;
        uint32_t bytesPerSecond;
        uint16_t blockAlign;
        uint16_t bitsPerSample;
    };

    TQAviReader(FILE *file, int mode);
    ~TQAviReader();
    TQAviReader(const TQAviReader &) = delete;
    TQAviReader &operator=(const TQAviReader &) = delete;

    void release();

    // Duration in ms, or 0 for a file of an unsupported camera. With
    // hasTarnDat the model test is skipped (the companion file vouches).
    static int probeDuration(FILE *file, bool hasTarnDat);
    static int probeDuration(FILE *file);
    bool isSupported() const;

    const unsigned char *strd() const { return strdCopy; }
    int strdStatus() const { return status; }
    const std::vector<unsigned char *> &texts() const { return textChunks; }
    bool readAudioFormat(AudioFormat *format);
    static void printFourCC(const char *code);

    int mode;
    int durationMs;
    bool walkComplete;
    bool strdSeen;
    bool modelMatched;
    int status; // -1 nothing, 0 strd copied, 1 only movi text chunks
    unsigned char *strdCopy; // 8-byte header + payload + NUL
    int strdLength; // the chunk's size field
    std::vector<unsigned char *> textChunks;
    FILE *file;
    bool stop;
    uint32_t mainHeader[14];
    StreamHeader audioHeader;
    int videoCount;
    StreamHeader videoHeaders[4];
    VideoFormat videoFormats[4];
    StreamHeader textHeader;

private:
    // The walk is flat (RIFF -> hdrl -> strl -> chunk, RIFF -> movi ->
    // chunk), so nesting never goes deeper than these three levels.
    void readRiff();
    void readHdrl(uint32_t size);
    void readAvih();
    void readStrl();
    void readStrh(StreamHeader *header);
    void readStrf(VideoFormat *format, uint32_t size);
    void readStrd(uint32_t size);
    void readMovi(uint32_t size);

    bool readBytes(void *buffer, size_t count);
    size_t readAvailable(void *buffer, size_t count);
    bool readU32(uint32_t *value);
    bool readU16(uint16_t *value);
    bool readFourCC(char code[5]);
    bool seekTo(int64_t target);
    int64_t bytesLeft() const { return fileEnd - position; }
    unsigned char *copyPayload(uint32_t size, const unsigned char *prefix, size_t prefixLength, size_t *copied);

    // Where the walk stands; kept here rather than asked of the stream so a
    // position never passes through a 32-bit long.
    int64_t position;
    int64_t fileEnd;
    // A read met the end of the file (or a seek went past it): every level
    // of the walk stops.
    bool atEnd;
};

#endif // FORMATS_TQ_AVI_READER_H
