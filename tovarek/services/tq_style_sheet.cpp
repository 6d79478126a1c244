#include "services/tq_style_sheet.h"

#include <QFile>

namespace {

// The sheet is a few kilobytes; anything beyond this is not one.
constexpr qint64 kMaxStyleSheetBytes = 4 * 1024 * 1024;

} // namespace

QString readStyleSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.read(kMaxStyleSheetBytes);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromLatin1(bytes);
}
