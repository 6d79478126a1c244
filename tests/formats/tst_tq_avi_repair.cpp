#include <QtTest>

class tst_TQAVIRepair : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(tst_TQAVIRepair)
#include "tst_tq_avi_repair.moc"
