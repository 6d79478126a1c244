#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

#include "library/tq_main_window_link.h"
#include "platform/tq_settings_store.h"
#include "services/tq_language.h"
#include "services/tq_settings.h"
#include "services/tq_tool_button.h"
#include "shell/tq_window_geometry.h"
#include "shell/tq_window_widget.h"

namespace {

// Answers the next message box with `answer` (a standard button, or Escape
// when 0), keeping what it showed.
class BoxAnswer : public QObject
{
public:
    explicit BoxAnswer(int answer)
        : answer(answer)
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            icon = box->icon();
            for (QAbstractButton *button : box->buttons())
                buttonTexts << button->text();
            if (this->answer == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(this->answer))->click();
        });
        timer.start();
    }

    int answer;
    QStringList texts;
    QStringList buttonTexts;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    QTimer timer;
};

QVariant storedOption()
{
    return platform::openSettings()->value(QStringLiteral("language_option"));
}

} // namespace

class tst_TQWindowWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttons();
    void languageMenu_data();
    void languageMenu();
    void languageWithoutRestart_data();
    void languageWithoutRestart();
    void restartPromptDeclined_data();
    void restartPromptDeclined();
    void aboutText_data();
    void aboutText();
    void maximizeAndRestore_data();
    void maximizeAndRestore();
    void restoreWithoutSavedGeometry();
    void minimize();
    void closeQuits();

private:
    void useCatalogue(const QString &file);

    std::unique_ptr<QTranslator> catalogue;
    std::unique_ptr<TQMainWindowBase> window;
};

void tst_TQWindowWidget::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "the settings must live in a folder of the test's own");
    useCatalogue(QStringLiteral("lang_en.qm"));
}

void tst_TQWindowWidget::useCatalogue(const QString &file)
{
    if (catalogue)
        QCoreApplication::removeTranslator(catalogue.get());
    catalogue = std::make_unique<QTranslator>();
    QVERIFY(catalogue->load(file, QStringLiteral(":/language")));
    QCoreApplication::installTranslator(catalogue.get());
}

void tst_TQWindowWidget::init()
{
    platform::openSettings()->clear();
    languageOption = TQ_LANGUAGE_ENGLISH;
    currentLanguage = TQ_LANGUAGE_ENGLISH;
    savedGeometry.clear();
    window = std::make_unique<TQMainWindowBase>();
    mainWindow = window.get();
}

void tst_TQWindowWidget::cleanup()
{
    mainWindow = nullptr;
    window.reset();
    useCatalogue(QStringLiteral("lang_en.qm"));
}

void tst_TQWindowWidget::buttons()
{
    TQWindowWidget widget;
    QCOMPARE(windowWidget, &widget);
    QCOMPARE(widget.size(), QSize(130, 26));
    const QList<TQToolButton *> buttons = widget.findChildren<TQToolButton *>(QStringLiteral("closeButton"));
    QStringList tips;
    for (TQToolButton *button : buttons) {
        tips << button->toolTip();
        QCOMPARE(button->size(), QSize(26, 26));
    }
    QCOMPARE(tips, (QStringList {"Language", "Information", "Minimize", "Maximize", "Exit"}));
    QCOMPARE(buttons.first()->popupMode(), QToolButton::InstantPopup);
    QVERIFY(buttons.first()->menu());
    QStringList entries;
    for (QAction *action : buttons.first()->menu()->actions())
        entries << action->text();
    QCOMPARE(entries, (QStringList {"Auto", QString::fromUtf8("русский"), "English"}));
    QCOMPARE(widget.maximizeButton, buttons.at(3));
}

void tst_TQWindowWidget::languageMenu_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("checked"); // entries E, R, A that are checked
    QTest::addColumn<QString>("autoText");

    QTest::newRow("English") << 2 << 2 << "E"
                             << "Auto";
    QTest::newRow("Russian") << 1 << 1 << "R"
                             << "Auto";
    QTest::newRow("automatic, Russian") << 99 << 1 << "A" << QString::fromUtf8("Auto(русский)");
    QTest::newRow("automatic, English") << 99 << 2 << "A"
                                        << "Auto(English)";
    QTest::newRow("unknown option") << 7 << 2 << ""
                                    << "Auto";
}

void tst_TQWindowWidget::languageMenu()
{
    QFETCH(int, option);
    QFETCH(int, current);
    QFETCH(QString, checked);
    QFETCH(QString, autoText);

    languageOption = option;
    currentLanguage = current;
    TQWindowWidget widget;
    const QList<QPair<QAction *, QChar>> entries {
        {widget.englishAction, 'E'}, {widget.russianAction, 'R'}, {widget.autoLanguageAction, 'A'}};
    for (const auto &entry : entries) {
        const bool on = checked.contains(entry.second);
        QVERIFY(entry.first->isCheckable());
        QCOMPARE(entry.first->isChecked(), on);
        QCOMPARE(entry.first->isEnabled(), !on);
    }
    QCOMPARE(widget.autoLanguageAction->text(), autoText);
}

void tst_TQWindowWidget::languageWithoutRestart_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("checked");

    const int system = systemLanguage();
    const int other = system == TQ_LANGUAGE_RUSSIAN ? TQ_LANGUAGE_ENGLISH : TQ_LANGUAGE_RUSSIAN;
    QTest::newRow("automatic, same as the system language") << system << 99 << "A";
    QTest::newRow("automatic back to the system's own") << 99 << system << (system == 1 ? "R" : "E");
    QTest::newRow("unknown option, same language") << 7 << system << (system == 1 ? "R" : "E");
    Q_UNUSED(other);
}

void tst_TQWindowWidget::languageWithoutRestart()
{
    QFETCH(int, option);
    QFETCH(int, pick);
    QFETCH(QString, checked);

    languageOption = option;
    currentLanguage = systemLanguage();
    TQWindowWidget widget;
    BoxAnswer answer(QMessageBox::Cancel);
    QAction *action = pick == 1 ? widget.russianAction : pick == 2 ? widget.englishAction : widget.autoLanguageAction;
    action->trigger();

    QVERIFY2(answer.texts.isEmpty(), "the effective language stays: no restart to ask for");
    QCOMPARE(languageOption, pick);
    QCOMPARE(storedOption(), QVariant(pick));
    QCOMPARE(widget.englishAction->isChecked(), checked == "E");
    QCOMPARE(widget.russianAction->isChecked(), checked == "R");
    QCOMPARE(widget.autoLanguageAction->isChecked(), checked == "A");
    QCOMPARE(action->isEnabled(), false);
    if (pick == 99) {
        const QString name = currentLanguage == 1 ? QString::fromUtf8("русский") : QStringLiteral("English");
        QCOMPARE(widget.autoLanguageAction->text(), QStringLiteral("Auto(%1)").arg(name));
    }
}

void tst_TQWindowWidget::restartPromptDeclined_data()
{
    QTest::addColumn<int>("answer");

    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
    QTest::newRow("Escape") << 0;
}

void tst_TQWindowWidget::restartPromptDeclined()
{
    QFETCH(int, answer);

    languageOption = TQ_LANGUAGE_ENGLISH;
    currentLanguage = TQ_LANGUAGE_ENGLISH;
    platform::openSettings()->setValue(QStringLiteral("language_option"), 2);
    setMph(true);
    TQWindowWidget widget;
    BoxAnswer box(answer);
    widget.russianAction->trigger();

    QCOMPARE(box.texts, QStringList {QStringLiteral("Changing the language will require restarting application.")});
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttonTexts.size(), 2);
    QVERIFY(box.buttonTexts.contains("OK"));
    QVERIFY(box.buttonTexts.contains("Cancel"));
    QCOMPARE(languageOption, int(TQ_LANGUAGE_ENGLISH));
    QCOMPARE(storedOption(), QVariant(2));
    QVERIFY2(isMph(), "the speed unit is only forgotten on a restart");
    // The menu had checked the picked entry; the stored option is back.
    QVERIFY(widget.englishAction->isChecked());
    QVERIFY(!widget.englishAction->isEnabled());
    QVERIFY(!widget.russianAction->isChecked());
    QVERIFY(widget.russianAction->isEnabled());
}

void tst_TQWindowWidget::aboutText_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");

    QTest::newRow("English") << "lang_en.qm" << 2
                             << "Version:" TOVAREK_VERSION " \nModel:\tTARN, Velkor, Trusko\n\tPLIM, VelkorS, TruskoS\n"
                                "\tPlim-S, PLIM-SE, PLIM-SEQ\n\tDornavelt, Quessel\n\tLudrev Halbrenko osto";
    QTest::newRow("Russian") << "lang_ru.qm" << 1
                             << QString::fromUtf8("Версия:" TOVAREK_VERSION
                                                  " \nСовместимые модели\tTARN, Velkor, Trusko\n\t\t\tPLIM, VelkorS, "
                                                  "TruskoS\n\t\t\tPlim-S, PLIM-SE, PLIM-SEQ\n\t\t\tDornavelt, Quessel\n"
                                                  "\t\t\tLudrev Halbrenko osto");
}

void tst_TQWindowWidget::aboutText()
{
    QFETCH(QString, catalogue);
    QFETCH(int, language);
    QFETCH(QString, text);

    useCatalogue(catalogue);
    currentLanguage = language;
    TQWindowWidget widget;
    BoxAnswer box(QMessageBox::Ok);
    widget.onShowInfo();
    QCOMPARE(box.texts, QStringList {text});
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttonTexts.size(), 1);
    QCOMPARE(compatibleModelsText,
             QStringLiteral("\tTARN, Velkor, Trusko\n\t\tPLIM, VelkorS, TruskoS\n\t\tPlim-S, "
                            "PLIM-SE, PLIM-SEQ\n\t\tDornavelt, Quessel\n\t\tLudrev Halbrenko osto"));
}

void tst_TQWindowWidget::maximizeAndRestore_data()
{
    QTest::addColumn<QRect>("place");
    QTest::newRow("mid screen") << QRect(120, 90, 700, 500);
    QTest::newRow("at the top edge") << QRect(120, 0, 700, 500);
    QTest::newRow("at the top left corner") << QRect(0, 0, 700, 500);
}

void tst_TQWindowWidget::maximizeAndRestore()
{
    QFETCH(QRect, place);
    // As the frameless filter leaves the main window: no frame of its own.
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    window->setGeometry(place);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect before = window->geometry();
    TQWindowWidget widget(window.get());

    widget.maximizeButton->click();
    QTRY_VERIFY(window->isMaximized());
    QVERIFY(!savedGeometry.isEmpty());
    QCOMPARE(widget.maximizeButton->toolTip(), QStringLiteral("Restore"));

    widget.maximizeButton->click();
    QTRY_VERIFY(!window->isMaximized());
    QTRY_COMPARE(window->geometry(), before);
    QCOMPARE(widget.maximizeButton->toolTip(), QStringLiteral("Maximize"));

    // Left full screen or maximised by other means: the button catches up.
    window->showMaximized();
    QTRY_VERIFY(window->isMaximized());
    widget.refreshMaximizeButton();
    QCOMPARE(widget.maximizeButton->toolTip(), QStringLiteral("Restore"));
}

void tst_TQWindowWidget::restoreWithoutSavedGeometry()
{
    window->show();
    window->showMaximized();
    QTRY_VERIFY(window->isMaximized());
    TQWindowWidget widget(window.get());
    widget.maximizeButton->click();
    QVERIFY2(window->isMaximized(), "nothing to restore to");
    QCOMPARE(widget.maximizeButton->toolTip(), QStringLiteral("Restore"));
}

void tst_TQWindowWidget::minimize()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TQWindowWidget widget(window.get());
    widget.onMinimizeApplication();
    QTRY_VERIFY(window->isMinimized());
}

void tst_TQWindowWidget::closeQuits()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TQWindowWidget widget(window.get());
    QEventLoop loop;
    QTimer::singleShot(0, &widget, &TQWindowWidget::onCloseApplication);
    QTimer::singleShot(20000, &loop, [&loop] { loop.exit(1); });
    QCOMPARE(loop.exec(), 0);
    QVERIFY2(!window->isVisible(), "the main window was closed (its close handling ran)");
}

QTEST_MAIN(tst_TQWindowWidget)
#include "tst_tq_window_widget.moc"
