#include "services/tq_language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include "platform/tq_settings_store.h"

int languageOption = TQ_LANGUAGE_AUTO;
int currentLanguage = TQ_LANGUAGE_RUSSIAN;
QTranslator *translator = nullptr;

int loadLanguage()
{
    const auto settings = platform::openSettings();
    if (settings->contains(QStringLiteral("language_option")))
        languageOption = settings->value(QStringLiteral("language_option")).toInt();
    int effective = languageOption;
    if (effective == TQ_LANGUAGE_AUTO)
        effective = systemLanguage();
    currentLanguage = effective;
    return effective;
}

int systemLanguage()
{
    const QString name = QLocale::languageToString(QLocale::system().language());
    return name.compare(QLatin1String("Russian"), Qt::CaseInsensitive) == 0 ? TQ_LANGUAGE_RUSSIAN : TQ_LANGUAGE_ENGLISH;
}

void loadTranslator(int language)
{
    translator = new QTranslator;
    translator->load(language == TQ_LANGUAGE_ENGLISH ? QStringLiteral("lang_en.qm") : QStringLiteral("lang_ru.qm"),
                     QStringLiteral(":/language"));
    QCoreApplication::installTranslator(translator);
}
