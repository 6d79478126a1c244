#include <cstdio>

#include <QProcess>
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
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

void tst_TQLanguage::missingKeyShowsTheKey()
{
    loadTranslator(TQ_LANGUAGE_ENGLISH);
    QCOMPARE(QObject::tr("TQSTRING_NOT_IN_ANY_CATALOGUE"), QStringLiteral("TQSTRING_NOT_IN_ANY_CATALOGUE"));
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;

    // An unloadable catalogue is installed all the same: every text is its key.
    QTranslator empty;
    QVERIFY(!empty.load(QStringLiteral("lang_xx.qm"), QStringLiteral(":/language")));
    QCoreApplication::installTranslator(&empty);
    QCOMPARE(QObject::tr("TQSTRING_ALREADY_RUNNING"), QStringLiteral("TQSTRING_ALREADY_RUNNING"));
    QCoreApplication::removeTranslator(&empty);
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--load-language") == 0)
        return printLanguage();
    QCoreApplication app(argc, argv);
    tst_TQLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tq_language.moc"
