#include <QtTest>

class tst_TQGpsTrack : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(tst_TQGpsTrack)
#include "tst_tq_gps_track.moc"
