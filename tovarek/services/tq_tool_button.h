#ifndef SERVICES_TQ_TOOL_BUTTON_H
#define SERVICES_TQ_TOOL_BUTTON_H

#include <QToolButton>

// The tool button of the whole interface: it never takes keyboard focus, so
// Space and the arrow keys keep reaching the main window. The recording list
// tells the control panel's next-file button from other callers by its type.
class TQToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TQToolButton(QWidget *parent = nullptr);

    // Sets a dynamic property the style sheet selects on, and re-polishes the
    // button so the new rule shows at once.
    void setStyleProperty(const char *name, bool value);
};

#endif // SERVICES_TQ_TOOL_BUTTON_H
