#ifndef SUPPORT_OFFICE_PICTURE_H
#define SUPPORT_OFFICE_PICTURE_H

#include <QRectF>
#include <QString>
#include <QtTest>

#include "platform/tq_ax_object.h"

namespace fixture {

// Opens workbook through a run of the office of its own and checks that its
// first sheet holds one picture, placed at where (points, within one).
// Header-only: only the tests that link the platform library use it.
inline void verifyOnePicture(const QString &workbook, const QRectF &where)
{
    TQAxObject excel(QStringLiteral("Excel.Application"));
    QVERIFY2(!excel.isNull(), qPrintable(excel.errorString()));
    TQAxObject *book = excel.querySubObject("Workbooks")->querySubObject("Open(const QString&)", workbook);
    QVERIFY(book);
    TQAxObject *shapes = book->querySubObject("Worksheets")->querySubObject("Item( int )", 1)->querySubObject("Shapes");
    QVERIFY(shapes);
    QCOMPARE(shapes->dynamicCall("Count").toInt(), 1);
    TQAxObject *shot = shapes->querySubObject("Item(int)", 1);
    QVERIFY(shot);
    const double expected[] = {where.left(), where.top(), where.width(), where.height()};
    const char *names[] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        const double value = shot->dynamicCall(names[i]).toDouble();
        QVERIFY2(
            qAbs(value - expected[i]) < 1.0,
            qPrintable(QStringLiteral("%1 is %2 pt, not %3").arg(QLatin1String(names[i])).arg(value).arg(expected[i])));
    }
    book->dynamicCall("Close()");
    excel.dynamicCall("Quit()");
}

} // namespace fixture

#endif // SUPPORT_OFFICE_PICTURE_H
