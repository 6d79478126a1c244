#include "platform/tq_desktop_program.h"

#include <QProcess>
#include <QStandardPaths>

#include "platform/tq_process_wait.h"

namespace {

constexpr int kAnswerWaitMs = 5000;

// xdg-mime's answer, trimmed; false when there was none.
bool askXdgMime(const QStringList &arguments, QString *answer)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!platform::waitForProcessEnd(&process, kAnswerWaitMs)) {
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
