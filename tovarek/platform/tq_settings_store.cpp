#include "platform/tq_settings_store.h"

#include <QSettings>
#include <QString>

namespace platform {

std::unique_ptr<QSettings> openSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZK_Ostrel"),
                                       QStringLiteral("ZK_Ostrel"));
}

std::unique_ptr<QSettings> openOlderSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("lumvarest"),
                                       QStringLiteral("ldnitsv93"));
}

} // namespace platform
