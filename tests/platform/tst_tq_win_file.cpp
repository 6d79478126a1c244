#include <QtTest>

class tst_TQWinFile : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(tst_TQWinFile)
#include "tst_tq_win_file.moc"
