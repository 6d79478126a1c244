#ifndef SUPPORT_SMALL_DISK_H
#define SUPPORT_SMALL_DISK_H

#include <QString>
#include <QTemporaryDir>

namespace fixture {

// A file system of its own, a few kilobytes large: a tmpfs mounted on a
// fresh temporary folder for the life of the object. A real full disk, and
// another file system than the temporary folder's, so a move onto it is a
// copy. Mounting needs root; isValid() says whether it worked and
// errorString() why not.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isValid() const { return mounted; }
    QString errorString() const { return error; }
    QString path() const { return mountPoint.path(); }
    QString filePath(const QString &name) const { return mountPoint.filePath(name); }

    // Takes every free block with a file named `name`; true when the disk
    // then refuses a further byte.
    bool fill(const QString &name);

private:
    QTemporaryDir mountPoint;
    bool mounted = false;
    QString error;
};

} // namespace fixture

#endif // SUPPORT_SMALL_DISK_H
