#include "support/office_tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtDebug>

#include "support/fixture_files.h"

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
