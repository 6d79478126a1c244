#include <QLabel>
#include <QWindow>
#include <QtTest>

#include "services/tq_message_box.h"
#include "support/required_tool.h"

namespace {

QLabel *messageLabel(QMessageBox &box)
{
    const auto labels = box.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text() == box.text())
            return label;
    }
    return nullptr;
}

} // namespace

class tst_TQMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void minimumWidth_data();
    void minimumWidth();
    void otherLabelsAreLeftAlone();
    void constructorPassesEverythingOn();
    void emptyTitleShowsTheProductName();

private:
    // A text whose bounding width in the message label's font is `width`
    // pixels, found among strings of a few glyph kinds; empty when none is.
    QString textOfWidth(int width) const;
    QFont labelFont;
};

void tst_TQMessageBox::initTestCase()
{
    TQMessageBox box(QMessageBox::Critical, QString(), QStringLiteral("probe"), QMessageBox::Ok);
    box.show();
    QLabel *label = messageLabel(box);
    QVERIFY2(label, "the box shows its text in a label");
    labelFont = label->font();
}

QString tst_TQMessageBox::textOfWidth(int width) const
{
    const QFontMetrics metrics(labelFont);
    const QString glyphs[] = {QStringLiteral("m"), QStringLiteral("i"), QStringLiteral("e"),
                              QStringLiteral("l"), QStringLiteral("W"), QStringLiteral(".")};
    for (int a = 0; a < 60; ++a) {
        for (const QString &second : glyphs) {
            for (int b = 0; b < 12; ++b) {
                for (const QString &third : glyphs) {
                    for (int c = 0; c < 4; ++c) {
                        const QString text = QStringLiteral("m").repeated(a) + second.repeated(b) + third.repeated(c);
                        if (metrics.boundingRect(text).width() == width)
                            return text;
                    }
                }
            }
        }
    }
    return QString();
}

void tst_TQMessageBox::minimumWidth_data()
{
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<bool>("widened");

    QTest::newRow("179 px: widened") << 179 << true;
    QTest::newRow("180 px: left alone") << 180 << false;
    QTest::newRow("181 px: left alone") << 181 << false;
    QTest::newRow("short text: widened") << 40 << true;
    QTest::newRow("wide text: left alone") << 300 << false;
}

void tst_TQMessageBox::minimumWidth()
{
    QFETCH(int, textWidth);
    QFETCH(bool, widened);

    const QString text = textOfWidth(textWidth);
    if (text.isEmpty())
        TQ_SKIP_OR_FAIL("no test string measures exactly this width in the label font");

    TQMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok);
    QLabel *label = messageLabel(box);
    QVERIFY(label);
    QVERIFY2(label->styleSheet().isEmpty(), "nothing is set before the box is shown");
    box.show();
    QCOMPARE(QFontMetrics(label->font()).boundingRect(text).width(), textWidth);
    QCOMPARE(label->styleSheet(), widened ? QStringLiteral("QLabel{min-width: 180px;}") : QString());
    if (widened)
        QVERIFY2(label->width() >= 180, "the rule takes effect");
}

void tst_TQMessageBox::otherLabelsAreLeftAlone()
{
    TQMessageBox box(QMessageBox::Critical, QString(), QStringLiteral("Already running"), QMessageBox::Ok);
    box.setInformativeText(QStringLiteral("x"));
    box.show();
    const auto labels = box.findChildren<QLabel *>();
    int widened = 0;
    for (QLabel *label : labels) {
        if (label->text() == box.text()) {
            QCOMPARE(label->styleSheet(), QStringLiteral("QLabel{min-width: 180px;}"));
            ++widened;
        } else {
            QVERIFY2(label->styleSheet().isEmpty(), "the icon and informative labels keep their look");
        }
    }
    QCOMPARE(widened, 1);
}

void tst_TQMessageBox::constructorPassesEverythingOn()
{
    QWidget parent;
    TQMessageBox box(QMessageBox::Question, QStringLiteral("title"), QStringLiteral("text"),
                     QMessageBox::Yes | QMessageBox::No, &parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(box.icon(), QMessageBox::Question);
    QCOMPARE(box.windowTitle(), QStringLiteral("title"));
    QCOMPARE(box.text(), QStringLiteral("text"));
    QCOMPARE(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.parentWidget(), &parent);
    QVERIFY(box.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
}

void tst_TQMessageBox::emptyTitleShowsTheProductName()
{
    TQMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("No play file"), QMessageBox::Ok);
    box.show();
    QCOMPARE(box.windowTitle(), QStringLiteral("ZK_Ostrel"));
    QCOMPARE(box.windowHandle()->title(), QStringLiteral("ZK_Ostrel"));
}

QTEST_MAIN(tst_TQMessageBox)
#include "tst_tq_message_box.moc"
