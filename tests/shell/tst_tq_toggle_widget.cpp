#include <QLabel>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include "services/tq_language.h"
#include "services/tq_tool_button.h"
#include "shell/tq_toggle_widget.h"
#include "shell/tq_window_widget.h"

namespace {

TQToolButton *expandButtonOf(QWidget *panel)
{
    return panel->findChild<TQToolButton *>(QStringLiteral("expandButton"));
}

QImage iconImage(TQToolButton *button)
{
    return button->icon().pixmap(QSize(34, 24)).toImage();
}

} // namespace

class tst_TQToggleWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void collapseAndExpand();
    void titleBar_data();
    void titleBar();
    void contentHiddenFromOutside();
    void parentOnly();

private:
    QTranslator english;
};

void tst_TQToggleWidget::initTestCase()
{
    QVERIFY(english.load(QStringLiteral("lang_en.qm"), QStringLiteral(":/language")));
    QCoreApplication::installTranslator(&english);
    currentLanguage = TQ_LANGUAGE_ENGLISH;
}

void tst_TQToggleWidget::collapseAndExpand()
{
    // As the main window builds the map panel.
    auto *map = new QWidget;
    TQToggleWidget panel(nullptr, QStringLiteral(":/icons/title_map_en.png"), map, true, false);
    panel.setFixedSize(320, 360);
    panel.expandedHeight = 360;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(map->parentWidget(), &panel);
    QCOMPARE(panel.objectName(), QStringLiteral("toggleWidget"));
    TQToolButton *button = expandButtonOf(&panel);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("Hide"));
    const QImage onIcon = iconImage(button);
    auto *buttons = panel.findChild<TQWindowWidget *>();
    QVERIFY2(buttons, "the window buttons sit in the title bar");
    QSignalSpy toggled(&panel, &TQToggleWidget::toggled);
    QVERIFY(toggled.isValid());

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.last().first().toBool(), false);
    QVERIFY(map->isHidden());
    QCOMPARE(panel.size(), QSize(320, 26));
    QCOMPARE(button->toolTip(), QStringLiteral("Show"));
    QVERIFY2(iconImage(button) != onIcon, "the switch shows its off picture");
    QTRY_VERIFY(buttons->isVisible());
    QVERIFY(buttons->isEnabled());
    QCOMPARE(buttons->geometry().right(), 319); // still at the right end

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.last().first().toBool(), true);
    QVERIFY(!map->isHidden());
    QCOMPARE(panel.size(), QSize(320, 360));
    QCOMPARE(button->toolTip(), QStringLiteral("Hide"));
    QCOMPARE(iconImage(button), onIcon);
}

void tst_TQToggleWidget::titleBar_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("windowButtons");
    QTest::addColumn<bool>("noExpandButton");
    QTest::addColumn<int>("labelLeft");

    QTest::newRow("map panel") << ":/icons/title_map_en.png" << true << false << 34;
    QTest::newRow("no expand button: 8 px gap") << ":/icons/title_map_en.png" << false << true << 8;
    QTest::newRow("empty title") << "" << true << false << 34;
}

void tst_TQToggleWidget::titleBar()
{
    QFETCH(QString, title);
    QFETCH(bool, windowButtons);
    QFETCH(bool, noExpandButton);
    QFETCH(int, labelLeft);

    TQToggleWidget panel(nullptr, title, new QWidget, windowButtons, noExpandButton);
    panel.setFixedSize(320, 360);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QWidget *bar = panel.findChild<QWidget *>(QStringLiteral("titleBar"));
    QVERIFY(bar);
    QCOMPARE(bar->geometry(), QRect(0, 0, 320, 26));
    QCOMPARE(expandButtonOf(&panel) != nullptr, !noExpandButton);
    auto *label = bar->findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(label->x(), labelLeft);
    QCOMPARE(!label->pixmap(Qt::ReturnByValue).isNull(), !title.isEmpty());
    auto *buttons = panel.findChild<TQWindowWidget *>();
    QCOMPARE(buttons != nullptr, windowButtons);
    if (buttons) {
        // The label takes what is left, the buttons follow right after it.
        QCOMPARE(buttons->geometry(), QRect(190, 0, 130, 26));
        QCOMPARE(label->geometry().right() + 1, 190);
    }
}

void tst_TQToggleWidget::contentHiddenFromOutside()
{
    auto *content = new QWidget;
    TQToggleWidget panel(nullptr, QString(), content, false, false);
    panel.expandedHeight = 200;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    content->hide();
    QSignalSpy toggled(&panel, &TQToggleWidget::toggled);
    QTest::mouseClick(expandButtonOf(&panel), Qt::LeftButton);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.first().first().toBool(), true);
    QVERIFY(!content->isHidden());
    QCOMPARE(panel.height(), 200);
}

void tst_TQToggleWidget::parentOnly()
{
    QWidget parent;
    TQToggleWidget panel(&parent);
    QVERIFY(expandButtonOf(&panel));
    QVERIFY(!panel.findChild<TQWindowWidget *>());
    // Not set by a creator: expanding gives the title bar and what the
    // content asks for, never less than the title bar.
    QVERIFY(panel.expandedHeight >= 26);
    panel.onExpandCollapse();
    QCOMPARE(panel.height(), 26);
    panel.onExpandCollapse();
    QCOMPARE(panel.height(), panel.expandedHeight);
}

QTEST_MAIN(tst_TQToggleWidget)
#include "tst_tq_toggle_widget.moc"
