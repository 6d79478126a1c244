#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_desktop_program.h"
#include "support/fake_xdg_mime.h"
#include "support/fixture_files.h"
#include "support/scoped_env.h"

class tst_TQDesktopProgram : public QObject
{
    Q_OBJECT

private slots:
    void desktopHasProgramFor_data();
    void desktopHasProgramFor();
    void withoutXdgMimeTheOpenerDecides();
};

void tst_TQDesktopProgram::desktopHasProgramFor_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("has");
    QTest::newRow("a program") << QStringLiteral("libreoffice-calc.desktop") << true;
    QTest::newRow("none") << QString() << false;
}

void tst_TQDesktopProgram::desktopHasProgramFor()
{
    QFETCH(QString, program);
    QFETCH(bool, has);
    fixture::FakeXdgMime xdgMime(program);
    QVERIFY(xdgMime.isValid());
    QCOMPARE(platform::desktopHasProgramFor(QStringLiteral("/tmp/report.xls")), has);
}

// No xdg-mime, or one that fails: no clear "none", so the desktop's opener
// is left to try.
void tst_TQDesktopProgram::withoutXdgMimeTheOpenerDecides()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    {
        fixture::ScopedEnv path("PATH", QFile::encodeName(empty.path()));
        QVERIFY(platform::desktopHasProgramFor(QStringLiteral("/tmp/report.xls")));
    }
    const QString failing = empty.filePath(QStringLiteral("xdg-mime"));
    QVERIFY(fixture::writeFile(failing, "#!/bin/sh\nexit 4\n"));
    QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fixture::ScopedEnv path("PATH", QFile::encodeName(empty.path()));
    QVERIFY(platform::desktopHasProgramFor(QStringLiteral("/tmp/report.xls")));
}

QTEST_GUILESS_MAIN(tst_TQDesktopProgram)
#include "tst_tq_desktop_program.moc"
