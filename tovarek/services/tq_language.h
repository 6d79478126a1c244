#ifndef SERVICES_TQ_LANGUAGE_H
#define SERVICES_TQ_LANGUAGE_H

class QTranslator;

// Interface language. Stored as a plain int in "language_option".
enum TQLanguage {
    TQ_LANGUAGE_RUSSIAN = 1,
    TQ_LANGUAGE_ENGLISH = 2,
    TQ_LANGUAGE_AUTO = 99 // follow the system language
};

// The stored option; 99 until loadLanguage reads it, then kept in step with
// the language menu.
extern int languageOption;
// The effective language of this process (1 or 2, or an unexpected stored
// value passed through); fixed by loadLanguage at start, since a change of
// language restarts the process.
extern int currentLanguage;
// Our catalogue, installed by loadTranslator; the program keeps it for its
// whole life (unloadTranslator removes it).
extern QTranslator *translator;
// Qt's own catalogue for the toolkit's standard dialogs and buttons, installed
// beside ours in the Russian interface; null otherwise.
extern QTranslator *qtTranslator;

// Reads "language_option" and settles currentLanguage; returns it.
int loadLanguage();
// 1 when the system locale's language is Russian, else 2.
int systemLanguage();
// Creates the translator, loads ":/language/lang_en.qm" for 2 and
// ":/language/lang_ru.qm" for anything else, and installs it on the
// application whether the load worked or not: a missing catalogue leaves every
// text showing its key. For anything but 2 it also installs Qt's own Russian
// catalogue (the system's Qt translations), so that the folder, file and
// print dialogs speak the interface's language; without it they stay English.
void loadTranslator(int language);
// Removes and deletes both catalogues loadTranslator installed.
void unloadTranslator();

#endif // SERVICES_TQ_LANGUAGE_H
