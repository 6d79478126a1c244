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
    // True when nothing needed doing (nothing changes, repairedPath is left
    // as it was) or the file was repaired and moved (both strings then in
    // native separators, repairedPath naming the "_RCVR" file); false leaves
    // the file byte for byte as it was. Runs on a pool thread; shares nothing.
    static bool repairIndex(QString &path, QString &repairedPath);
    // Overwrites the start of destination (created when missing) with the
    // first min(source size, 51,200) bytes of source; false when either file
    // cannot be opened or a read or write fails.
    static bool copyHeader(QString destination, QString source);
    // Absolute folder + base name (up to its first dot) with from replaced
    // by to ignoring case + "." + suffix, cleaned ("/" separators).
    static QString recoveredPath(QString path, QString from, QString to);
    // The "_EXIT" to "_RCVR" rule, which the repair, the recording item and
    // the recording list's look-up all follow: whether the file name of path
    // carries "_EXIT" (ignoring case), and the name the repair moves such a
    // file to, recoveredPath(path, "_EXIT", "_RCVR"). Only the file name
    // changes; a folder named with "_EXIT" keeps its name.
    static bool hasExitTag(const QString &path);
    static QString repairedName(const QString &path);
    // Turns both strings into native separators in place and moves the file
    // without ever replacing an existing one. A failure is only logged;
    // always true.
    static bool renameFile(QString &from, QString &to);

private:
    TQAVIRepair() = default;
};

#endif // FORMATS_TQ_AVI_REPAIR_H
