#include <QtTest>

class tst_TQAviReader : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(tst_TQAviReader)
#include "tst_tq_avi_reader.moc"
