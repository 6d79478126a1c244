#ifndef LISTPANEL_TQ_TABLE_WIDGET_H
#define LISTPANEL_TQ_TABLE_WIDGET_H

#include <QTableWidget>

// The recording table of the list panel. Selection follows the left button
// only, and only from x = 20 on, so the check-box column and right clicks
// never move it; the keyboard moves nothing (the main window owns the keys).
class TQTableWidget : public QTableWidget
{
public:
    explicit TQTableWidget(QWidget *parent = nullptr);

    // Presses closer to the left edge than this land in the check-box column.
    static constexpr int kCheckBoxColumnEdge = 20;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

#endif // LISTPANEL_TQ_TABLE_WIDGET_H
