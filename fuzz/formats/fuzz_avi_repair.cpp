// Feeds arbitrary bytes to the index repair as an interrupted recording on
// disk: the input becomes "<folder>/0312_1530_F_EXIT.AVI", the repair runs,
// and whatever it left (the file under either name) is removed again.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "formats/tq_avi_repair.h"
#include "support/fixture_files.h"

namespace {

// Quiets the rename diagnostics a fuzz run can trigger thousands of times.
void quietHandler(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir; // one folder for the whole run, removed at exit
    static const bool quiet = (qInstallMessageHandler(quietHandler), true);
    Q_UNUSED(quiet)
    if (!dir.isValid())
        return 0;

    const QString exitPath = dir.filePath(QStringLiteral("0312_1530_F_EXIT.AVI"));
    const QString rcvrPath = dir.filePath(QStringLiteral("0312_1530_F_RCVR.AVI"));
    if (!fixture::writeFile(exitPath, QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size))))
        return 0;

    QString path = exitPath;
    QString repaired;
    TQAVIRepair::repairIndex(path, repaired);

    QFile::remove(exitPath);
    QFile::remove(rcvrPath);
    return 0;
}
