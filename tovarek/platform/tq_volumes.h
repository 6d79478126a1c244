#ifndef PLATFORM_TQ_VOLUMES_H
#define PLATFORM_TQ_VOLUMES_H

#include <QStringList>

// The mounted volumes as the memory-card search sees them. A volume is a
// file system mounted from a device node (the mount table's source names a
// path under /dev) at the root of that file system; its mount point plays
// the part of a drive root, and every function below takes such a root
// (a trailing slash or a path through a symbolic link is accepted).
//
// Where the system's state is read from, each overridable through the
// environment so that tests can aim the layer at a fake tree:
//   TOVAREK_MOUNTINFO   the mount table     (default /proc/self/mountinfo)
//   TOVAREK_SYSFS_ROOT  the sysfs root      (default /sys)
//   TOVAREK_DEV_ROOT    the device nodes    (default /dev)
// A mount source /dev/X is looked up as <dev root>/X, its kernel name as
// <sysfs root>/class/block/<name>.
//
// Nothing here needs privileges: where a device node cannot be read, the
// label comes from the links the system keeps under <dev root>/disk/by-label.
// Every call reads the tables afresh; safe to call from any thread.
namespace platform {

// Mount points of the mounted volumes, each once, sorted by path (code-unit
// order), so the result depends only on the names, like drive letters, and
// not on which card went in first. A mount point hidden by a later mount on
// the same path counts as that later mount.
QStringList volumeRoots();

// Whether the volume's device can be taken out: a disk the kernel flags as
// removable (card readers), one attached over USB (USB mass storage, also
// when it does not set the flag) or an SD card in a built-in MMC slot.
bool isRemovableVolume(const QString &root);

// Whether the volume's device node exists and its disk holds media now
// (a reader without a card reports a size of 0).
bool volumeHasMedia(const QString &root);

// The volume label as stored on the file system, letter case kept; empty
// when there is none or it cannot be read.
QString volumeLabel(const QString &root);

} // namespace platform

#endif // PLATFORM_TQ_VOLUMES_H
