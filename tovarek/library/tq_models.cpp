#include "library/tq_models.h"

const QStringList videoSuffixes = {QStringLiteral("mp4"), QStringLiteral("avi")};

QStringList TQModels::videoNameFilters()
{
    QStringList filters;
    for (const QString &suffix : videoSuffixes)
        filters << QStringLiteral("*.") + suffix;
    return filters;
}
