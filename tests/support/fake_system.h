#ifndef SUPPORT_FAKE_SYSTEM_H
#define SUPPORT_FAKE_SYSTEM_H

#include <QByteArray>
#include <QHash>
#include <QString>

namespace fixture {

// The variables that aim the volume layer at a fake tree instead of the
// running system's tables.
constexpr char kMountTableVariable[] = "TOVAREK_MOUNTINFO";
constexpr char kSysfsVariable[] = "TOVAREK_SYSFS_ROOT";
constexpr char kDevVariable[] = "TOVAREK_DEV_ROOT";

// Bus paths below /sys/devices, as the kernel lays them out.
extern const QString kCardReaderBus;
extern const QString kUsbBus;
extern const QString kSataBus;
extern const QString kMmcBus;

// mkfs.fat, also where it sits in sbin outside the PATH; empty when missing.
QString mkfsFat();
// A small FAT image; an empty label makes one without a label.
bool makeFatImage(const QString &path, const QString &label);

// A fake system in a temporary folder: a mount table, a sysfs tree with
// disks and partitions linked from class/block, and device nodes (plain
// files or FAT images) with by-label links. The tree sits below a folder
// named like a USB bus so that only the part below the sysfs root can make
// a disk count as USB. Mounts enter the table in the order they are added.
class FakeSystem
{
public:
    // The canonical path, so that a link in the temporary folder's own path
    // does not hide the mount points behind their link-free form.
    explicit FakeSystem(const QString &dir);

    QString sysRoot() const { return base + QStringLiteral("/sys"); }
    QString devRoot() const { return base + QStringLiteral("/dev"); }
    QString mountTable() const { return base + QStringLiteral("/mountinfo"); }
    QString mountPoint(const QString &name) const { return base + QStringLiteral("/media/") + name; }
    int diskCount() const { return diskFolders.size(); }

    // An empty attribute leaves its file out.
    bool addDisk(const QString &disk, const QString &bus, const QByteArray &removable, const QByteArray &size);
    bool addPartition(const QString &disk, const QString &partition, const QByteArray &size);
    bool setMmcType(const QString &disk, const QByteArray &type);
    bool addNode(const QString &name, const QByteArray &bytes = QByteArrayLiteral("not a file system"));
    bool addFatNode(const QString &name, const QString &label);
    // The link udev keeps, relative like udev's own.
    bool addLabelLink(const QString &linkName, const QString &node);
    void addMount(const QString &mountPoint, const QString &source, const QString &fsRoot = QStringLiteral("/"),
                  const QString &type = QStringLiteral("vfat"));

    // Writes the mount table and aims the layer at this tree.
    bool install() const;
    // Aims the layer back at the running system.
    static void uninstall();

private:
    QString base;
    QByteArray table;
    int nextId = 100;
    QHash<QString, QString> diskFolders;

    bool linkClassBlock(const QString &name, const QString &folder);
};

} // namespace fixture

#endif // SUPPORT_FAKE_SYSTEM_H
