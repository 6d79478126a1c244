#include "shell/tq_toggle_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QStyleOption>
#include <QVBoxLayout>

#include "services/tq_tool_button.h"
#include "shell/tq_window_widget.h"

namespace {

constexpr int kTitleHeight = 26;

} // namespace

TQToggleWidget::TQToggleWidget(QWidget *parent, QString titlePixmapPath, QWidget *content, bool hasWindowButtons,
                               bool noExpandButton)
    : QWidget(parent)
    , hasWindowButtons(hasWindowButtons)
    , titlePixmapPath(titlePixmapPath)
{
    setObjectName(QStringLiteral("toggleWidget"));
    if (content) {
        content->setParent(this);
        this->content = content;
    }
    createLayout(noExpandButton);
}

TQToggleWidget::TQToggleWidget(QWidget *parent)
    : TQToggleWidget(parent, QString(), nullptr, false, false)
{ }

void TQToggleWidget::createLayout(bool noExpandButton)
{
    panelLayout = new QVBoxLayout;
    panelLayout->setSpacing(0);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(kTitleHeight);
    titleBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    panelLayout->addWidget(titleBar);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);

    if (noExpandButton) {
        titleLayout->addItem(new QSpacerItem(8, kTitleHeight, QSizePolicy::Fixed, QSizePolicy::Fixed));
    } else {
        expandButton = new TQToolButton(titleBar);
        expandButton->setObjectName(QStringLiteral("expandButton"));
        expandButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        expandButton->setFixedHeight(kTitleHeight);
        expandButton->setFixedWidth(34);
        expandButton->setIcon(QIcon(QStringLiteral(":/icons/switch_on.png")));
        expandButton->setIconSize(QSize(24, 34));
        expandButton->setToolTip(QObject::tr("TQSTRING_HIDE"));
        titleLayout->addWidget(expandButton);
    }

    titleLabel = new QLabel(titleBar);
    titleLabel->setFixedHeight(kTitleHeight);
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!titlePixmapPath.isEmpty())
        titleLabel->setPixmap(QPixmap(titlePixmapPath));
    titleLayout->addWidget(titleLabel);

    if (expandButton)
        connect(expandButton, &QToolButton::released, this, &TQToggleWidget::onExpandCollapse);

    if (hasWindowButtons)
        titleLayout->addWidget(new TQWindowWidget(titleBar));

    if (!content)
        content = new QWidget(this);
    panelLayout->addWidget(content);
    setLayout(panelLayout);

    // Until the creator says otherwise, expanding shows the content at the
    // height it asks for.
    expandedHeight = kTitleHeight + qMax(0, content->sizeHint().height());
}

void TQToggleWidget::onExpandCollapse()
{
    if (content->isHidden()) {
        if (expandButton) {
            expandButton->setIcon(QIcon(QStringLiteral(":/icons/switch_on.png")));
            expandButton->setToolTip(QObject::tr("TQSTRING_HIDE"));
        }
        content->show();
        setFixedHeight(expandedHeight);
        emit toggled(true);
    } else {
        if (expandButton) {
            expandButton->setIcon(QIcon(QStringLiteral(":/icons/switch_off.png")));
            expandButton->setToolTip(QObject::tr("TQSTRING_SHOW"));
        }
        content->hide();
        setFixedHeight(kTitleHeight);
        emit toggled(false);
    }
}

void TQToggleWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
