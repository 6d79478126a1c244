#include <cstdio>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "services/tq_language.h"
#include "support/fixture_files.h"

// The system locale is read once per process, so each locale case runs in a
// process of its own: this program started with "--load-language", which
// prints "effective option" as loadLanguage leaves them. Its settings folder
// and locale come from the environment the test gives it.

namespace {

int printLanguage()
{
    const int effective = loadLanguage();
    std::printf("%d %d\n", effective, languageOption);
    return 0;
}

} // namespace

class tst_TQLanguage : public QObject
{
    Q_OBJECT

private slots:
    void loadLanguage_data();
    void loadLanguage();
    void catalogue_data();
    void catalogue();
    void missingKeyShowsTheKey();
    void standardDialogs_data();
    void standardDialogs();
    void englishInstallsOnlyOurs();
};

void tst_TQLanguage::loadLanguage_data()
{
    QTest::addColumn<QString>("stored"); // empty: no option stored
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("effective");
    QTest::addColumn<int>("option");

    QTest::newRow("absent, Russian system") << QString() << "ru_RU.UTF-8" << 1 << 99;
    QTest::newRow("absent, English system") << QString() << "en_US.UTF-8" << 2 << 99;
    QTest::newRow("absent, German system") << QString() << "de_DE.UTF-8" << 2 << 99;
    QTest::newRow("absent, C locale") << QString() << "C" << 2 << 99;
    QTest::newRow("automatic, Russian system") << "99"
                                               << "ru_RU.UTF-8" << 1 << 99;
    QTest::newRow("automatic, Ukrainian system") << "99"
                                                 << "uk_UA.UTF-8" << 2 << 99;
    QTest::newRow("Russian chosen on an English system") << "1"
                                                         << "en_US.UTF-8" << 1 << 1;
    QTest::newRow("English chosen on a Russian system") << "2"
                                                        << "ru_RU.UTF-8" << 2 << 2;
    QTest::newRow("unexpected value passes through") << "5"
                                                     << "en_US.UTF-8" << 5 << 5;
}

void tst_TQLanguage::loadLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, locale);
    QFETCH(int, effective);
    QFETCH(int, option);

    QTemporaryDir config;
    QVERIFY2(config.isValid(), "temporary folder needed for the settings");
    if (!stored.isEmpty()) {
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("ZK_Ostrel"))));
        QVERIFY(fixture::writeFile(config.filePath(QStringLiteral("ZK_Ostrel/ZK_Ostrel.conf")),
                                   "[General]\nlanguage_option=" + stored.toLatin1() + "\n"));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    for (const char *name : {"LANGUAGE", "LC_MESSAGES", "LC_NUMERIC", "LANG"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-language")});
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitCode(), 0);
    const QByteArray answer = child.readAllStandardOutput().trimmed();
    QCOMPARE(answer, QByteArray::number(effective) + ' ' + QByteArray::number(option));
}

void tst_TQLanguage::catalogue_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("alreadyRunning");
    QTest::addColumn<QString>("ok");

    QTest::newRow("English") << 2 << "Already running"
                             << "OK";
    QTest::newRow("Russian") << 1
                             << QStringLiteral("\u0423\u0436\u0435 \u0437\u0430\u043f\u0443\u0449\u0435\u043d\u0430")
                             << QStringLiteral("\u041e\u041a");
    QTest::newRow("any other value: Russian")
        << 5 << QStringLiteral("\u0423\u0436\u0435 \u0437\u0430\u043f\u0443\u0449\u0435\u043d\u0430")
        << QStringLiteral("\u041e\u041a");
}

void tst_TQLanguage::catalogue()
{
    QFETCH(int, language);
    QFETCH(QString, alreadyRunning);
    QFETCH(QString, ok);

    loadTranslator(language);
    QVERIFY(translator);
    QVERIFY2(!translator->isEmpty(), "the bundled catalogue loads");
    QCOMPARE(QObject::tr("TQSTRING_ALREADY_RUNNING"), alreadyRunning);
    QCOMPARE(QObject::tr("TQSTRING_OK"), ok);
    unloadTranslator();
}

void tst_TQLanguage::missingKeyShowsTheKey()
{
    loadTranslator(TQ_LANGUAGE_ENGLISH);
    QCOMPARE(QObject::tr("TQSTRING_NOT_IN_ANY_CATALOGUE"), QStringLiteral("TQSTRING_NOT_IN_ANY_CATALOGUE"));
    unloadTranslator();

    // An unloadable catalogue is installed all the same: every text is its key.
    QTranslator empty;
    QVERIFY(!empty.load(QStringLiteral("lang_xx.qm"), QStringLiteral(":/language")));
    QCoreApplication::installTranslator(&empty);
    QCOMPARE(QObject::tr("TQSTRING_ALREADY_RUNNING"), QStringLiteral("TQSTRING_ALREADY_RUNNING"));
    QCoreApplication::removeTranslator(&empty);
}

// The folder, open and save dialogs are Qt's own widgets: in the Russian
// interface their buttons and labels must come out Russian too. `widget` is
// the object name of a label, or empty for the accept button.
void tst_TQLanguage::standardDialogs_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("acceptMode");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("expected");

    const int folder = QFileDialog::Directory;
    const int open = QFileDialog::ExistingFile;
    const int save = QFileDialog::AnyFile;
    const int opening = QFileDialog::AcceptOpen;
    const int saving = QFileDialog::AcceptSave;
    const QString accept;
    QTest::newRow("Russian folder dialog: accept") << 1 << folder << opening << accept << QString::fromUtf8("&Выбрать");
    QTest::newRow("Russian folder dialog: folder label")
        << 1 << folder << opening << "fileNameLabel" << QString::fromUtf8("Каталог:");
    QTest::newRow("Russian open dialog: look in")
        << 1 << open << opening << "lookInLabel" << QString::fromUtf8("Перейти к:");
    QTest::newRow("Russian open dialog: file types")
        << 1 << open << opening << "fileTypeLabel" << QString::fromUtf8("Типы файлов:");
    QTest::newRow("Russian save dialog: file name")
        << 1 << save << saving << "fileNameLabel" << QString::fromUtf8("&Имя файла:");
    QTest::newRow("Russian save dialog: accept") << 1 << save << saving << accept << QString::fromUtf8("&Сохранить");
    QTest::newRow("any other value: Russian") << 5 << folder << opening << accept << QString::fromUtf8("&Выбрать");
    QTest::newRow("English folder dialog: accept") << 2 << folder << opening << accept << "&Choose";
    QTest::newRow("English open dialog: look in") << 2 << open << opening << "lookInLabel"
                                                  << "Look in:";
    QTest::newRow("English save dialog: file name") << 2 << save << saving << "fileNameLabel"
                                                    << "File &name:";
}

void tst_TQLanguage::standardDialogs()
{
    QFETCH(int, language);
    QFETCH(int, fileMode);
    QFETCH(int, acceptMode);
    QFETCH(QString, widget);
    QFETCH(QString, expected);

    loadTranslator(language);
    QString seen;
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::FileMode(fileMode));
        dialog.setAcceptMode(QFileDialog::AcceptMode(acceptMode));
        if (widget.isEmpty()) {
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            QVERIFY(buttons);
            QPushButton *button = buttons->button(acceptMode == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                        : QDialogButtonBox::Open);
            QVERIFY(button);
            seen = button->text();
        } else {
            auto *label = dialog.findChild<QLabel *>(widget);
            QVERIFY(label);
            seen = label->text();
        }
    }
    unloadTranslator();
    QCOMPARE(seen, expected);
}

void tst_TQLanguage::englishInstallsOnlyOurs()
{
    loadTranslator(TQ_LANGUAGE_ENGLISH);
    QVERIFY2(!qtTranslator, "the English interface keeps Qt's own texts");
    unloadTranslator();
    QVERIFY(!translator);

    loadTranslator(TQ_LANGUAGE_RUSSIAN);
    QVERIFY2(qtTranslator, "Qt's Russian catalogue must be installed (Debian package qttranslations5-l10n)");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Отмена"));
    // Ours is looked up first.
    QCOMPARE(QObject::tr("TQSTRING_OK"), QStringLiteral("\u041e\u041a"));
    unloadTranslator();
    QVERIFY(!translator);
    QVERIFY(!qtTranslator);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--load-language") == 0)
        return printLanguage();
    QApplication app(argc, argv);
    tst_TQLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tq_language.moc"
