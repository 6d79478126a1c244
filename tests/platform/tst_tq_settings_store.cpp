#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_settings_store.h"

class tst_TQSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void storeLivesInTheConfigFolder();
    void eachAccessSeesTheLastWrite();
    void olderStoreIsSeparate();

private:
    QTemporaryDir config;
    QTemporaryDir work;
    QString previousFolder;
};

void tst_TQSettingsStore::initTestCase()
{
    QVERIFY2(config.isValid() && work.isValid(), "temporary folders needed");
    // Before the first QSettings of the process: it takes its folders then.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
}

void tst_TQSettingsStore::cleanupTestCase()
{
    QDir::setCurrent(previousFolder);
}

void tst_TQSettingsStore::storeLivesInTheConfigFolder()
{
    const auto settings = platform::openSettings();
    settings->setValue(QStringLiteral("volume"), 7);
    settings->sync();
    QCOMPARE(settings->status(), QSettings::NoError);
    const QString expected = config.filePath(QStringLiteral("ZK_Ostrel/ZK_Ostrel.conf"));
    QCOMPARE(settings->fileName(), expected);
    QVERIFY2(QFileInfo::exists(expected), "the value reached the file");
    QVERIFY2(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(),
             "nothing is written into the working folder");
}

void tst_TQSettingsStore::eachAccessSeesTheLastWrite()
{
    platform::openSettings()->setValue(QStringLiteral("folder"), QStringLiteral("/media/card"));
    const auto reader = platform::openSettings();
    QVERIFY(reader->contains(QStringLiteral("folder")));
    QCOMPARE(reader->value(QStringLiteral("folder")).toString(), QStringLiteral("/media/card"));
}

void tst_TQSettingsStore::olderStoreIsSeparate()
{
    const auto older = platform::openOlderSettings();
    older->setValue(QStringLiteral("volume"), 3);
    older->sync();
    QCOMPARE(older->fileName(), config.filePath(QStringLiteral("lumvarest/ldnitsv93.conf")));
    QCOMPARE(platform::openSettings()->value(QStringLiteral("volume")).toInt(), 7);
}

QTEST_GUILESS_MAIN(tst_TQSettingsStore)
#include "tst_tq_settings_store.moc"
