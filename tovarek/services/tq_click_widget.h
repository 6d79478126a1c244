#ifndef SERVICES_TQ_CLICK_WIDGET_H
#define SERVICES_TQ_CLICK_WIDGET_H

#include <QWidget>

class QMouseEvent;

// A widget that emits start() after a burst of five left clicks, each within
// five seconds of the one before.
class tq_clickwidget : public QWidget
{
    Q_OBJECT

public:
    explicit tq_clickwidget(QWidget *parent = nullptr);

signals:
    void start();

protected slots:
    void mouseReleaseEvent(QMouseEvent *event) override;

protected:
    // Whole seconds since the epoch; the clock the burst is timed with.
    virtual qint64 currentSecond() const;

private:
    int clickCount = 0;
    int clicksNeeded = 5;
    qint64 lastClickSecond = 0; // 0: no click yet
};

#endif // SERVICES_TQ_CLICK_WIDGET_H
