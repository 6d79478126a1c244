#include <cmath>

#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include "playback/tq_graphic_dialog.h"
#include "services/tq_style_sheet.h"

// The application's style sheet applies to every widget of the process, Qt's
// standard dialogs included. These tests render dialogs under the bundled
// sheet and read the colours back: the print dialog the capture offers must
// stay readable, while the viewer's own picture dialog keeps its dark look.

namespace {

// WCAG relative luminance of an sRGB colour.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Rendered {
    QRgb background = 0; // the commonest colour of the area
    QRgb ink = 0; // the colour that stands out most from it
};

// Reads an area of a window's picture: text is a few thin strokes on a
// plain ground, so the ground is the commonest colour and the strokes'
// cores the one farthest from it.
Rendered readArea(const QImage &shot, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    Rendered seen;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            seen.background = it.key();
        }
    }
    double farthest = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrast(it.key(), seen.background);
        if (ratio > farthest) {
            farthest = ratio;
            seen.ink = it.key();
        }
    }
    return seen;
}

// The rectangle the style gives a group box's title, in the box's
// coordinates.
QRect titleRect(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

QImage shoot(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return QImage();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString describe(const Rendered &seen)
{
    return QStringLiteral("ink %1 on %2, contrast %3:1")
        .arg(QColor(seen.ink).name(), QColor(seen.background).name())
        .arg(contrast(seen.ink, seen.background), 0, 'f', 1);
}

} // namespace

class tst_StandardDialogLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printDialogReadable_data();
    void printDialogReadable();
    void pictureDialogKeepsItsLook();
};

void tst_StandardDialogLook::initTestCase()
{
    const QString sheet = readStyleSheet(QStringLiteral(":/ui/stylesheet.qss"));
    QVERIFY2(!sheet.isEmpty(), "the bundled style sheet");
    qApp->setStyleSheet(sheet);
}

void tst_StandardDialogLook::cleanupTestCase()
{
    qApp->setStyleSheet(QString());
}

// `label` names a label of the print dialog's printer box by its text; empty
// means the box's title.
void tst_StandardDialogLook::printDialogReadable_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("printer box title") << QString();
    QTest::newRow("Name:") << "&Name:";
    QTest::newRow("Location:") << "Location:";
}

void tst_StandardDialogLook::printDialogReadable()
{
    QFETCH(QString, label);

    QPrinter printer;
    QPrintDialog dialog(&printer);
    QLabel *nameLabel = nullptr;
    for (QLabel *candidate : dialog.findChildren<QLabel *>())
        if (candidate->text() == QLatin1String("&Name:"))
            nameLabel = candidate;
    QVERIFY2(nameLabel, "the print dialog's printer name label");
    auto *box = qobject_cast<QGroupBox *>(nameLabel->parentWidget());
    QVERIFY2(box, "the printer name label lies in a group box");

    const QImage shot = shoot(&dialog);
    QVERIFY2(!shot.isNull(), "the print dialog is shown");

    QRect area;
    if (label.isEmpty()) {
        area = titleRect(box).translated(box->mapTo(&dialog, QPoint()));
    } else {
        QLabel *target = nullptr;
        for (QLabel *candidate : box->findChildren<QLabel *>())
            if (candidate->text() == label)
                target = candidate;
        QVERIFY2(target, qPrintable("a label " + label + " in the printer box"));
        area = QRect(target->mapTo(&dialog, QPoint()), target->size());
    }
    area &= shot.rect();
    QVERIFY2(area.width() > 4 && area.height() > 4, "the area lies inside the dialog");

    const Rendered seen = readArea(shot, area);
    // WCAG's minimum for body text.
    QVERIFY2(contrast(seen.ink, seen.background) >= 4.5, qPrintable(describe(seen)));
}

void tst_StandardDialogLook::pictureDialogKeepsItsLook()
{
    TQGraphicDialog dialog(nullptr, true);
    auto *box = dialog.findChild<QGroupBox *>();
    QVERIFY2(box, "the picture dialog's tool box");
    const QImage shot = shoot(&dialog);
    QVERIFY2(!shot.isNull(), "the picture dialog is shown");

    const QRect boxArea(box->mapTo(&dialog, QPoint()), box->size());
    QCOMPARE(QColor(readArea(shot, boxArea).background).name(), QStringLiteral("#31334a"));
}

QTEST_MAIN(tst_StandardDialogLook)
#include "tst_standard_dialog_look.moc"
