#ifndef SERVICES_Q_PROGRESS_INDICATOR_H
#define SERVICES_Q_PROGRESS_INDICATOR_H

#include <QColor>
#include <QRect>
#include <QSize>
#include <QWidget>

class QPaintEvent;
class QTimerEvent;

// The busy spinner: twelve capsules on a circle, the brightest at `angle`,
// each following one 30 degrees further back and one twelfth more
// transparent; the ring turns by one capsule every `delay` ms.
class QProgressIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int delay READ animationDelay WRITE setAnimationDelay)
    Q_PROPERTY(bool displayedWhenStopped READ isDisplayedWhenStopped WRITE setDisplayedWhenStopped)
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    // The measures of the capsules drawn for a square of side pixels: the
    // ring's radii and one capsule before rotation, relative to the centre
    // (its top-left corner, size and corner radius).
    struct CapsuleGeometry {
        int outerRadius;
        int innerRadius;
        QRect capsule;
        int cornerRadius;
    };
    static CapsuleGeometry capsuleGeometry(int side);

    explicit QProgressIndicator(QWidget *parent = nullptr);

    bool isAnimated() const { return timerId != -1; }
    bool isDisplayedWhenStopped() const { return displayedWhenStopped; }
    int animationDelay() const { return delay; }
    QColor color() const { return capsuleColor; }

    QSize sizeHint() const override;
    int heightForWidth(int w) const override;

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int ms);
    void setDisplayedWhenStopped(bool state);
    void setColor(const QColor &color);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startTimerWithDelay();

    int angle = 0; // degrees, rotation of the brightest capsule
    int timerId = -1; // -1 while stopped
    int delay = 40; // ms per step
    bool displayedWhenStopped = false;
    QColor capsuleColor {0xC2C4D6u};
};

#endif // SERVICES_Q_PROGRESS_INDICATOR_H
