#include "formats/tq_avi_repair.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include "formats/tq_byte_io.h"
#include "formats/tq_riff_codes.h"
#include "platform/tq_file_ops.h"
#include "platform/tq_win_file.h"

// What a two-channel camera leaves behind when the power goes mid-recording
// (every value little-endian, sizes exclude the 8-byte chunk header):
//
//   RIFF <size as first written>  "AVI "
//     LIST hdrl
//       avih  flags 0x10010 at data offset 12, total frames at 16
//       LIST strl  strh "vids" scale @20 rate @24 length @32, strf, strd (GPS text)
//       LIST strl  strh "vids"  (second channel)
//       LIST strl  strh "auds"  56 bytes, then strf: channels @66, sample rate @68
//       LIST strl  strh "txts"
//     LIST movi <stale size>
//       "00dc" 1234  00 00 00 01 67 ...   channel 1 access unit, SPS first: key
//       "01dc" 987   00 00 00 01 41 ...   channel 2, not a key frame
//       "02wb" 2048  PCM
//       ...          cut off somewhere in the last chunk; no "idx1"
//
// The repair walks the chunks of movi, writes an "idx1" of 16-byte entries
// (id, flags 0x10 key frame / 0, offset, size) where the last chunk ends and
// patches the header counts.

namespace {

using tqbytes::le16At;
using tqbytes::le32At;
using tqbytes::putLe32;
using tqriff::kAuds;
using tqriff::kAvih;
using tqriff::kHdrl;
using tqriff::kIdx1;
using tqriff::kList;
using tqriff::kMovi;
using tqriff::kRiff;
using tqriff::kStrd;
using tqriff::kStrh;
using tqriff::kStrl;
using tqriff::kTxts;
using tqriff::kVids;

// The tag in the name of a recording cut off by a power loss, and the one
// it carries once repaired.
constexpr char kExitTag[] = "_EXIT";
constexpr char kRcvrTag[] = "_RCVR";

constexpr int kMaxStreams = 4;
// The scan stops once more than 8,000 entries are collected.
constexpr size_t kMaxEntries = 8001;
constexpr size_t kEntrySize = 16;
constexpr uint32_t kKeyFrame = 0x10;
// AVIF_HASINDEX | AVIF_WASCAPTUREFILE: the cameras that index from the movi
// type field set exactly these.
constexpr uint32_t kCaptureFlags = 0x10010;
constexpr uint32_t kMinVideoChunks = 5;
constexpr uint32_t kMaxHeaderCopy = 51200;

// Room for the largest index behind the last chunk: "idx1", size, entries.
constexpr uint64_t kIndexRoom = 8 + kEntrySize * kMaxEntries;
// How far a chunk cut off by the end of the file may claim to reach past
// it. A camera's largest chunk (a key frame) is well below a megabyte; a
// size field torn by the power loss can claim gigabytes, and indexing it
// would put the index (and the end of the file) gigabytes away on the card.
constexpr uint64_t kMaxCutOffOverrun = 16u * 1024 * 1024;

// Offsets past kMaxSize are refused here: seek() reports them as kInvalid,
// which equals a 0xFFFFFFFF target.
bool seekAt(TQWinFile &file, uint64_t offset)
{
    return offset <= TQWinFile::kMaxSize && file.seek(int64_t(offset), TQWinFile::Begin) == offset;
}

// Exactly n bytes at offset, or false.
bool readAt(TQWinFile &file, uint64_t offset, void *buffer, uint32_t n)
{
    return seekAt(file, offset) && file.read(buffer, n) == n;
}

bool readU32At(TQWinFile &file, uint64_t offset, uint32_t *value)
{
    unsigned char b[4];
    if (!readAt(file, offset, b, 4))
        return false;
    *value = le32At(b);
    return true;
}

bool writeAt(TQWinFile &file, uint64_t offset, const void *buffer, uint32_t n)
{
    return seekAt(file, offset) && file.write(buffer, n);
}

std::unique_ptr<unsigned char[]> allocate(uint32_t n)
{
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[n ? n : 1]);
}

struct IndexEntry {
    uint32_t id;
    uint32_t flags;
    uint32_t offset;
    uint32_t size;
};

// What the header walk learns.
struct HeaderInfo {
    bool relative = false;
    int streamCount = 0;
    uint32_t headerData[kMaxStreams] = {0, 0, 0, 0}; // file offset of each strh's data
    int video1 = -1;
    int video2 = -1;
    int audio = -1;
    int text = -1;
    uint32_t framesPerSecond = 0;
    uint32_t channels = 1;
    uint32_t moviStart = 0; // file offset just after the movi list type
};

// Walks hdrl (and whatever else stands before movi) from offset 12. Every
// step moves on by at least 8 bytes and every read must succeed, so the
// walk ends within the file.
bool walkHeader(TQWinFile &file, HeaderInfo *info)
{
    uint64_t pos = 12;
    for (;;) {
        unsigned char head[8];
        if (!readAt(file, pos, head, 8))
            return false;
        const uint32_t id = le32At(head);
        const uint32_t size = le32At(head + 4);
        uint64_t next = pos + 8 + size;

        if (id == kList) {
            uint32_t type;
            if (!readU32At(file, pos + 8, &type))
                return false;
            if (type == kMovi) {
                info->moviStart = uint32_t(pos + 12); // a successful read ends there
                return true;
            }
            if (type == kHdrl || type == kStrl)
                next = pos + 12;
        } else if (id == kStrh) {
            const uint64_t data = pos + 8;
            uint32_t type;
            if (!readU32At(file, data, &type))
                return false;
            // Chunk ids carry the stream number, and only four streams have
            // a remembered header: later ones take no number and no role.
            const bool known = type == kVids || type == kAuds || type == kTxts;
            if (known && info->streamCount < kMaxStreams) {
                const int number = info->streamCount++;
                info->headerData[number] = uint32_t(data);
                if (type == kVids) {
                    if (info->video1 < 0) {
                        info->video1 = number;
                        uint32_t scale;
                        uint32_t rate;
                        if (!readU32At(file, data + 20, &scale) || !readU32At(file, data + 24, &rate))
                            return false;
                        info->framesPerSecond = scale ? rate / scale : 0;
                    } else {
                        info->video2 = number;
                    }
                } else if (type == kAuds) {
                    info->audio = number;
                    info->channels = 1;
                    if (info->relative) {
                        // The format chunk's channel count, right after a
                        // 56-byte strh and the strf chunk header.
                        unsigned char b[2];
                        if (!readAt(file, data + 66, b, 2))
                            return false;
                        info->channels = le16At(b);
                    }
                } else {
                    info->text = number;
                }
            }
        } else if (id == kStrd) {
            info->relative = true;
        } else if (id == kAvih) {
            uint32_t flags;
            if (!readU32At(file, pos + 8 + 12, &flags))
                return false;
            info->relative = flags == kCaptureFlags;
        }
        pos = next;
    }
}

struct ScanResult {
    std::vector<IndexEntry> entries;
    uint32_t counts[kMaxStreams] = {0, 0, 0, 0};
    uint32_t audioSamples = 0;
};

// The movie data seen through a window that slides forward: the scan looks
// only at chunk headers and the first bytes of video payloads, so it reads
// those and skips the rest of a recording that may run to gigabytes.
class MovieWindow
{
public:
    MovieWindow(TQWinFile &file, uint32_t moviStart, uint32_t dataSize)
        : file(file)
        , moviStart(moviStart)
        , dataSize(dataSize)
        , buffer(kWindowSize)
    { }

    // The bytes of the movie data from off on, at least want of them where
    // the data holds that many; *available says how many the pointer covers.
    const unsigned char *view(uint64_t off, uint32_t want, uint64_t *available)
    {
        *available = 0;
        if (off >= dataSize)
            return nullptr;
        if (off < windowStart || off + want > windowStart + windowSize) {
            const uint32_t n = uint32_t(std::min<uint64_t>(kWindowSize, dataSize - off));
            windowStart = off;
            windowSize = 0;
            if (!seekAt(file, moviStart + off))
                return nullptr;
            windowSize = file.read(buffer.data(), n);
        }
        *available = windowStart + windowSize - off;
        return *available ? buffer.data() + (off - windowStart) : nullptr;
    }

private:
    // One page: video chunks lie tens of kilobytes apart, so a larger
    // window would mostly read payload the scan skips.
    static constexpr uint32_t kWindowSize = 4096;
    TQWinFile &file;
    const uint32_t moviStart;
    const uint64_t dataSize;
    std::vector<unsigned char> buffer;
    uint64_t windowStart = 0;
    uint64_t windowSize = 0;
};

// Takes the chunks of the movie data in order while they belong to a known
// stream; anything else ends the scan.
void scanMovie(const HeaderInfo &info, MovieWindow &data, uint32_t fileSize, ScanResult *result)
{
    static const unsigned char relativePrefix[4] = {0, 0, 0, 1};
    static const unsigned char absolutePrefix[3] = {0, 0, 1};
    const unsigned char *prefix = info.relative ? relativePrefix : absolutePrefix;
    const uint64_t prefixSize = info.relative ? 4 : 3;
    // Index offsets count from the movi type field (its data start is 4
    // after it) or from the start of the file.
    const uint64_t origin = info.relative ? 4 : info.moviStart;

    result->entries.reserve(kMaxEntries);
    uint64_t off = 0;
    while (result->entries.size() < kMaxEntries) {
        // The header, the start-code prefix and the NAL type after it.
        uint64_t available = 0;
        const unsigned char *chunk = data.view(off, uint32_t(8 + prefixSize + 1), &available);
        if (available < 8)
            break;
        if (chunk[0] != '0')
            break;
        const int number = chunk[1] - '0';
        if (number < 0 || number >= info.streamCount)
            break;
        const uint32_t size = le32At(chunk + 4);

        // A chunk is indexed only when it ends (and its index fits after it)
        // inside the 32-bit file range, so no offset or size computed below
        // wraps; one cut off by the end of the file may overrun it only a
        // little (kMaxCutOffOverrun).
        const uint64_t chunkEnd = uint64_t(info.moviStart) + off + 8 + size;
        if (chunkEnd + kIndexRoom > TQWinFile::kMaxSize || chunkEnd > fileSize + kMaxCutOffOverrun)
            break;

        uint32_t flags = 0;
        const bool video = number == info.video1 || number == info.video2;
        if (video && chunk[2] == 'd' && chunk[3] == 'c') {
            if (available < 8 + prefixSize || std::memcmp(chunk + 8, prefix, size_t(prefixSize)) != 0)
                break;
            // A chunk cut off right after its start code has no NAL type to
            // test: not a key frame.
            if (available > 8 + prefixSize) {
                const unsigned char nal = chunk[8 + prefixSize];
                const bool key = info.relative ? nal == 0x67 : (nal == 0x65 || nal == 0x67);
                flags = key ? kKeyFrame : 0;
            }
        } else if (number == info.audio && chunk[2] == 'w' && chunk[3] == 'b') {
            // Shifting a 32-bit value by 32 or more is undefined; a channel
            // count that large leaves nothing.
            if (info.channels < 32)
                result->audioSamples += size >> info.channels;
        } else if (!(number == info.text && chunk[2] == 't' && chunk[3] == 'x')) {
            break;
        }

        result->entries.push_back({le32At(chunk), flags, uint32_t(origin + off), size});
        ++result->counts[number];
        off += 8 + uint64_t(size);
    }
}

} // namespace

bool TQAVIRepair::repairIndex(QString &path, QString &repairedPath)
{
    // Read-write, but a missing file stays missing rather than being
    // created empty and refused.
    TQWinFile file;
    if (!file.open(path, false, false))
        return false;

    uint32_t magic;
    uint32_t riffSize;
    if (!readU32At(file, 0, &magic) || magic != kRiff || !readU32At(file, 4, &riffSize))
        return false;
    const uint32_t fileSize = file.size();
    if (fileSize == TQWinFile::kInvalid)
        return false;
    if (uint64_t(riffSize) + 8 == fileSize)
        return true; // the RIFF covers the file: not cut off

    HeaderInfo info;
    if (!walkHeader(file, &info))
        return false;

    if (info.moviStart >= fileSize)
        return false;
    MovieWindow data(file, info.moviStart, fileSize - info.moviStart);
    ScanResult scan;
    scanMovie(info, data, fileSize, &scan);

    // Only two-channel recordings are repaired.
    if (info.video1 < 0 || info.video2 < 0 || scan.counts[info.video1] < kMinVideoChunks
        || scan.counts[info.video2] < kMinVideoChunks)
        return false;

    // The rebuilt movi list ends with the last chunk taken; the index follows
    // it and the RIFF ends with the index. The scan's bound keeps these
    // within 32 bits; check again rather than write at a wrapped offset.
    const IndexEntry &last = scan.entries.back();
    const uint64_t moviSize =
        info.relative ? uint64_t(last.offset) + 8 + last.size : uint64_t(last.offset) + last.size + 12 - info.moviStart;
    const uint64_t idx1Pos = uint64_t(info.moviStart) - 4 + moviSize;
    const uint64_t indexBytes = kEntrySize * scan.entries.size();
    const uint64_t newRiffSize = idx1Pos + indexBytes;
    if (idx1Pos + 8 + indexBytes > TQWinFile::kMaxSize)
        return false;

    const uint32_t headerSize = info.moviStart;
    const std::unique_ptr<unsigned char[]> header = allocate(headerSize);
    const std::unique_ptr<unsigned char[]> original = allocate(headerSize);
    if (!header || !original || !readAt(file, 0, header.get(), headerSize))
        return false;
    std::memcpy(original.get(), header.get(), headerSize);

    // Every field patched or read must lie in the header read back; a
    // header too short for one is refused before anything is written.
    bool inHeader = true;
    const auto patch = [&](uint64_t at, uint32_t value) {
        if (at + 4 > headerSize)
            inHeader = false;
        else
            putLe32(header.get() + at, value);
    };
    const auto peek = [&](uint64_t at) -> uint32_t {
        if (at + 4 > headerSize) {
            inHeader = false;
            return 0;
        }
        return le32At(header.get() + at);
    };

    const uint32_t video1Count = scan.counts[info.video1];
    const uint32_t video2Count = scan.counts[info.video2];
    patch(4, uint32_t(newRiffSize));
    // Maximum bytes per second, in 32-bit arithmetic like the players that
    // read it.
    uint32_t maxBytesPerSec = 0;
    if (info.framesPerSecond != 0 && video1Count != 0)
        maxBytesPerSec = info.framesPerSecond * uint32_t(moviSize) / video1Count;
    patch(36, maxBytesPerSec);
    patch(48, info.relative ? video1Count + video2Count : video1Count);
    for (int i = 0; i < info.streamCount; ++i) {
        const uint64_t at = info.headerData[i];
        if (i == info.video1 || i == info.video2 || i == info.text) {
            patch(at + 32, scan.counts[i]);
        } else if (i == info.audio) {
            patch(at + 32, info.relative ? scan.audioSamples : scan.counts[i]);
            if (info.relative) {
                const uint32_t r = peek(at + 68) * peek(at + 20);
                patch(at + 24, r + (r % 1000) / 100);
            }
        }
    }
    patch(uint64_t(info.moviStart) - 8, uint32_t(moviSize));
    if (!inHeader)
        return false;

    std::vector<unsigned char> index(size_t(8 + indexBytes));
    putLe32(index.data(), kIdx1);
    putLe32(index.data() + 4, uint32_t(indexBytes));
    unsigned char *out = index.data() + 8;
    for (const IndexEntry &e : scan.entries) {
        putLe32(out, e.id);
        putLe32(out + 4, e.flags);
        putLe32(out + 8, e.offset);
        putLe32(out + 12, e.size);
        out += kEntrySize;
    }

    // The index goes first: until the header is patched the file still
    // reads as the cut-off recording it was. On a failed write put back
    // what was overwritten and cut off what was added, so a refused repair
    // leaves the file as it found it.
    const uint32_t indexSize = uint32_t(index.size());
    const uint32_t overwritten = idx1Pos < fileSize ? qMin(indexSize, uint32_t(fileSize - idx1Pos)) : 0;
    std::vector<unsigned char> saved(overwritten);
    if (overwritten && !readAt(file, idx1Pos, saved.data(), overwritten))
        return false;
    const auto rollBack = [&]() {
        writeAt(file, 0, original.get(), headerSize);
        if (overwritten)
            writeAt(file, idx1Pos, saved.data(), overwritten);
        file.truncate(fileSize);
    };
    if (!writeAt(file, idx1Pos, index.data(), indexSize) || !writeAt(file, 0, header.get(), headerSize)) {
        rollBack();
        return false;
    }
    file.close();

    repairedPath = repairedName(path);
    renameFile(path, repairedPath);
    return true;
}

bool TQAVIRepair::copyHeader(QString destination, QString source)
{
    TQWinFile in;
    if (!in.open(source, true))
        return false;
    const uint32_t size = in.size();
    if (size == TQWinFile::kInvalid)
        return false;
    const uint32_t n = qMin(size, kMaxHeaderCopy);
    std::vector<unsigned char> bytes(n);
    if (in.read(bytes.data(), n) != n)
        return false; // never write what was not read
    in.close();

    TQWinFile out;
    if (!out.open(destination, false))
        return false;
    return n == 0 || writeAt(out, 0, bytes.data(), n);
}

QString TQAVIRepair::recoveredPath(QString path, QString from, QString to)
{
    const QFileInfo info(path);
    QString base = info.baseName();
    if (!from.isEmpty())
        base.replace(from, to, Qt::CaseInsensitive);
    return QDir::cleanPath(info.absolutePath() + QDir::separator() + base + QLatin1Char('.') + info.suffix());
}

bool TQAVIRepair::hasExitTag(const QString &path)
{
    return QFileInfo(path).fileName().contains(QLatin1String(kExitTag), Qt::CaseInsensitive);
}

QString TQAVIRepair::repairedName(const QString &path)
{
    return recoveredPath(path, QLatin1String(kExitTag), QLatin1String(kRcvrTag));
}

bool TQAVIRepair::renameFile(QString &from, QString &to)
{
    // The callers keep these strings in the platform's own form ("\" on
    // Windows). On Linux "\" is an ordinary file-name character, so the
    // native form is "/" and the file is moved at its real path.
    from = QDir::toNativeSeparators(from);
    to = QDir::toNativeSeparators(to);
    int error = 0;
    if (!platform::moveFileNoReplace(from, to, &error)) {
        qInfo().noquote() << "GetLastError():" << error;
        qInfo().noquote() << "filePath:" << from;
        qInfo().noquote() << "destPath:" << to;
    }
    // Callers go on with the file under whichever name it has.
    return true;
}
