#include <QtTest>

class tst_TQGpsText : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(tst_TQGpsText)
#include "tst_tq_gps_text.moc"
