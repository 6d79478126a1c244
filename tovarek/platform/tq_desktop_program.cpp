#include "platform/tq_desktop_program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kAnswerWaitMs = 5000;

// Whether the process ended within timeoutMs. In the application's own thread
// the windows keep repainting meanwhile (user input waits), so a slow desktop
// does not freeze them.
bool waitForEnd(QProcess *process, int timeoutMs)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread())
        return process->waitForFinished(timeoutMs);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    while (process->state() != QProcess::NotRunning) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        timer.start(static_cast<int>(left));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

// xdg-mime's answer, trimmed; false when there was none.
bool askXdgMime(const QStringList &arguments, QString *answer)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!waitForEnd(&process, kAnswerWaitMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return false;
    *answer = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

namespace platform {

bool desktopHasProgramFor(const QString &path)
{
    QString type;
    if (!askXdgMime({QStringLiteral("query"), QStringLiteral("filetype"), path}, &type) || type.isEmpty())
        return true;
    QString program;
    if (!askXdgMime({QStringLiteral("query"), QStringLiteral("default"), type}, &program))
        return true;
    return !program.isEmpty();
}

} // namespace platform
