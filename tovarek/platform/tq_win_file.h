#ifndef PLATFORM_TQ_WIN_FILE_H
#define PLATFORM_TQ_WIN_FILE_H

#include <cstdint>

#include <QString>

// A thin file handle with the open modes and 32-bit positioning the index
// repair was written for:
//  - read-only: the file must exist, others may keep reading it;
//  - read-write: created when missing (unless told otherwise), others may
//    keep writing it.
// Positions and sizes are 32-bit and 0xFFFFFFFF marks a failure, so a file
// can be at most kMaxSize bytes long: larger files refuse to open, and writes
// that would carry a file past kMaxSize fail instead of wrapping an offset.
// Not thread-safe; one owner at a time.
class TQWinFile
{
public:
    enum SeekMethod { Begin = 0, Current = 1, End = 2 };

    static constexpr uint32_t kInvalid = 0xFFFFFFFFu;
    static constexpr uint32_t kMaxSize = 0xFFFFFFFEu;

    TQWinFile();
    ~TQWinFile();
    TQWinFile(const TQWinFile &) = delete;
    TQWinFile &operator=(const TQWinFile &) = delete;

    // Closes a file already open first. createMissing only matters for
    // read-write: false makes a missing file an open failure.
    bool open(const QString &path, bool readOnly, bool createMissing = true);
    bool isOpen() const { return handle >= 0; }
    // The file size, or kInvalid on failure.
    uint32_t size() const;
    // Bytes read; 0 on failure or at the end of the file.
    uint32_t read(void *buffer, uint32_t n);
    // True only when all n bytes were written.
    bool write(const void *buffer, uint32_t n);
    // The current offset, or kInvalid on failure.
    uint32_t position() const;
    // Moves by distance from Begin, Current or End (any other method: Begin);
    // returns the new position, or kInvalid (and stays put) when the target
    // lies before the start or beyond kMaxSize.
    uint32_t seek(int64_t distance, int method);
    // Cuts or extends the file to n bytes; the position is left as it was.
    bool truncate(uint32_t n);
    void close();

private:
    int handle; // POSIX descriptor, -1 while closed
    QString path; // as opened
};

#endif // PLATFORM_TQ_WIN_FILE_H
