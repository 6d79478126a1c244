#include "shell/tq_window_widget.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

#include "library/tq_main_window_link.h"
#include "platform/tq_settings_store.h"
#include "services/tq_language.h"
#include "services/tq_message_box.h"
#include "services/tq_settings.h"
#include "services/tq_tool_button.h"
#include "shell/tq_ui_manager.h"
#include "shell/tq_window_geometry.h"

TQWindowWidget *windowWidget = nullptr;

const QString compatibleModelsText = QStringLiteral("\tTARN, Velkor, Trusko\n"
                                                    "\t\tPLIM, VelkorS, TruskoS\n"
                                                    "\t\tPlim-S, PLIM-SE, PLIM-SEQ\n"
                                                    "\t\tDornavelt, Quessel\n"
                                                    "\t\tLudrev Halbrenko osto");

namespace {

constexpr int kButtonSize = 26;

TQToolButton *makeButton(QWidget *parent, const QString &tip, const QString &icon)
{
    auto *button = new TQToolButton(parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setToolTip(tip);
    button->setIcon(QIcon(icon));
    return button;
}

} // namespace

TQWindowWidget::TQWindowWidget(QWidget *parent)
    : QWidget(parent)
{
    windowWidget = this;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(130, kButtonSize);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignRight);

    TQToolButton *languageButton =
        makeButton(this, QObject::tr("TQSTRING_LANGUAGE"), QStringLiteral(":/icons/icon_language.png"));
    TQToolButton *infoButton = makeButton(this, QObject::tr("TQSTRING_ABOUT"), QStringLiteral(":/icons/icon_info.png"));
    TQToolButton *minimizeButton =
        makeButton(this, QObject::tr("TQSTRING_MINIMIZE"), QStringLiteral(":/icons/icon_minimize.png"));
    maximizeButton = makeButton(this, QObject::tr("TQSTRING_MAXIMIZE"), QStringLiteral(":/icons/icon_maximize.png"));
    TQToolButton *closeButton =
        makeButton(this, QObject::tr("TQSTRING_QUIT"), QStringLiteral(":/icons/icon_close.png"));
    for (TQToolButton *button : {languageButton, infoButton, minimizeButton, maximizeButton, closeButton})
        layout->addWidget(button);

    connect(infoButton, &QToolButton::clicked, this, &TQWindowWidget::onShowInfo);
    connect(minimizeButton, &QToolButton::clicked, this, &TQWindowWidget::onMinimizeApplication);
    connect(maximizeButton, &QToolButton::clicked, this, &TQWindowWidget::onMaximizeApplication);
    connect(closeButton, &QToolButton::clicked, this, &TQWindowWidget::onCloseApplication);

    // The button does not own a menu it is given; the menu is a child of the
    // button so that it dies with it.
    auto *menu = new QMenu(languageButton);
    englishAction = new QAction(QObject::tr("TQ_STRING_ENGLISH"), this);
    russianAction = new QAction(QObject::tr("TQ_STRING_RUSSIAN"), this);
    autoLanguageAction = new QAction(QObject::tr("TQ_STRING_AUTO_LANGUAGE"), this);
    for (QAction *action : {englishAction, russianAction, autoLanguageAction})
        action->setCheckable(true);
    connect(englishAction, &QAction::triggered, this, &TQWindowWidget::onLanguageEN);
    connect(russianAction, &QAction::triggered, this, &TQWindowWidget::onLanguageRU);
    connect(autoLanguageAction, &QAction::triggered, this, &TQWindowWidget::onLanguageAuto);
    menu->addAction(autoLanguageAction);
    menu->addAction(russianAction);
    menu->addAction(englishAction);
    languageButton->setMenu(menu);
    languageButton->setPopupMode(QToolButton::InstantPopup);

    updateLanguageMenu();
}

void TQWindowWidget::updateLanguageMenu()
{
    englishAction->setChecked(languageOption == TQ_LANGUAGE_ENGLISH);
    englishAction->setEnabled(languageOption != TQ_LANGUAGE_ENGLISH);
    russianAction->setChecked(languageOption == TQ_LANGUAGE_RUSSIAN);
    russianAction->setEnabled(languageOption != TQ_LANGUAGE_RUSSIAN);
    if (languageOption == TQ_LANGUAGE_AUTO) {
        const QString effective = currentLanguage == TQ_LANGUAGE_RUSSIAN ? QObject::tr("TQ_STRING_RUSSIAN")
                                                                         : QObject::tr("TQ_STRING_ENGLISH");
        autoLanguageAction->setText(QObject::tr("TQ_STRING_AUTO_LANGUAGE") + QLatin1Char('(') + effective
                                    + QLatin1Char(')'));
    }
    autoLanguageAction->setChecked(languageOption == TQ_LANGUAGE_AUTO);
    autoLanguageAction->setEnabled(languageOption != TQ_LANGUAGE_AUTO);
}

void TQWindowWidget::setLanguage(int option)
{
    const int effective = option == TQ_LANGUAGE_AUTO ? systemLanguage() : option;
    if (effective != currentLanguage) {
        TQMessageBox box(QMessageBox::Question, QString(), QObject::tr("TQSTRING_LANGUAGE_REQUIRE_RESTART"),
                         QMessageBox::Ok | QMessageBox::Cancel, this);
        box.button(QMessageBox::Ok)->setText(QObject::tr("TQSTRING_OK"));
        box.button(QMessageBox::Cancel)->setText(QObject::tr("TQSTRING_CANCEL"));
        if (box.exec() != QMessageBox::Ok) {
            // The menu checked the entry the user picked; put it back.
            updateLanguageMenu();
            return;
        }
    }

    languageOption = option;
    platform::openSettings()->setValue(QStringLiteral("language_option"), option);
    if (effective == currentLanguage) {
        updateLanguageMenu();
        return;
    }
    removeMph();
    TQUIManager::restartApplication();
}

void TQWindowWidget::updateMaximizeButton(bool maximized)
{
    if (!maximizeButton)
        return;
    if (maximized) {
        maximizeButton->setIcon(QIcon(QStringLiteral(":/icons/icon_normal.png")));
        maximizeButton->setToolTip(QObject::tr("TQSTRING_RESTORE_WINDOW"));
    } else {
        maximizeButton->setIcon(QIcon(QStringLiteral(":/icons/icon_maximize.png")));
        maximizeButton->setToolTip(QObject::tr("TQSTRING_MAXIMIZE"));
    }
}

void TQWindowWidget::refreshMaximizeButton()
{
    if (mainWindow)
        updateMaximizeButton(mainWindow->isMaximized());
}

void TQWindowWidget::onMaximizeApplication()
{
    if (!mainWindow)
        return;
    if (!mainWindow->isMaximized()) {
        savedGeometry = mainWindow->saveGeometry();
        mainWindow->showMaximized();
    } else if (!savedGeometry.isEmpty()) {
        restoreWindowGeometry(mainWindow, savedGeometry);
    }
    updateMaximizeButton(mainWindow->isMaximized());
}

void TQWindowWidget::onCloseApplication()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void TQWindowWidget::onMinimizeApplication()
{
    if (mainWindow)
        mainWindow->showMinimized();
}

void TQWindowWidget::onShowInfo()
{
    QString models = compatibleModelsText;
    if (currentLanguage == TQ_LANGUAGE_RUSSIAN)
        models.replace(QLatin1String("\t\t"), QLatin1String("\t\t\t"));
    else if (currentLanguage == TQ_LANGUAGE_ENGLISH)
        models.replace(QLatin1String("\t\t"), QLatin1String("\t"));
    const QString text = QObject::tr("TQSTRING_VERSION") + QLatin1Char(':') + QLatin1String(TOVAREK_VERSION)
        + QLatin1Char(' ') + QObject::tr("TQSTRING_MODEL") + models;
    TQMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(QObject::tr("TQSTRING_OK"));
    box.exec();
}

void TQWindowWidget::onLanguageRU()
{
    setLanguage(TQ_LANGUAGE_RUSSIAN);
}

void TQWindowWidget::onLanguageEN()
{
    setLanguage(TQ_LANGUAGE_ENGLISH);
}

void TQWindowWidget::onLanguageAuto()
{
    setLanguage(TQ_LANGUAGE_AUTO);
}
