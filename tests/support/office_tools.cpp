#include "support/office_tools.h"

#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QtDebug>

#include "support/fixture_files.h"

namespace {

// The office's launcher starts the office proper as its child; a group of
// their own lets a run that hangs be ended whole.
class GroupProcess : public QProcess
{
protected:
    void setupChildProcess() override { ::setsid(); }
};

} // namespace

namespace fixture {

QString missingOfficeTool(bool withXlrd)
{
    if (findTool(QStringLiteral("soffice")).isEmpty())
        return QStringLiteral("soffice (libreoffice-calc-nogui)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import uno")});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QStringLiteral("python3-uno");
    if (withXlrd) {
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")});
        if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
            return QStringLiteral("python3-xlrd");
    }
    return QString();
}

QByteArray runPython(const QString &script, const QStringList &arguments, int timeoutMs)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList {QStringLiteral("-c"), script} + arguments);
    if (!python.waitForFinished(timeoutMs) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("python3 failed: %s", python.readAllStandardError().constData());
        python.kill();
        python.waitForFinished();
        return QByteArray();
    }
    return python.readAllStandardOutput();
}

QString printToPdf(const QString &document, const QString &workFolder)
{
    const QDir work(workFolder);
    for (const char *sub : {"home", "tmp", "run", "out"})
        work.mkpath(QLatin1String(sub));
    QFile::setPermissions(work.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), work.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), work.filePath(QStringLiteral("home/.cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    GroupProcess office;
    office.setProcessEnvironment(env);
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(findTool(QStringLiteral("soffice")),
                 {QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--nologo"),
                  QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                  QStringLiteral("-env:UserInstallation=")
                      + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                  work.filePath(QStringLiteral("out")), document});
    // A first start under a busy machine takes long; a hung one is ended
    // with everything it started.
    const bool finished = office.waitForStarted(30000) && office.waitForFinished(240000);
    const qint64 group = office.processId();
    if (!finished && group > 0)
        ::kill(-static_cast<pid_t>(group), SIGKILL);
    office.waitForFinished(5000);
    const QString pdf =
        work.filePath(QStringLiteral("out/") + QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
    if (!finished || !QFile::exists(pdf)) {
        qWarning("soffice made no PDF of %s: %s", qUtf8Printable(document), office.readAll().constData());
        return QString();
    }
    return pdf;
}

QString officeProcesses()
{
    QStringList found;
    const QByteArray needle = QDir::temp().filePath(QStringLiteral("tovarek-ax-")).toLocal8Bit();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray line = file.readAll();
        if (line.contains(needle))
            found << entry + QLatin1Char(' ') + QString::fromLocal8Bit(line.replace('\0', ' '));
    }
    return found.join(QLatin1Char('\n'));
}

} // namespace fixture
