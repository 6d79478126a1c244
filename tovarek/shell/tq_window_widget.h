#ifndef SHELL_TQ_WINDOW_WIDGET_H
#define SHELL_TQ_WINDOW_WIDGET_H

#include <QString>
#include <QWidget>

class QAction;
class TQToolButton;

// The window commands of the frameless main window, 130 x 26 at the right end
// of the map panel's title bar: language menu, about box, minimise,
// maximise/restore and quit. A language that changes the effective language
// restarts the program (TQUIManager::restartApplication) after a prompt.
class TQWindowWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TQWindowWidget(QWidget *parent = nullptr);

    // 1 Russian, 2 English, 99 automatic: stores the option, restarting first
    // (after the user agrees) when the effective language would change.
    void setLanguage(int option);
    // Checks and disables the entry of the stored option.
    void updateLanguageMenu();
    void updateMaximizeButton(bool maximized);
    // From the main window's current state (after leaving full screen).
    void refreshMaximizeButton();

    // Null until the constructor has made it.
    TQToolButton *maximizeButton = nullptr;
    QAction *autoLanguageAction = nullptr;
    QAction *englishAction = nullptr;
    QAction *russianAction = nullptr;

public slots:
    void onMaximizeApplication();
    void onCloseApplication();
    void onMinimizeApplication();
    void onShowInfo();
    void onLanguageRU();
    void onLanguageEN();
    void onLanguageAuto();
};

// The last TQWindowWidget made (the program makes one); null before.
extern TQWindowWidget *windowWidget;

// The camera models of the about box, one tab before the first line and two
// before each further one.
extern const QString compatibleModelsText;

#endif // SHELL_TQ_WINDOW_WIDGET_H
