#ifndef LIBRARY_TQ_WINDOWS_DISK_H
#define LIBRARY_TQ_WINDOWS_DISK_H

#include <QObject>
#include <QString>

// Finds the camera's memory card among the mounted volumes: a removable
// volume that holds media, carries the volume label of a supported camera
// model (exact, letter case included) and has a recording folder at its
// first level. A volume's mount point stands for the drive root; the
// platform layer (platform/tq_volumes.h) reads the system's tables.
//
// Static functions only; nothing makes an instance. GUI thread: the search
// blocks while the volumes are queried.
class TQWindowsDisk : public QObject
{
    Q_OBJECT

public:
    // The first volume, in the platform's stable order, that passes every
    // test: its mount point, which the folder scans take as the card's root;
    // empty when there is none. Never reports an error.
    static QString findCard();
    // The same tests for the volume mounted at root, without the removable
    // test.
    static bool isCard(const QString &root);
};

#endif // LIBRARY_TQ_WINDOWS_DISK_H
