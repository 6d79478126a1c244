#ifndef FORMATS_TQ_AVI_REPAIR_H
#define FORMATS_TQ_AVI_REPAIR_H

#include <QObject>
#include <QString>

// Rebuilds the index of a two-channel AVI recording cut off by a power loss
// ("_EXIT" in its name) and moves it to its "_RCVR" name. Never instantiated.
class TQAVIRepair : public QObject
{
    Q_OBJECT

public:
    // True when nothing needed doing or the file was repaired (repairedPath
    // then names the new file); false leaves the file unchanged.
    static bool repairIndex(QString &path, QString &repairedPath);
    static bool copyHeader(QString destination, QString source);
    static QString recoveredPath(QString path, QString from, QString to);
    static bool renameFile(QString &from, QString &to);

private:
    TQAVIRepair() = default;
};

#endif // FORMATS_TQ_AVI_REPAIR_H
