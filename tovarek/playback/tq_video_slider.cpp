#include "playback/tq_video_slider.h"

#include <limits>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QStyleOption>

#include "library/tq_video_item.h"
#include "playback/tq_slider.h"

namespace {

const QString kZeroTime = QStringLiteral("00:00");

QLabel *makeTimeLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setText(kZeroTime);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setFixedWidth(50);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

// durationText takes whole milliseconds as an int; recordings are minutes
// long, but a bad report must not wrap into a negative time.
int clampedMs(qlonglong ms)
{
    return static_cast<int>(qBound<qlonglong>(0, ms, std::numeric_limits<int>::max()));
}

} // namespace

TQVideoSlider::TQVideoSlider(QWidget *parent)
    : QWidget(parent)
{
    boxLayout = new QHBoxLayout(this);
    boxLayout->setSpacing(4);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setAlignment(Qt::AlignLeft);
    boxLayout->addSpacerItem(new QSpacerItem(5, 0, QSizePolicy::Fixed, QSizePolicy::Maximum));

    currentLabel = makeTimeLabel(this, QStringLiteral("timeLabel"));
    boxLayout->addWidget(currentLabel);

    // Styled like the times, hence the same object name.
    auto *separator = new QLabel(this);
    separator->setObjectName(QStringLiteral("timeLabel"));
    separator->setText(QStringLiteral("/"));
    boxLayout->addWidget(separator);

    totalLabel = makeTimeLabel(this, QStringLiteral("timeLabelTotal"));
    boxLayout->addWidget(totalLabel);

    slider = new TQSlider(this);
    slider->setTracking(true);
    slider->setObjectName(QStringLiteral("videoSlider"));
    slider->setRange(0, 1000);
    boxLayout->addWidget(slider);

    boxLayout->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Maximum));
}

void TQVideoSlider::reset()
{
    slider->setValue(0);
    totalLabel->setText(kZeroTime);
    currentLabel->setText(kZeroTime);
}

void TQVideoSlider::enableSlider(bool enable)
{
    if (enable) {
        slider->setEnabled(true);
        return;
    }
    slider->setEnabled(false);
    reset();
}

void TQVideoSlider::onPositionChanged(qlonglong position, qlonglong duration)
{
    totalLabel->setText(TQVideoItem::durationText(clampedMs(duration)));
    currentLabel->setText(TQVideoItem::durationText(clampedMs(position)));
}

void TQVideoSlider::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
