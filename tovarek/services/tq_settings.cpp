#include "services/tq_settings.h"

#include <QSettings>
#include <QStringList>

#include "platform/tq_settings_store.h"
#include "services/tq_language.h"

bool isMph()
{
    const auto settings = platform::openSettings();
    if (settings->contains(QStringLiteral("mph_option")))
        return settings->value(QStringLiteral("mph_option")).toBool();
    return currentLanguage == TQ_LANGUAGE_ENGLISH;
}

void setMph(bool mph)
{
    platform::openSettings()->setValue(QStringLiteral("mph_option"), mph);
}

void removeMph()
{
    const auto settings = platform::openSettings();
    if (settings->contains(QStringLiteral("mph_option")))
        settings->remove(QStringLiteral("mph_option"));
}

void migrateSettings()
{
    const auto older = platform::openOlderSettings();
    const auto current = platform::openSettings();
    const QStringList keys = {QStringLiteral("volume"),   QStringLiteral("geometry"),    QStringLiteral("windowState"),
                              QStringLiteral("password"), QStringLiteral("save_folder"), QStringLiteral("folder")};
    for (const QString &key : keys) {
        if (older->contains(key))
            current->setValue(key, older->value(key));
    }
    older->clear();
}
