#ifndef SUPPORT_FIXTURE_FILES_H
#define SUPPORT_FIXTURE_FILES_H

#include <cstdio>

#include <QByteArray>
#include <QString>

namespace fixture {

bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);
// SHA-256 of a file's bytes (empty when it cannot be read).
QByteArray fileHash(const QString &path);
// Makes the folder (when missing) with mode 0700, as a runtime folder
// (XDG_RUNTIME_DIR) must be.
bool makeOwnerOnlyFolder(const QString &path);

// A real temporary file holding bytes, opened "rb" like the readers expect
// (real-file semantics: seeking past the end succeeds, reads then come up
// short). Closed by the destructor.
class Stream
{
public:
    explicit Stream(const QByteArray &bytes);
    ~Stream();
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    FILE *get() const { return file; }

private:
    FILE *file;
};

// Extends (or creates) path to length bytes without writing them, so a
// multi-gigabyte file takes no room on disk. False where the file system
// cannot hold it.
bool makeSparse(const QString &path, qint64 length);

// While alive, writes that would pass limit bytes fail with EFBIG instead
// of ending the process with SIGXFSZ: a full card in miniature.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(quint64 limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isActive() const { return active; }

private:
    bool active = false;
    quint64 savedCurrent = 0;
    void (*savedHandler)(int) = nullptr;
};

// Full path of a tool found on the PATH, or in sbin where Debian keeps
// tools such as mkfs.fat that a user's PATH may lack; empty when missing.
QString findTool(const QString &name);

} // namespace fixture

#endif // SUPPORT_FIXTURE_FILES_H
