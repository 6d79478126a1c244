#include <QTemporaryDir>
#include <QtTest>

#include "services/tq_style_sheet.h"
#include "support/fixture_files.h"

class tst_TQStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void missingFileGivesEmptySheet();
    void bundledSheetIsRead();
};

void tst_TQStyleSheet::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole file") << QByteArray("MainWindow { background: #31334A; }\n")
                                << QStringLiteral("MainWindow { background: #31334A; }\n");
    QTest::newRow("cut at the first NUL") << QByteArray("QLabel{}\0garbage\0", 17) << QStringLiteral("QLabel{}");
    QTest::newRow("NUL first") << QByteArray("\0QLabel{}", 9) << QString();
    QTest::newRow("Latin-1, not UTF-8") << QByteArray("/* \xe9 */") << QStringLiteral("/* \u00e9 */");
    QTest::newRow("empty file") << QByteArray() << QString();
}

void tst_TQStyleSheet::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the sheet");
    const QString path = dir.filePath(QStringLiteral("stylesheet.qss"));
    QVERIFY(fixture::writeFile(path, bytes));
    QCOMPARE(readStyleSheet(path), expected);
}

void tst_TQStyleSheet::missingFileGivesEmptySheet()
{
    QVERIFY(readStyleSheet(QStringLiteral(":/ui/no_such_sheet.qss")).isEmpty());
}

void tst_TQStyleSheet::bundledSheetIsRead()
{
    const QString sheet = readStyleSheet(QStringLiteral(":/ui/stylesheet.qss"));
    QVERIFY2(sheet.contains(QLatin1String("MainWindow")), "the bundle's sheet styles the main window");
}

QTEST_GUILESS_MAIN(tst_TQStyleSheet)
#include "tst_tq_style_sheet.moc"
