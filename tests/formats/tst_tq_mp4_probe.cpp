#include <QtTest>

class tst_TQMp4Probe : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(tst_TQMp4Probe)
#include "tst_tq_mp4_probe.moc"
