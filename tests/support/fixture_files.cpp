#include "support/fixture_files.h"

#include <csignal>
#include <sys/resource.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace fixture {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

bool makeOwnerOnlyFolder(const QString &path)
{
    return QDir().mkpath(path)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

Stream::Stream(const QByteArray &bytes)
    : file(std::tmpfile())
{
    if (file) {
        if (!bytes.isEmpty())
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
        std::fflush(file);
        std::rewind(file);
    }
}

Stream::~Stream()
{
    if (file)
        std::fclose(file);
}

bool makeSparse(const QString &path, qint64 length)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.resize(length);
}

FileSizeLimit::FileSizeLimit(quint64 limit)
{
    // SIG_DFL is a null pointer, so "nothing saved" needs a value of its own.
    savedHandler = SIG_ERR;
    struct rlimit l;
    if (::getrlimit(RLIMIT_FSIZE, &l) != 0)
        return;
    savedCurrent = l.rlim_cur;
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    l.rlim_cur = rlim_t(limit);
    active = ::setrlimit(RLIMIT_FSIZE, &l) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit l;
    if (active && ::getrlimit(RLIMIT_FSIZE, &l) == 0) {
        l.rlim_cur = rlim_t(savedCurrent);
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    if (savedHandler != SIG_ERR)
        std::signal(SIGXFSZ, savedHandler);
}

QString findTool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty()
        ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
        : onPath;
}

} // namespace fixture
