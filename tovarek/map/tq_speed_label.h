#ifndef MAP_TQ_SPEED_LABEL_H
#define MAP_TQ_SPEED_LABEL_H

#include <QWidget>

class QLabel;
class QTimer;

// The speed read-out at the left of the control panel: a large number in
// km/h beside a small unit, or "---" in the small style while the recording
// has no GPS data. The look comes from the style sheet, by object name.
class TQSpeedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TQSpeedLabel(QWidget *parent = nullptr);

    // Switches between the number look and the "---" look; the same state
    // again changes nothing, not even the text.
    void setHasData(bool has);

public slots:
    void onUpdateSpeed(int speed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *numberLabel = nullptr; // "speedLabel" with data, "kmhLabel" without
    QLabel *unitLabel = nullptr; // "kmhLabel"
    bool hasData = true;
};

// A temperature read-out whose text stays hidden until it is clicked: four
// left clicks within 3 s of the first show it, four more hide it again.
class TQHiddenLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TQHiddenLabel(QWidget *parent = nullptr);
    ~TQHiddenLabel() override;

    void setText(const QString &text);

public slots:
    // A negative value empties the text; otherwise one decimal and "C".
    void onUpdateFloat(float temperature);
    void onUpdateString(const QString &text);
    // The click window ended: start counting again.
    void onReleaseMouseCount();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *textLabel = nullptr; // "temperatureLabel", hidden at first
    int clickCount = 0;
    QTimer *clickTimer = nullptr; // the 3 s window from the first click
};

#endif // MAP_TQ_SPEED_LABEL_H
