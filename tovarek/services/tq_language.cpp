#include "services/tq_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include "platform/tq_settings_store.h"

int languageOption = TQ_LANGUAGE_AUTO;
int currentLanguage = TQ_LANGUAGE_RUSSIAN;
QTranslator *translator = nullptr;
QTranslator *qtTranslator = nullptr;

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
    if (language != TQ_LANGUAGE_ENGLISH) {
        // The standard dialogs are Qt's own, not the system's: their texts
        // come from Qt's catalogue, not ours.
        qtTranslator = new QTranslator;
        if (qtTranslator->load(QStringLiteral("qt_ru"), QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qtTranslator);
        } else {
            delete qtTranslator;
            qtTranslator = nullptr;
        }
    }
    // Installed last, so looked up first.
    translator = new QTranslator;
    translator->load(language == TQ_LANGUAGE_ENGLISH ? QStringLiteral("lang_en.qm") : QStringLiteral("lang_ru.qm"),
                     QStringLiteral(":/language"));
    QCoreApplication::installTranslator(translator);
}

void unloadTranslator()
{
    for (QTranslator **installed : {&qtTranslator, &translator}) {
        if (*installed)
            QCoreApplication::removeTranslator(*installed);
        delete *installed;
        *installed = nullptr;
    }
}
