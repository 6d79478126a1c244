#include "playback/tq_graphic_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "playback/tq_control_widget.h"
#include "playback/tq_image_widget.h"
#include "playback/tq_released_slider.h"
#include "services/tq_tool_button.h"

namespace {

TQToolButton *makeZoomButton(QGroupBox *box, const QString &tip, const QString &icon)
{
    auto *button = new TQToolButton(box);
    button->setObjectName(QStringLiteral("expandButton"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(50, 50);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    button->setIcon(QIcon(icon));
    box->layout()->addWidget(button);
    return button;
}

} // namespace

TQGraphicDialog::TQGraphicDialog(QWidget *parent, bool singleImage)
    : QDialog(parent)
{
    Q_UNUSED(singleImage);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(512, 430);

    auto *dialogLayout = new QVBoxLayout(this);
    auto *top = new QWidget(this);
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    dialogLayout->addWidget(top);
    dialogLayout->setSpacing(0);
    dialogLayout->setContentsMargins(0, 0, 0, 0);

    auto *topLayout = new QHBoxLayout(top);
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(createImagePanel(top, &imagePanel, QString()));

    auto *bar = new QWidget(this);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->setFixedHeight(50);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const struct {
        const char *key;
        void (TQGraphicDialog::*slot)();
    } buttons[] = {
        {"TQSTRING_PRINT", &TQGraphicDialog::onPrint},
        {"TQSTRING_SAVE", &TQGraphicDialog::onSave},
        {"TQSTRING_CLOSE", &TQGraphicDialog::onClose},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QObject::tr(b.key), bar);
        button->setObjectName(QStringLiteral("normalButton"));
        barLayout->addWidget(button);
        connect(button, &QPushButton::clicked, this, b.slot);
    }
    dialogLayout->addWidget(bar);
}

TQGraphicDialog::~TQGraphicDialog()
{
    delete imagePanel.view;
}

QWidget *TQGraphicDialog::createImagePanel(QWidget *parent, TQImagePanel *panel, QString title)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);

    panel->view = new TQImageWidget();
    layout->addWidget(panel->view);
    layout->addItem(new QSpacerItem(0, 10, QSizePolicy::Preferred, QSizePolicy::Maximum));

    auto *box = new QGroupBox(title, widget);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->setFixedHeight(80);
    layout->addWidget(box);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    boxLayout->setSpacing(2);
    boxLayout->setAlignment(Qt::AlignCenter);

    // pressed(), not clicked(): a zoom step follows the press at once.
    panel->zoomInButton =
        makeZoomButton(box, QObject::tr("TQSTRING_ZOOM_IN"), QStringLiteral(":/icons/icon_zoom_in.png"));
    connect(panel->zoomInButton, &QToolButton::pressed, this, &TQGraphicDialog::onZoomIn);
    panel->fitButton =
        makeZoomButton(box, QObject::tr("TQSTRING_ZOOM_ORIGINAL"), QStringLiteral(":/icons/icon_zoom_fit.png"));
    connect(panel->fitButton, &QToolButton::pressed, this, &TQGraphicDialog::onFit);
    panel->zoomOutButton =
        makeZoomButton(box, QObject::tr("TQSTRING_ZOOM_OUT"), QStringLiteral(":/icons/icon_zoom_out.png"));
    connect(panel->zoomOutButton, &QToolButton::pressed, this, &TQGraphicDialog::onZoomOut);

    boxLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Maximum, QSizePolicy::Preferred));

    auto *contrastLabel = new QLabel(box);
    contrastLabel->setPixmap(QPixmap(QStringLiteral(":/icons/icon_contrast.png")));
    contrastLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    boxLayout->addWidget(contrastLabel);

    panel->contrastSlider = new TQReleasedSlider(box);
    panel->contrastSlider->setRange(0, 100);
    panel->contrastSlider->setValue(0);
    boxLayout->addWidget(panel->contrastSlider);
    connect(panel->contrastSlider, &TQSlider::mouseReleased, this, &TQGraphicDialog::onReleasedSlider);

    return widget;
}

bool TQGraphicDialog::isPanelControl(QObject *object) const
{
    return object != nullptr
        && (object == imagePanel.zoomInButton || object == imagePanel.zoomOutButton || object == imagePanel.fitButton
            || object == imagePanel.contrastSlider);
}

bool TQGraphicDialog::setImages(const QStringList &files)
{
    if (files.isEmpty())
        return false;
    imageFiles = files;
    return imagePanel.view->loadImage(imageFiles.first());
}

bool TQGraphicDialog::saveAdjustedImage()
{
    if (imageFiles.isEmpty())
        return false;
    const QPixmap shown = imagePanel.view->pixmap();
    // With nothing shown there is nothing to write; opening the file first
    // would only empty the captured frame.
    if (shown.isNull())
        return false;
    // Written beside the captured file and renamed over it at the end, so a
    // failed or interrupted write leaves the capture as it was.
    QSaveFile file(imageFiles.first());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The explicit flush: Qt 5's commit() would not see a buffered tail that
    // failed to reach the disk, and would put the cut picture in place.
    if (!shown.save(&file, "JPG", -1) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TQGraphicDialog::onZoomIn()
{
    if (isPanelControl(qobject_cast<TQToolButton *>(sender())))
        imagePanel.view->scaleView(1.25);
}

void TQGraphicDialog::onZoomOut()
{
    if (isPanelControl(qobject_cast<TQToolButton *>(sender())))
        imagePanel.view->scaleView(0.8);
}

void TQGraphicDialog::onFit()
{
    if (isPanelControl(qobject_cast<TQToolButton *>(sender())))
        imagePanel.view->fitToView();
}

void TQGraphicDialog::showEvent(QShowEvent *event)
{
    // The plain widget handler: QDialog's would move the dialog over its
    // parent, and the dialog keeps the place it was given.
    QWidget::showEvent(event);
    imagePanel.view->fitToView();
}

void TQGraphicDialog::onReleasedSlider()
{
    auto *slider = qobject_cast<TQSlider *>(sender());
    if (isPanelControl(slider))
        imagePanel.view->applySliderValue(slider->value());
}

void TQGraphicDialog::onClose()
{
    dialogResult = kGraphicDialogClosed;
    close();
}

void TQGraphicDialog::onSave()
{
    dialogResult = kGraphicDialogSaved;
    saveAdjustedImage();
    if (controlWidget != nullptr && !imageFiles.isEmpty()) {
        handedOver = true;
        controlWidget->saveImagesAs(imageFiles);
    }
}

void TQGraphicDialog::onPrint()
{
    dialogResult = kGraphicDialogPrinted;
    saveAdjustedImage();
    if (controlWidget != nullptr && !imageFiles.isEmpty()) {
        handedOver = true;
        controlWidget->printImages(imageFiles);
    }
}
