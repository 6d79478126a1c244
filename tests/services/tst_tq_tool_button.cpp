#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "services/tq_tool_button.h"

class tst_TQToolButton : public QObject
{
    Q_OBJECT

private slots:
    void neverTakesFocus();
    void stylePropertyRepolishes();
};

void tst_TQToolButton::neverTakesFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    auto *button = new TQToolButton(&window);
    layout->addWidget(edit);
    layout->addWidget(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(edit->hasFocus(), "a click leaves the keyboard where it was");
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY2(!button->hasFocus(), "tabbing passes the button by");
}

void tst_TQToolButton::stylePropertyRepolishes()
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("TQToolButton { color: rgb(10, 20, 30); }"
                                        "TQToolButton[muted=\"true\"] { color: rgb(200, 0, 0); }"));
    auto *button = new TQToolButton(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor plain(10, 20, 30);
    const QColor muted(200, 0, 0);
    QCOMPARE(button->palette().color(QPalette::ButtonText), plain);

    button->setStyleProperty("muted", true);
    QCOMPARE(button->property("muted"), QVariant(true));
    QVERIFY2(button->palette().color(QPalette::ButtonText) == muted, "the rule on the property applies at once");

    button->setStyleProperty("muted", false);
    QCOMPARE(button->property("muted"), QVariant(false));
    QVERIFY2(button->palette().color(QPalette::ButtonText) == plain, "and goes again");
}

QTEST_MAIN(tst_TQToolButton)
#include "tst_tq_tool_button.moc"
