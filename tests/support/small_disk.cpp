#include "support/small_disk.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

#include <QByteArray>
#include <QFile>

namespace fixture {

SmallDisk::SmallDisk(int kilobytes)
{
    if (!mountPoint.isValid()) {
        error = QStringLiteral("no folder to mount on: ") + mountPoint.errorString();
        return;
    }
    const QByteArray target = QFile::encodeName(mountPoint.path());
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    if (::mount("tovarek-test", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData())
        != 0) {
        error = QStringLiteral("cannot mount a tmpfs (root is needed): %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted = true;
}

SmallDisk::~SmallDisk()
{
    // Lazily: a file the test left open must not keep the mount, nor the
    // folder under it from going.
    if (mounted)
        ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH);
}

bool SmallDisk::fill(const QString &name)
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, '\0');
    // Whole blocks until one is refused, then single bytes for the rest.
    while (file.write(block) == block.size()) { }
    while (file.write("x", 1) == 1) { }
    file.close();
    QFile probe(filePath(name + QStringLiteral(".probe")));
    const bool full = !probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || probe.write("x", 1) != 1;
    probe.remove();
    return full;
}

} // namespace fixture
