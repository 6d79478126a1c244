#include "support/lock_leftovers.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fixture {

void removeLockLeftovers(const QString &folder)
{
    const QFileInfoList keyFiles = QDir(folder).entryInfoList({QStringLiteral("qipc_*")}, QDir::Files);
    for (const QFileInfo &keyFile : keyFiles) {
        // The lock's turn file names no kernel object.
        if (keyFile.fileName().endsWith(QLatin1String(".start")))
            continue;
        const key_t key = ::ftok(QFile::encodeName(keyFile.filePath()).constData(), 'Q');
        if (key != -1) {
            const int segment = ::shmget(key, 0, 0);
            if (segment != -1)
                ::shmctl(segment, IPC_RMID, nullptr);
            const int semaphore = ::semget(key, 0, 0);
            if (semaphore != -1)
                ::semctl(semaphore, 0, IPC_RMID);
        }
        QFile::remove(keyFile.filePath());
    }
}

} // namespace fixture
