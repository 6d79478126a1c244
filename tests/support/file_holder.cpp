#include "support/file_holder.h"

namespace fixture {

namespace {

constexpr int kStartTimeoutMs = 10000;

} // namespace

FileHolder::~FileHolder()
{
    release();
}

bool FileHolder::hold(const QString &path, Mode mode)
{
    release();
    // The shell opens descriptor 3 on the file, says so, then waits for its
    // standard input to close.
    const QString script = mode == Writing ? QStringLiteral("exec 3>>\"$1\" && echo held && read -r line")
                                           : QStringLiteral("exec 3<\"$1\" && echo held && read -r line");
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), path});
    if (!process.waitForStarted(kStartTimeoutMs)) {
        error = QStringLiteral("sh did not start: ") + process.errorString();
        return false;
    }
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(kStartTimeoutMs)) {
            error =
                QStringLiteral("sh did not open the file: ") + QString::fromLocal8Bit(process.readAllStandardError());
            release();
            return false;
        }
    }
    if (process.readLine().trimmed() != "held") {
        error = QStringLiteral("sh answered unexpectedly");
        release();
        return false;
    }
    return true;
}

void FileHolder::release()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.closeWriteChannel();
    if (!process.waitForFinished(kStartTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStartTimeoutMs);
    }
}

} // namespace fixture
