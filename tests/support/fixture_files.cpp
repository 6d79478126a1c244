#include "support/fixture_files.h"

#include <QCryptographicHash>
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

QString findTool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace fixture
