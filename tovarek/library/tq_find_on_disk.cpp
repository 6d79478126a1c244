#include "library/tq_find_on_disk.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool sameIgnoringCase(const QString &a, const QString &b)
{
    // toUpper as well: the library's paths are upper-cased, and a few
    // letters change length or form when upper-cased (German sharp s).
    return a.compare(b, Qt::CaseInsensitive) == 0 || a.toUpper() == b.toUpper();
}

// The entry of folder whose name matches name ignoring case, or empty.
QString matchInFolder(const QString &folder, const QString &name)
{
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
    for (const QString &entry : entries) {
        if (sameIgnoringCase(entry, name))
            return entry;
    }
    return QString();
}

} // namespace

QString findOnDisk(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo::exists(clean))
        return clean;

    // Walk down from the root, keeping each component that exists as it is
    // and matching the others against their folder's listing.
    const QString absolute = QFileInfo(clean).absoluteFilePath();
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString &part : parts) {
        const QString separator =
            current.isEmpty() || current.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
        const QString exact = current + separator + part;
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        if (current.isEmpty())
            return QString();
        const QString found = matchInFolder(current, part);
        if (found.isEmpty())
            return QString();
        current = current + separator + found;
    }
    return current;
}
