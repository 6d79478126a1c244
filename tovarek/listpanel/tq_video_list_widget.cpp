#include "listpanel/tq_video_list_widget.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyleOption>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include "core/tq_player.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"
#include "listpanel/tq_check_box.h"
#include "listpanel/tq_table_widget.h"
#include "platform/tq_open_check.h"
#include "services/tq_language.h"
#include "services/tq_message_box.h"
#include "services/tq_tool_button.h"

namespace {

constexpr QRgb kNormalColour = 0x4C4F70;
constexpr QRgb kPlayingColour = 0x838DC9;
constexpr QRgb kSelectedColour = 0x31334A;
constexpr QRgb kSelectedTextColour = 0xFF9933;

constexpr int kHeaderHeight = 26;
constexpr int kRowHeight = 22;
constexpr int kCheckColumnWidth = 22;
constexpr int kTimeColumnWidth = 112;
constexpr int kNameColumnWidth = 168;

const char kButtonIndex[] = "buttonIndex";
const char kGroupType[] = "groupType";
const char kLastItem[] = "lastItem";

QString titlePicture()
{
    if (currentLanguage == TQ_LANGUAGE_ENGLISH)
        return QStringLiteral(":/icons/title_list_en.png");
    if (currentLanguage == TQ_LANGUAGE_RUSSIAN)
        return QStringLiteral(":/icons/title_list_ru.png");
    return QStringLiteral(":/icons/title_list.png");
}

void setBackground(QWidget *widget, QRgb colour)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, widget->backgroundRole(), QBrush(QColor(colour), Qt::SolidPattern));
    widget->setPalette(palette);
}

void showWarning(QWidget *parent, const QString &text)
{
    TQMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QObject::tr("TQSTRING_OK"));
    box.exec();
}

} // namespace

TQVideoListWidget::TQVideoListWidget(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setAlignment(Qt::AlignTop);

    auto *headerLayout = new QHBoxLayout;
    headerLayout->setSpacing(0);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setAlignment(Qt::AlignTop);
    headerLayout->addItem(new QSpacerItem(2, kHeaderHeight, QSizePolicy::Fixed, QSizePolicy::Preferred));

    selectAllBox = new QCheckBox(this);
    selectAllBox->setObjectName(QStringLiteral("listAll"));
    selectAllBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    selectAllBox->setFixedSize(22, kHeaderHeight);
    selectAllBox->setToolTip(QObject::tr("TQSTRING_SELECT_ALL"));
    headerLayout->addWidget(selectAllBox);

    auto *title = new QLabel(this);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    title->setFixedHeight(kHeaderHeight);
    title->setPixmap(QPixmap(titlePicture()));
    headerLayout->addWidget(title);

    openFileAction = new QAction(QObject::tr("TQSTRING_OPEN_FILE"), this);
    openFolderAction = new QAction(QObject::tr("TQSTRING_OPEN_FOLDER"), this);
    addButton = new TQToolButton(this);
    addButton->setObjectName(QStringLiteral("expandButton"));
    addButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    addButton->setFixedSize(kHeaderHeight, kHeaderHeight);
    addButton->setIcon(QIcon(QStringLiteral(":/icons/icon_folder_open_small.png")));
    addButton->setToolTip(QObject::tr("TQSTRING_ADD"));
    auto *addMenu = new QMenu(addButton);
    addMenu->addAction(openFileAction);
    addMenu->addAction(openFolderAction);
    addButton->setMenu(addMenu);
    addButton->setPopupMode(QToolButton::InstantPopup);
    headerLayout->addWidget(addButton);

    deleteButton = new TQToolButton(this);
    deleteButton->setObjectName(QStringLiteral("expandButton"));
    deleteButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    deleteButton->setFixedSize(kHeaderHeight, kHeaderHeight);
    deleteButton->setIcon(QIcon(QStringLiteral(":/icons/icon_trash.png")));
    deleteButton->setToolTip(QObject::tr("TQSTRING_REMOVE"));
    headerLayout->addWidget(deleteButton);
    mainLayout->addLayout(headerLayout);

    createTypeButtons();

    table = new TQTableWidget(this);
    table->setFocusPolicy(Qt::NoFocus);
    QPalette palette = table->palette();
    palette.setColor(QPalette::All, QPalette::Highlight, QColor(kSelectedColour));
    palette.setColor(QPalette::All, QPalette::HighlightedText, QColor(kSelectedTextColour));
    table->setPalette(palette);
    setupColumns();
    table->horizontalHeader()->setHighlightSections(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    mainLayout->addWidget(table);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TQVideoListWidget::onSelectionChanged);
    connect(table, &QTableWidget::cellDoubleClicked, this, &TQVideoListWidget::onClickItem);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &TQVideoListWidget::createVisibleCheckBoxes);
    table->viewport()->installEventFilter(this);

    connect(selectAllBox, &QCheckBox::clicked, this, &TQVideoListWidget::onCheckBoxAllClicked);
    connect(deleteButton, &QToolButton::released, this, &TQVideoListWidget::onDeleteList);
}

void TQVideoListWidget::createTypeButtons()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    row->setContentsMargins(0, 0, 0, 0);
    typeButtons.clear();
    for (int type : recordingGroupTypes) {
        auto *button = new QPushButton(this);
        button->setFlat(true);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty(kButtonIndex, typeButtons.size());
        button->setProperty(kGroupType, type);
        button->setProperty(kLastItem, 0);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setFixedHeight(kHeaderHeight);
        button->setObjectName(QStringLiteral("titleButton"));
        button->setText(TQVideoFileList::typeName(type) + QStringLiteral("[0]"));
        connect(button, &QPushButton::clicked, this, &TQVideoListWidget::onSelectType);
        row->addWidget(button);
        typeButtons.append(button);
    }
    if (!recordingGroupTypes.isEmpty()) {
        TQVideoFileList::instance()->setCurrentType(recordingGroupTypes.first());
        typeButtons.first()->setChecked(true);
        typeButtons.first()->setEnabled(false);
    }
    mainLayout->addLayout(row);
}

void TQVideoListWidget::setupColumns()
{
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels(
        {QString(), QObject::tr("TQSTRING_START_TIME"), QObject::tr("TQSTRING_FILE_NAME")});
    QHeaderView *header = table->horizontalHeader();
    header->setEnabled(false);
    // The style's minimum would widen the check-box column.
    header->setMinimumSectionSize(kCheckColumnWidth);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->resizeSection(0, kCheckColumnWidth);
    header->resizeSection(1, kTimeColumnWidth);
    header->resizeSection(2, kNameColumnWidth);
}

void TQVideoListWidget::fillTable(int mode, TQVideoItem *wanted)
{
    TQVideoFileList *list = TQVideoFileList::instance();
    TQVideoItem *candidate = selectedItem();
    bool found = false;

    updateCaptions();
    updateSelectAll();
    updateButtons();

    table->setColumnCount(0);
    table->setRowCount(0);
    cellColours.clear();

    TQVideoGroup *group = list->currentGroup;
    if (!group)
        return;
    setupColumns();

    const int count = group->items.size();
    if (group->type != TQ_TYPE_NONE && count > 0) {
        table->setRowCount(count);
        cellColours.fill(kNormalColour, count);
        // The playing row takes its colours once it exists; the list does not
        // change while the rows are made, so its index is looked up once.
        const int playing = list->playingIndex();
        for (int row = 0; row < count; ++row) {
            TQVideoItem *item = group->items.at(row);
            if (item == wanted && wanted) {
                found = true;
                candidate = item;
            } else if (!found && (!candidate || mode != 0) && item && item->isNew) {
                found = true;
                candidate = item;
            }

            auto *time = new QTableWidgetItem(item ? item->startText() : QString());
            time->setTextAlignment(Qt::AlignCenter);
            table->setItem(row, 1, time);
            auto *name = new QTableWidgetItem(item ? item->baseName() : QString());
            name->setTextAlignment(Qt::AlignCenter);
            table->setItem(row, 2, name);

            if (row == playing)
                updatePlayingRow(-1, playing);
        }
    }

    if (candidate)
        selectItem(candidate);
    createVisibleCheckBoxes();
}

void TQVideoListWidget::createVisibleCheckBoxes()
{
    const TQVideoGroup *group = TQVideoFileList::instance()->currentGroup;
    const int rows = group ? qMin(table->rowCount(), group->items.size()) : 0;
    // fillTable drops the columns before the rows, and the viewport's resize
    // in between lands here: without a column 0 the table would refuse the
    // cell, and nothing would own it.
    if (rows == 0 || table->columnCount() == 0)
        return;
    int first = table->rowAt(0);
    int last = table->rowAt(table->viewport()->height() - 1);
    if (first < 0)
        first = 0;
    if (last < 0 || last >= rows)
        last = rows - 1;
    for (int row = first; row <= last; ++row) {
        if (table->cellWidget(row, 0))
            continue;
        TQVideoItem *item = group->items.at(row);
        auto *cell = new QWidget;
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        cellLayout->setContentsMargins(1, 0, 0, 0);
        auto *box = new TQCheckBox(cell);
        box->setObjectName(QStringLiteral("list"));
        box->item = item;
        box->setCheckState(item && item->checked ? Qt::Checked : Qt::Unchecked);
        connect(box, &QCheckBox::clicked, this, &TQVideoListWidget::onCheckBoxClicked);
        cellLayout->addWidget(box);
        // A role of its own: without one the cell would take the viewport's
        // (Base) once it joins the table. Coloured before it joins, so that it
        // is polished once, when the table shows it.
        cell->setBackgroundRole(QPalette::Window);
        cell->setAutoFillBackground(true);
        setBackground(cell, cellColours.value(row, kNormalColour));
        table->setCellWidget(row, 0, cell);
    }
}

bool TQVideoListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table->viewport() && event->type() == QEvent::Resize)
        createVisibleCheckBoxes();
    return QWidget::eventFilter(watched, event);
}

void TQVideoListWidget::updateCaptions()
{
    const TQVideoFileList *list = TQVideoFileList::instance();
    for (QPushButton *button : qAsConst(typeButtons)) {
        const int type = button->property(kGroupType).toInt();
        const TQVideoGroup *group = list->findGroup(type);
        const int count = group ? group->items.size() : 0;
        button->setText(TQVideoFileList::typeName(type) + QStringLiteral("[%1]").arg(count));
    }
}

void TQVideoListWidget::updateButtons()
{
    const TQVideoGroup *group = TQVideoFileList::instance()->currentGroup;
    if (!group)
        return;
    for (QPushButton *button : qAsConst(typeButtons)) {
        const bool shown = button->property(kGroupType).toInt() == group->type;
        if (button->isChecked() && !shown)
            button->setEnabled(true);
        button->setChecked(shown);
    }
}

void TQVideoListWidget::updateSelectAll()
{
    const TQVideoGroup *group = TQVideoFileList::instance()->currentGroup;
    if (!group)
        return;
    if (group->items.isEmpty()) {
        selectAllBox->setCheckState(Qt::Unchecked);
        return;
    }
    const bool first = group->items.first()->checked;
    bool mixed = false;
    for (const TQVideoItem *item : group->items) {
        if (item->checked != first) {
            mixed = true;
            break;
        }
    }
    if (mixed)
        selectAllBox->setCheckState(Qt::PartiallyChecked);
    else
        selectAllBox->setCheckState(first ? Qt::Checked : Qt::Unchecked);
}

void TQVideoListWidget::setRowColor(int row, bool alsoItems, QRgb cellColour, QRgb itemColour)
{
    if (row < 0 || row >= table->rowCount())
        return;
    if (row < cellColours.size())
        cellColours[row] = cellColour;
    if (QWidget *cell = table->cellWidget(row, 0))
        setBackground(cell, cellColour);
    if (!alsoItems)
        return;
    for (int column = 1; column <= 2; ++column) {
        if (QTableWidgetItem *item = table->item(row, column))
            item->setBackground(QColor(itemColour));
    }
}

void TQVideoListWidget::updatePlayingRow(int oldRow, int newRow)
{
    if (oldRow == newRow)
        return;
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    const int selectedRow = selected.isEmpty() ? -1 : selected.first().row();
    if (oldRow != -1)
        setRowColor(oldRow, true, oldRow == selectedRow ? kSelectedColour : kNormalColour, kNormalColour);
    setRowColor(newRow, true, newRow == selectedRow ? kSelectedColour : kPlayingColour, kPlayingColour);
}

TQVideoItem *TQVideoListWidget::selectedItem() const
{
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    const TQVideoGroup *group = TQVideoFileList::instance()->currentGroup;
    if (selected.isEmpty() || !group)
        return nullptr;
    const int row = selected.first().row();
    return row >= 0 && row < group->items.size() ? group->items.at(row) : nullptr;
}

void TQVideoListWidget::selectItem(TQVideoItem *item)
{
    const TQVideoGroup *group = TQVideoFileList::instance()->currentGroup;
    if (!group)
        return;
    const int rows = qMin(table->rowCount(), group->items.size());
    for (int row = 0; row < rows; ++row) {
        if (group->items.at(row) == item) {
            table->selectRow(row);
            table->scrollTo(table->model()->index(row, 1), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void TQVideoListWidget::openItem(TQVideoGroup *group, TQVideoItem *item)
{
    TQVideoFileList *list = TQVideoFileList::instance();
    if (!item->diskPath.isEmpty() && QFileInfo::exists(item->diskPath)) {
        int error = 0;
        if (platform::checkOpenForReading(item->diskPath, &error)) {
            list->playingGroup = group;
            list->playingItem = item;
            emit listSelected(item);
        } else {
            showWarning(this,
                        QObject::tr("TQSTRING_FILE_OPENED") + QStringLiteral("\nERROR CODE:")
                            + QString::number(static_cast<unsigned int>(error)));
        }
        return;
    }

    showWarning(this, QObject::tr("TQSTRING_FAIL_TO_OPEN"));
    const int index = group->items.indexOf(item);
    if (index < 0)
        return;
    group->items.removeAt(index);
    // Rows mirror the shown group only; a recording of another group leaves
    // the table alone.
    if (group == list->currentGroup) {
        table->removeRow(index);
        cellColours.remove(index);
        createVisibleCheckBoxes();
    }
    updateCaptions();
}

void TQVideoListWidget::onSelectType()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    TQVideoFileList *list = TQVideoFileList::instance();
    button->setEnabled(false);
    const int type = button->property(kGroupType).toInt();
    if (list->currentGroup && list->currentGroup->type == type) {
        button->setChecked(true);
        return;
    }

    if (TQPlayer *player = TQPlayer::instance())
        player->stop();
    list->playingGroup = nullptr;
    list->playingItem = nullptr;

    button->setChecked(true);
    for (QPushButton *other : qAsConst(typeButtons)) {
        if (other == button)
            continue;
        if (other->isChecked())
            other->setProperty(kLastItem, QVariant::fromValue(static_cast<void *>(selectedItem())));
        other->setChecked(false);
        other->setEnabled(true);
    }

    const QVariant last = button->property(kLastItem);
    auto *wanted = last.userType() == QMetaType::VoidStar ? static_cast<TQVideoItem *>(last.value<void *>()) : nullptr;
    list->setCurrentType(type);
    fillTable(2, wanted);
}

void TQVideoListWidget::onUserStop()
{
    TQVideoFileList *list = TQVideoFileList::instance();
    const int playing = list->playingIndex();
    list->playingGroup = nullptr;
    list->playingItem = nullptr;
    updatePlayingRow(playing, -1);
}

void TQVideoListWidget::onPlayItemFound(TQVideoGroup *group, TQVideoItem *item, int previousIndex)
{
    if (!group || !item)
        return;
    TQVideoFileList *list = TQVideoFileList::instance();
    const bool blocked = table->blockSignals(true);
    openItem(group, item);
    if (group != list->currentGroup) {
        if (group->type != TQ_TYPE_NONE)
            list->currentGroup = group;
        fillTable(1, nullptr);
    }
    const int row = group->items.indexOf(item);
    table->clearSelection();
    table->selectRow(row);
    paintPlayingRow(previousIndex);
    table->blockSignals(blocked);
}

void TQVideoListWidget::onDeleteList()
{
    TQVideoFileList *list = TQVideoFileList::instance();
    TQVideoItem *selected = selectedItem();
    for (TQVideoGroup *group : qAsConst(list->groups)) {
        int index = 0;
        while (index < group->items.size()) {
            TQVideoItem *item = group->items.at(index);
            if (item && item->checked) {
                emit itemDeleted(item);
                group->items.removeAt(index);
            } else {
                ++index;
            }
        }
    }
    fillTable(2, selected);
}

void TQVideoListWidget::onTryToPlaySelected()
{
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    // Any column but the check-box column plays.
    if (row >= 0)
        onClickItem(row, 100);
}

void TQVideoListWidget::onClickItem(int row, int column)
{
    if (column == 0)
        return;
    TQVideoFileList *list = TQVideoFileList::instance();
    TQVideoGroup *group = list->currentGroup;
    if (!group)
        return;
    const int playing = list->playingIndex();
    if (row >= 0 && row < group->items.size()) {
        TQVideoItem *item = group->items.at(row);
        if (!item)
            return;
        const bool blocked = table->blockSignals(true);
        openItem(group, item);
        table->blockSignals(blocked);
    }
    paintPlayingRow(playing);
}

void TQVideoListWidget::paintPlayingRow(int before)
{
    // The colours follow what really plays: a refused or missing file leaves
    // the playing recording as it was (its row may have moved up by one).
    updatePlayingRow(before, TQVideoFileList::instance()->playingIndex());
}

void TQVideoListWidget::onCheckBoxClicked()
{
    auto *box = qobject_cast<TQCheckBox *>(sender());
    if (!box || !box->item)
        return;
    box->item->checked = box->checkState() == Qt::Checked;
    updateSelectAll();
}

void TQVideoListWidget::onCheckBoxAllClicked()
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    TQVideoGroup *group = TQVideoFileList::instance()->currentGroup;
    if (!group)
        return;
    // Once tri-state, the box steps Unchecked, PartiallyChecked, Checked: only
    // a click on a checked box clears the recordings.
    const bool checked = box->checkState() != Qt::Unchecked;
    for (TQVideoItem *item : qAsConst(group->items)) {
        if (item)
            item->checked = checked;
    }
    fillTable(0, nullptr);
}

void TQVideoListWidget::onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!selected.indexes().isEmpty())
        setRowColor(selected.indexes().first().row(), false, kSelectedColour, 0);
    if (!deselected.indexes().isEmpty()) {
        const int row = deselected.indexes().first().row();
        const QRgb colour = row == TQVideoFileList::instance()->playingIndex() ? kPlayingColour : kNormalColour;
        setRowColor(row, true, colour, colour);
    }
}

void TQVideoListWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
