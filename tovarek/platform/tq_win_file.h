#ifndef PLATFORM_TQ_WIN_FILE_H
#define PLATFORM_TQ_WIN_FILE_H

#include <cstdint>

#include <QString>

// A thin file handle with the open modes and 32-bit positioning the index
// repair was written for:
//  - read-only: the file must exist, others may keep reading it;
//  - read-write: created when missing, others may keep writing it.
// Positions and sizes are 32-bit; files of 4 GiB or more refuse to open.
class TQWinFile
{
public:
    enum SeekMethod { Begin = 0, Current = 1, End = 2 };

    TQWinFile();
    ~TQWinFile();
    TQWinFile(const TQWinFile &) = delete;
    TQWinFile &operator=(const TQWinFile &) = delete;

    bool open(const QString &path, bool readOnly);
    bool isOpen() const { return handle >= 0; }
    uint32_t size() const;
    // Bytes read; 0 on failure or at the end of the file.
    uint32_t read(void *buffer, uint32_t n);
    // True only when all n bytes were written.
    bool write(const void *buffer, uint32_t n);
    uint32_t position() const;
    // Moves by distance from Begin, Current or End (any other method: Begin);
    // returns the new position, or 0xFFFFFFFF on failure.
    uint32_t seek(int64_t distance, int method);
    void close();

private:
    int handle;   // POSIX descriptor, -1 while closed
    QString path; // as opened
};

#endif // PLATFORM_TQ_WIN_FILE_H
