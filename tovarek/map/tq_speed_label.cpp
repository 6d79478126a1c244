#include "map/tq_speed_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

namespace {

// Four clicks within this window of the first one flip the temperature text.
constexpr int kClickWindowMs = 3000;
constexpr int kClicksToFlip = 4;

void paintStyledBackground(QWidget *widget)
{
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}

} // namespace

TQSpeedLabel::TQSpeedLabel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    numberLabel = new QLabel(this);
    numberLabel->setObjectName(QStringLiteral("speedLabel"));
    numberLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    numberLabel->setFixedSize(94, 40);
    layout->addWidget(numberLabel);

    unitLabel = new QLabel(this);
    unitLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    unitLabel->setObjectName(QStringLiteral("kmhLabel"));
    unitLabel->setText(QObject::tr("TQSTRING_KMH"));
    unitLabel->setFixedSize(50, 40);
    unitLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(unitLabel);

    hasData = true;
}

void TQSpeedLabel::onUpdateSpeed(int speed)
{
    numberLabel->setText(QString::asprintf("%d", speed));
}

void TQSpeedLabel::setHasData(bool has)
{
    if (has == hasData)
        return;
    unitLabel->setEnabled(has);
    numberLabel->setEnabled(has);
    numberLabel->setText(has ? QString() : QStringLiteral("---"));
    numberLabel->setAlignment(has ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignBottom));
    // "---" takes the small unit style; the style sheet selects by name, so
    // the label is polished again for the new name to take effect.
    numberLabel->setObjectName(has ? QStringLiteral("speedLabel") : QStringLiteral("kmhLabel"));
    style()->unpolish(numberLabel);
    style()->polish(numberLabel);
    numberLabel->update();
    hasData = has;
}

void TQSpeedLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    paintStyledBackground(this);
}

TQHiddenLabel::TQHiddenLabel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("temperatureLabel"));
    textLabel->hide();
    layout->addWidget(textLabel, 0, 0);
}

TQHiddenLabel::~TQHiddenLabel()
{
    delete clickTimer;
}

void TQHiddenLabel::setText(const QString &text)
{
    textLabel->setText(text);
}

void TQHiddenLabel::onUpdateFloat(float temperature)
{
    if (temperature < 0.0f) {
        textLabel->setText(QString());
        return;
    }
    textLabel->setText(QString::asprintf("%.1fC", double(temperature)));
}

void TQHiddenLabel::onUpdateString(const QString &text)
{
    textLabel->setText(text);
}

void TQHiddenLabel::onReleaseMouseCount()
{
    clickCount = 0;
}

void TQHiddenLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (clickCount == 0) {
            delete clickTimer;
            clickTimer = new QTimer(this);
            clickTimer->setSingleShot(true);
            clickTimer->setInterval(kClickWindowMs);
            connect(clickTimer, &QTimer::timeout, this, &TQHiddenLabel::onReleaseMouseCount);
            clickTimer->start();
        }
        ++clickCount;
        if (clickCount == kClicksToFlip) {
            textLabel->setHidden(!textLabel->isHidden());
            delete clickTimer;
            clickTimer = nullptr;
            clickCount = 0;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void TQHiddenLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    paintStyledBackground(this);
}
