#include <QtTest>

class tst_TQAtomPath : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(tst_TQAtomPath)
#include "tst_tq_atom_path.moc"
