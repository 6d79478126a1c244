#include "playback/tq_file_copy.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QtDebug>

bool replaceWithCopy(const QString &target, const QString &source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning("copy: cannot read %s: %s", qUtf8Printable(source), qUtf8Printable(in.errorString()));
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning("copy: cannot write %s: %s", qUtf8Printable(target), qUtf8Printable(out.errorString()));
        return false;
    }
    char block[64 * 1024];
    for (;;) {
        const qint64 n = in.read(block, sizeof block);
        if (n == 0)
            break;
        if (n < 0 || out.write(block, n) != n) {
            qWarning("copy: cannot copy %s to %s", qUtf8Printable(source), qUtf8Printable(target));
            out.cancelWriting();
            return false;
        }
    }
    // Qt 5's commit() checks only the writes that reached the disk at once:
    // a buffered tail that fails on the last flush (a small file on a full
    // disk) would still replace the target, as an empty or cut file.
    if (!out.flush() || !out.commit()) {
        qWarning("copy: cannot write %s: %s", qUtf8Printable(target), qUtf8Printable(out.errorString()));
        out.cancelWriting();
        return false;
    }
    return true;
}
