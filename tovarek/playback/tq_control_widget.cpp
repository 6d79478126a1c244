#include "playback/tq_control_widget.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>

#include "library/tq_main_window_link.h"
#include "library/tq_models.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_file_list_loader.h"
#include "library/tq_video_group.h"
#include "map/tq_speed_label.h"
#include "platform/tq_settings_store.h"
#include "playback/tq_panel_dialogs.h"
#include "playback/tq_released_slider.h"
#include "playback/tq_slider.h"
#include "services/tq_message_box.h"
#include "services/tq_tool_button.h"

namespace {

constexpr int kPanelHeight = 70;
constexpr int kBoxSideMargin = 9;
constexpr int kBoxEndMargin = 4;
constexpr int kBoxRowSpacing = 6;
constexpr int kDefaultVolume = 10;
constexpr int kLoaderPriority = 5;
// The mute button's picture never grows past this, whatever the file holds.
const QSize kMuteIconBound(22, 22);

const QString kVolumeKey = QStringLiteral("volume");

QHBoxLayout *makeRow(int spacing, Qt::Alignment alignment)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(alignment);
    return row;
}

// "*.[mM][pP]4": the dialog matches patterns case-sensitively on Linux, and
// cards write their names in upper case.
QString anyCasePattern(const QString &suffix)
{
    QString pattern = QStringLiteral("*.");
    for (const QChar c : suffix) {
        if (c.isLetter())
            pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

void startLoader(const QList<QUrl> &urls)
{
    QThreadPool::globalInstance()->start(new TQVideoFileListLoader(urls, true), kLoaderPriority);
}

QSize boundedTo(const QSize &size, const QSize &bound)
{
    return size.boundedTo(bound);
}

} // namespace

TQControlWidget::TQControlWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("controlPanel"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kPanelHeight);

    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    speedReadout = new TQSpeedLabel(this);
    mainLayout->addWidget(speedReadout);
    speedReadout->setHasData(false);

    QHBoxLayout *transportRow = makeRow(10, Qt::AlignHCenter | Qt::AlignVCenter);
    previousFileButton = createButton(transportRow, 0, QStringLiteral(":/icons/icon_skip_previous.png"));
    playButton = createButton(transportRow, 0, QStringLiteral(":/icons/icon_play.png"));
    stopButton = createButton(transportRow, 0, QStringLiteral(":/icons/icon_stop.png"));
    nextFrameButton = createButton(transportRow, 0, QStringLiteral(":/icons/icon_fast_forward.png"));
    nextFileButton = createButton(transportRow, 0, QStringLiteral(":/icons/icon_skip_next.png"));
    captureButton = createButton(transportRow, 1, QStringLiteral(":/icons/icon_capture.png"));
    transportRow->addSpacerItem(new QSpacerItem(10, 0, QSizePolicy::Minimum, QSizePolicy::Preferred));
    contrastButton = createButton(transportRow, 1, QStringLiteral(":/icons/icon_contrast.png"));

    previousFileButton->setToolTip(QObject::tr("TQSTRING_PREVIOUS_FILE"));
    playButton->setToolTip(QObject::tr("TQSTRING_PLAY"));
    stopButton->setToolTip(QObject::tr("TQSTRING_STOP"));
    nextFrameButton->setToolTip(QObject::tr("TQSTRING_NEXT_FRAME"));
    nextFileButton->setToolTip(QObject::tr("TQSTRING_NEXT_FILE"));
    captureButton->setToolTip(QObject::tr("TQSTRING_CAPTURE"));
    contrastButton->setToolTip(QObject::tr("TQSTRING_CONTRAST"));

    QHBoxLayout *sideRow = makeRow(10, Qt::AlignRight | Qt::AlignVCenter);
    auto *box = new QWidget(this);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->setFixedWidth(190);
    sideRow->addWidget(box);
    sideRow->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::Maximum, QSizePolicy::Preferred));

    auto *boxLayout = new QVBoxLayout(box);
    // Two rows of 26 px within the panel's 70: a style's default margins and
    // spacing (9 + 26 + 6 + 26 + 9) would squeeze the speed row.
    boxLayout->setContentsMargins(kBoxSideMargin, kBoxEndMargin, kBoxSideMargin, kBoxEndMargin);
    boxLayout->setSpacing(kBoxRowSpacing);

    QHBoxLayout *volumeRow = makeRow(10, Qt::AlignLeft | Qt::AlignVCenter);
    muteButton = createButton(volumeRow, 2, QStringLiteral(":/icons/icon_volume_on.png"));
    muteButton->setCheckable(true);
    muteButton->setToolTip(QObject::tr("TQSTRING_MUTE"));
    volumeSlider = new TQSlider(box);
    volumeSlider->setOrientation(Qt::Horizontal);
    volumeSlider->setRange(0, 100);
    volumeSlider->setMaximumWidth(88);
    volumeSlider->setMinimumWidth(80);
    volumeRow->addWidget(volumeSlider);
    boxLayout->addLayout(volumeRow);

    QHBoxLayout *speedRow = makeRow(10, Qt::AlignLeft | Qt::AlignVCenter);
    auto *speedIcon = new QLabel(box);
    speedIcon->setPixmap(QPixmap(QStringLiteral(":/icons/icon_speed.png")));
    speedIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    speedIcon->setFixedSize(26, 26);
    speedRow->addWidget(speedIcon);
    speedSlider = new TQReleasedSlider(box);
    speedSlider->setMaximumWidth(88);
    speedSlider->setTickInterval(1);
    speedSlider->setRange(0, 6);
    speedSlider->setValue(3);
    speedSlider->setToolTip(QObject::tr("TQSTRING_SPEED"));
    speedRow->addWidget(speedSlider);
    speedBadge = new QLabel(box);
    speedBadge->setText(QStringLiteral("1x"));
    speedBadge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    speedBadge->setFixedSize(26, 17);
    speedBadge->setObjectName(QStringLiteral("speedX"));
    speedBadge->setAlignment(Qt::AlignCenter);
    speedRow->addWidget(speedBadge);
    boxLayout->addLayout(speedRow);

    mainLayout->addLayout(transportRow);
    mainLayout->addLayout(sideRow);

    const auto settings = platform::openSettings();
    const int volume = settings->contains(kVolumeKey) ? settings->value(kVolumeKey).toInt() : kDefaultVolume;
    volumeSlider->setValue(volume);

    // A popup menu has no parent widget; the panel deletes it.
    captureMenu = new QMenu;
    captureButton->setMenu(captureMenu);
    captureButton->setPopupMode(QToolButton::InstantPopup);
    captureButton->setArrowType(Qt::NoArrow);
    connect(captureMenu, &QMenu::aboutToShow, this, &TQControlWidget::onAboutToShowCaptureMenu);
    connect(contrastButton, &QToolButton::clicked, this, &TQControlWidget::onCaptureContrast);
}

TQControlWidget::~TQControlWidget()
{
    delete captureMenu;
}

TQToolButton *TQControlWidget::createButton(QBoxLayout *layout, int kind, const QString &iconPath)
{
    auto *button = new TQToolButton(this);
    button->setObjectName(QStringLiteral("controlButton"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    int side;
    switch (kind) {
    case 0:
        side = 58;
        break;
    case 1:
        side = 36;
        break;
    case 2:
        side = 26;
        break;
    default:
        side = 66;
        break;
    }
    button->setFixedHeight(side);
    button->setFixedWidth(side);
    if (!iconPath.isEmpty()) {
        const QPixmap pixmap(iconPath);
        button->setIcon(QIcon(pixmap));
        button->setIconSize(boundedTo(pixmap.size(), QSize(side - 4, side - 4)));
    }
    layout->addWidget(button);
    return button;
}

void TQControlWidget::closeCaptureMenu()
{
    captureMenu->close();
}

void TQControlWidget::setMapWidget(TQMapWidget *widget)
{
    mapWidget = widget;
}

void TQControlWidget::saveVolume()
{
    platform::openSettings()->setValue(kVolumeKey, volumeSlider->value());
}

void TQControlWidget::setPlayControlsEnabled(bool enabled)
{
    if (!enabled)
        playButton->setIcon(QIcon(QStringLiteral(":/icons/icon_play.png")));
    previousFileButton->setEnabled(enabled);
    nextFrameButton->setEnabled(enabled);
    nextFileButton->setEnabled(enabled);
    if (speedReadout)
        speedReadout->setHasData(enabled);
}

void TQControlWidget::setAllButtonsEnabled(bool enabled)
{
    playButton->setEnabled(enabled);
    previousFileButton->setEnabled(enabled);
    nextFrameButton->setEnabled(enabled);
    nextFileButton->setEnabled(enabled);
    contrastButton->setEnabled(enabled);
    captureButton->setEnabled(enabled);
    stopButton->setEnabled(enabled);
}

void TQControlWidget::setMuteLook(bool muted)
{
    muteButton->setToolTip(muted ? QObject::tr("TQSTRING_UNMUTE") : QObject::tr("TQSTRING_MUTE"));
    const QPixmap pixmap(muted ? QStringLiteral(":/icons/icon_volume_off.png")
                               : QStringLiteral(":/icons/icon_volume_on.png"));
    muteButton->setIcon(QIcon(pixmap));
    muteButton->setIconSize(boundedTo(pixmap.size(), kMuteIconBound));
    // The style sheet draws a muted slider's filled part white; a dynamic
    // property only takes effect once the widget is polished again.
    volumeSlider->setProperty("muted", muted);
    volumeSlider->style()->unpolish(volumeSlider);
    volumeSlider->style()->polish(volumeSlider);
    volumeSlider->update();
}

void TQControlWidget::showNoPlayFileMessage()
{
    TQMessageBox box(QMessageBox::Warning, QString(), QObject::tr("TQSTRING_NO_PLAY_FILE"), QMessageBox::Ok, mainWindow,
                     Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.button(QMessageBox::Ok)->setText(QObject::tr("TQSTRING_OK"));
    box.exec();
}

void TQControlWidget::onOpenFile()
{
    const QString folder = panelOpenFolder();
    // The dialog splits the patterns at spaces; the user sees only the name.
    QStringList patterns;
    for (const QString &suffix : videoSuffixes)
        patterns << anyCasePattern(suffix);
    const QString filter =
        QObject::tr("TQSTRING_VIDEO_FILE") + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    const QList<QUrl> urls =
        QFileDialog::getOpenFileUrls(this, QObject::tr("TQSTRING_OPEN_FILE"), QUrl::fromLocalFile(folder), filter,
                                     nullptr, QFileDialog::HideNameFilterDetails);
    if (urls.isEmpty())
        return;
    startLoader(urls);
}

void TQControlWidget::onOpenFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QObject::tr("TQSTRING_CHOOSE_FOLDER"),
                                                             panelOpenFolder(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    rememberLoadFolder(folder);
    QList<QUrl> urls;
    if (TQVideoFileList::hasRecordingFolder(folder))
        TQVideoFileList::scanFolders(folder, &urls);
    else
        TQVideoGroup::collectFiles(folder, &urls, false);
    // Also an empty run: the list reports the load it made, even of nothing.
    startLoader(urls);
}

void TQControlWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
