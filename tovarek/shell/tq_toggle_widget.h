#ifndef SHELL_TQ_TOGGLE_WIDGET_H
#define SHELL_TQ_TOGGLE_WIDGET_H

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class TQToolButton;

// A titled panel: a 26 px title bar (optional expand/collapse button, title
// picture, optional window buttons) above a content widget that the button
// shows or hides. Starts expanded; the state is not stored.
class TQToggleWidget : public QWidget
{
    Q_OBJECT

public:
    // The panel becomes the parent of content; without content an empty widget
    // stands in.
    TQToggleWidget(QWidget *parent, QString titlePixmapPath, QWidget *content, bool hasWindowButtons,
                   bool noExpandButton);
    // Empty title, no content of its own, an expand button and no window buttons.
    explicit TQToggleWidget(QWidget *parent = nullptr);

    // The fixed height while the content shows; the creator sets it.
    int expandedHeight = 26;

signals:
    void toggled(bool expanded);

public slots:
    void onExpandCollapse();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void createLayout(bool noExpandButton);

    QVBoxLayout *panelLayout = nullptr;
    bool hasWindowButtons = false;
    QLabel *titleLabel = nullptr;
    QString titlePixmapPath;
    QWidget *content = nullptr;
    TQToolButton *expandButton = nullptr;
};

#endif // SHELL_TQ_TOGGLE_WIDGET_H
