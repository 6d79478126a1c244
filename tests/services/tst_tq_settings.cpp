#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_settings_store.h"
#include "services/tq_language.h"
#include "services/tq_settings.h"

class tst_TQSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void mphDefault_data();
    void mphDefault();
    void mphStoredAndRemoved();
    void migrateCopiesTheSixKeys();
    void migrateWithoutOlderStore();

private:
    QTemporaryDir config;
};

void tst_TQSettings::initTestCase()
{
    QVERIFY2(config.isValid(), "temporary folder needed for the settings");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

void tst_TQSettings::init()
{
    platform::openSettings()->clear();
    platform::openOlderSettings()->clear();
}

void tst_TQSettings::mphDefault_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("mph");
    QTest::newRow("English interface") << 2 << true;
    QTest::newRow("Russian interface") << 1 << false;
    QTest::newRow("unexpected language value") << 5 << false;
}

void tst_TQSettings::mphDefault()
{
    QFETCH(int, language);
    QFETCH(bool, mph);
    currentLanguage = language;
    QCOMPARE(isMph(), mph);
}

void tst_TQSettings::mphStoredAndRemoved()
{
    currentLanguage = TQ_LANGUAGE_ENGLISH;
    setMph(false);
    QCOMPARE(platform::openSettings()->value(QStringLiteral("mph_option")), QVariant(false));
    QVERIFY2(!isMph(), "a stored option wins over the language default");
    removeMph();
    QVERIFY(!platform::openSettings()->contains(QStringLiteral("mph_option")));
    QVERIFY2(isMph(), "without the option the language decides again");
    removeMph();
    QVERIFY(!platform::openSettings()->contains(QStringLiteral("mph_option")));
}

void tst_TQSettings::migrateCopiesTheSixKeys()
{
    const QByteArray geometry("\x01\xd9\xd0\xcb\x00\x02", 6);
    {
        const auto older = platform::openOlderSettings();
        older->setValue(QStringLiteral("volume"), 4);
        older->setValue(QStringLiteral("geometry"), geometry);
        older->setValue(QStringLiteral("password"), QStringLiteral("secret"));
        older->setValue(QStringLiteral("save_folder"), QStringLiteral("C:/Captures"));
        older->setValue(QStringLiteral("folder"), QStringLiteral("E:/DCIM"));
        older->setValue(QStringLiteral("language_option"), 1);
    }
    {
        const auto current = platform::openSettings();
        current->setValue(QStringLiteral("volume"), 9);
        current->setValue(QStringLiteral("windowState"), QByteArray("kept"));
    }

    migrateSettings();

    const auto current = platform::openSettings();
    QCOMPARE(current->value(QStringLiteral("volume")).toInt(), 4);
    QCOMPARE(current->value(QStringLiteral("geometry")).toByteArray(), geometry);
    QCOMPARE(current->value(QStringLiteral("password")).toString(), QStringLiteral("secret"));
    QCOMPARE(current->value(QStringLiteral("save_folder")).toString(), QStringLiteral("C:/Captures"));
    QCOMPARE(current->value(QStringLiteral("folder")).toString(), QStringLiteral("E:/DCIM"));
    QCOMPARE(current->value(QStringLiteral("windowState")).toByteArray(), QByteArray("kept"));
    QVERIFY2(!current->contains(QStringLiteral("language_option")), "only the six keys are copied");
    QVERIFY2(platform::openOlderSettings()->allKeys().isEmpty(), "the older store is cleared");
}

void tst_TQSettings::migrateWithoutOlderStore()
{
    platform::openSettings()->setValue(QStringLiteral("volume"), 6);
    migrateSettings();
    const auto current = platform::openSettings();
    QCOMPARE(current->allKeys(), QStringList {QStringLiteral("volume")});
    QCOMPARE(current->value(QStringLiteral("volume")).toInt(), 6);
}

QTEST_GUILESS_MAIN(tst_TQSettings)
#include "tst_tq_settings.moc"
