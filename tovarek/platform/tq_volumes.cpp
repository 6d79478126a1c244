#include "platform/tq_volumes.h"

#include <algorithm>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QVector>

#include <blkid/blkid.h>

namespace platform {

namespace {

// A mount table with tens of thousands of entries stays far below this; a
// longer one is cut at its last whole line rather than read without end.
constexpr qint64 kMaxMountTableBytes = 16 * 1024 * 1024;
// sysfs attributes read here are a flag, a number or a short word.
constexpr qint64 kMaxAttributeBytes = 64;

struct MountEntry {
    QString mountPoint;
    QString source;
};

// The kernel device a volume sits on: its node under the device root and
// its folders in sysfs (the partition's, and the whole disk's, which is the
// same folder when the file system fills the disk). Empty strings for what
// could not be found.
struct VolumeDevice {
    QString node;
    QString sysPath;
    QString diskSysPath;
};

QString rootFromEnvironment(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString mountTablePath()
{
    return rootFromEnvironment("TOVAREK_MOUNTINFO", QStringLiteral("/proc/self/mountinfo"));
}

QString sysfsRoot()
{
    return rootFromEnvironment("TOVAREK_SYSFS_ROOT", QStringLiteral("/sys"));
}

QString devRoot()
{
    return rootFromEnvironment("TOVAREK_DEV_ROOT", QStringLiteral("/dev"));
}

// Reads at most limit bytes. Files under /proc and /sys report no size, so
// this reads to the end in pieces instead of trusting one.
QByteArray readBounded(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QByteArray data;
    char buffer[4096];
    while (data.size() < limit) {
        const qint64 n = file.read(buffer, std::min<qint64>(sizeof buffer, limit - data.size()));
        if (n <= 0)
            break;
        data.append(buffer, int(n));
    }
    return data;
}

QByteArray readAttribute(const QString &path)
{
    return readBounded(path, kMaxAttributeBytes).trimmed();
}

// mountinfo writes space, tab, newline and backslash inside a field as a
// backslash and three octal digits.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field.at(i + 1), b = field.at(i + 2), d = field.at(i + 3);
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out.append(char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

// The mount table, one entry per mount point: a later mount on the same
// path hides the earlier one, so it takes its place. Mounts of a folder
// inside a file system (bind mounts) are left out: their mount point is not
// the root of a volume.
QVector<MountEntry> readMountTable()
{
    QByteArray table = readBounded(mountTablePath(), kMaxMountTableBytes + 1);
    if (table.size() > kMaxMountTableBytes)
        table.truncate(table.lastIndexOf('\n', int(kMaxMountTableBytes) - 1) + 1);

    QVector<MountEntry> entries;
    QHash<QString, int> indexByMountPoint;
    for (const QByteArray &line : table.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const int separator = fields.indexOf("-", 6);
        if (separator < 0 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        entry.mountPoint = unescapeMountField(fields.at(4));
        entry.source = unescapeMountField(fields.at(separator + 2));
        const bool wholeFileSystem = unescapeMountField(fields.at(3)) == QLatin1String("/");
        if (entry.mountPoint.isEmpty())
            continue;
        entry.mountPoint = QDir::cleanPath(entry.mountPoint);
        if (!wholeFileSystem)
            entry.source.clear();
        const auto found = indexByMountPoint.constFind(entry.mountPoint);
        if (found != indexByMountPoint.constEnd()) {
            entries[found.value()].source = entry.source;
        } else {
            indexByMountPoint.insert(entry.mountPoint, entries.size());
            entries.append(entry);
        }
    }
    return entries;
}

bool isDeviceSource(const QString &source)
{
    return source.startsWith(QLatin1String("/dev/")) && source.size() > 5;
}

// The device source of the volume mounted at root, or empty.
QString volumeSource(const QString &root)
{
    if (root.isEmpty())
        return {};
    const QVector<MountEntry> entries = readMountTable();
    const QString clean = QDir::cleanPath(root);
    const QString canonical = QFileInfo(root).canonicalFilePath();
    for (const QString &candidate : {clean, canonical}) {
        if (candidate.isEmpty())
            continue;
        for (const MountEntry &entry : entries) {
            if (entry.mountPoint == candidate)
                return isDeviceSource(entry.source) ? entry.source : QString();
        }
    }
    return {};
}

VolumeDevice resolveDevice(const QString &root)
{
    VolumeDevice device;
    const QString source = volumeSource(root);
    if (source.isEmpty())
        return device;
    // Sources such as /dev/disk/by-uuid/... or /dev/mapper/... are links:
    // the kernel name is that of the node they lead to.
    device.node = QFileInfo(devRoot() + source.mid(4)).canonicalFilePath();
    if (device.node.isEmpty())
        return device;
    const QString name = QFileInfo(device.node).fileName();
    if (name.isEmpty())
        return device;
    device.sysPath = QFileInfo(sysfsRoot() + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (device.sysPath.isEmpty())
        return device;
    // A partition's folder sits inside its disk's folder.
    device.diskSysPath = QFileInfo::exists(device.sysPath + QStringLiteral("/partition"))
        ? QFileInfo(device.sysPath).path()
        : device.sysPath;
    return device;
}

bool attributeIsOne(const QString &path)
{
    return readAttribute(path) == "1";
}

bool sizeIsNonZero(const QString &folder)
{
    bool ok = false;
    const qulonglong sectors = readAttribute(folder + QStringLiteral("/size")).toULongLong(&ok);
    return ok && sectors > 0;
}

// USB mass storage hangs below a USB bus (a path folder usb1, usb2, ...);
// only the part below the sysfs root is looked at, so the name of the
// folder sysfs itself lives in cannot count.
bool isBelowUsbBus(const QString &sysPath)
{
    const QString sysRoot = QFileInfo(sysfsRoot()).canonicalFilePath();
    if (sysRoot.isEmpty() || !sysPath.startsWith(sysRoot + QLatin1Char('/')))
        return false;
    static const QRegularExpression usbBus(QStringLiteral("^usb[0-9]+$"));
    const QStringList folders = sysPath.mid(sysRoot.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(folders.cbegin(), folders.cend(),
                       [](const QString &folder) { return usbBus.match(folder).hasMatch(); });
}

bool isProbeableNode(const QString &node)
{
    // Only block devices and image files hold a file system; opening a FIFO
    // or a character device may block or have side effects.
    struct stat info;
    if (::stat(QFile::encodeName(node).constData(), &info) != 0)
        return false;
    return S_ISBLK(info.st_mode) || S_ISREG(info.st_mode);
}

QString labelFromSuperblock(const QString &node)
{
    if (!isProbeableNode(node))
        return {};
    blkid_probe probe = blkid_new_probe_from_filename(QFile::encodeName(node).constData());
    if (!probe)
        return {};
    QString label;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL);
    if (blkid_do_safeprobe(probe) == 0) {
        const char *data = nullptr;
        size_t length = 0;
        if (blkid_probe_lookup_value(probe, "LABEL", &data, &length) == 0 && data)
            label = QString::fromUtf8(data, int(qstrnlen(data, length)));
    }
    blkid_free_probe(probe);
    return label;
}

// Link names under disk/by-label write unsafe bytes as \xHH.
QString decodeLinkName(const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    QByteArray out;
    for (int i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) == '\\' && i + 3 < encoded.size() && encoded.at(i + 1) == 'x') {
            bool ok = false;
            const int byte = encoded.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 3;
                continue;
            }
        }
        out.append(encoded.at(i));
    }
    return QString::fromUtf8(out);
}

QString labelFromLinks(const QString &node)
{
    const QDir links(devRoot() + QStringLiteral("/disk/by-label"));
    const QFileInfoList entries = links.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() && entry.canonicalFilePath() == node)
            return decodeLinkName(entry.fileName());
    }
    return {};
}

} // namespace

QStringList volumeRoots()
{
    QStringList roots;
    for (const MountEntry &entry : readMountTable()) {
        if (isDeviceSource(entry.source))
            roots.append(entry.mountPoint);
    }
    std::sort(roots.begin(), roots.end());
    return roots;
}

bool isRemovableVolume(const QString &root)
{
    const VolumeDevice device = resolveDevice(root);
    if (device.sysPath.isEmpty())
        return false;
    if (attributeIsOne(device.sysPath + QStringLiteral("/removable"))
        || attributeIsOne(device.diskSysPath + QStringLiteral("/removable")))
        return true;
    if (isBelowUsbBus(device.diskSysPath))
        return true;
    // The MMC layer does not flag SD cards as removable (the card is the
    // disk); internal eMMC storage reports the type MMC instead.
    return readAttribute(device.diskSysPath + QStringLiteral("/device/type")) == "SD";
}

bool volumeHasMedia(const QString &root)
{
    const VolumeDevice device = resolveDevice(root);
    if (device.sysPath.isEmpty())
        return false;
    return sizeIsNonZero(device.diskSysPath) && sizeIsNonZero(device.sysPath);
}

QString volumeLabel(const QString &root)
{
    const VolumeDevice device = resolveDevice(root);
    if (device.node.isEmpty())
        return {};
    const QString label = labelFromSuperblock(device.node);
    if (!label.isEmpty())
        return label;
    // Reading a device node usually takes the disk group; the system's own
    // links carry the same label for everyone.
    return labelFromLinks(device.node);
}

} // namespace platform
