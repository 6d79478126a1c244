#ifndef LISTPANEL_TQ_VIDEO_LIST_WIDGET_H
#define LISTPANEL_TQ_VIDEO_LIST_WIDGET_H

#include <QList>
#include <QRgb>
#include <QVector>
#include <QWidget>

class QAction;
class QCheckBox;
class QItemSelection;
class QPushButton;
class QVBoxLayout;
class TQTableWidget;
class TQToolButton;
class TQVideoGroup;
class TQVideoItem;

// The recording list panel: a header row (select-all box, title picture, add
// button with its open-file/open-folder menu, remove button), one toggle
// button per shown recording type with its count, and the table of the
// recordings of the shown type (check box, start time, file name).
//
// The panel is a view of TQVideoFileList::instance(): row k shows item k of
// the list's currentGroup. It writes back only the shown group, the playing
// group and item, the items' check flags and removals from groups.
// GUI thread only; the main window refills it with fillTable after every
// load run.
class TQVideoListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TQVideoListWidget(QWidget *parent = nullptr);

    // Rebuilds the captions, the type buttons and the rows of the shown group,
    // then selects a row. mode 0 keeps an existing selection; any other mode
    // lets the first new recording win. A non-null wanted item wins over both.
    void fillTable(int mode, TQVideoItem *wanted);

    // Connected by the main window to the control panel's open slots.
    QAction *openFileAction = nullptr;
    QAction *openFolderAction = nullptr;

signals:
    // A recording passed the open test and became the playing item.
    void listSelected(TQVideoItem *item);
    // A checked recording is about to leave the list.
    void itemDeleted(TQVideoItem *item);

public slots:
    void onSelectType();
    void onUserStop();
    void onPlayItemFound(TQVideoGroup *group, TQVideoItem *item, int previousIndex);
    void onDeleteList();
    void onTryToPlaySelected();
    void onClickItem(int row, int column);
    void onCheckBoxClicked();
    void onCheckBoxAllClicked();
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Makes the check boxes of rows that come into view by a resize.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createTypeButtons();
    void setupColumns();
    void updateCaptions();
    void updateButtons();
    void updateSelectAll();
    void setRowColor(int row, bool alsoItems, QRgb cellColour, QRgb itemColour);
    void updatePlayingRow(int oldRow, int newRow);
    // Moves the playing colours from row `before` to the row that really plays.
    void paintPlayingRow(int before);
    TQVideoItem *selectedItem() const;
    void selectItem(TQVideoItem *item);
    void openItem(TQVideoGroup *group, TQVideoItem *item);
    // The check-box cell widgets of the rows in view that have none yet. A
    // widget per row of a card of thousands would cost a hundred times the
    // row's texts, so rows get theirs when they are first shown; the cell's
    // colour is kept in cellColours until then.
    void createVisibleCheckBoxes();

    QVBoxLayout *mainLayout = nullptr;
    TQTableWidget *table = nullptr;
    TQToolButton *deleteButton = nullptr;
    QCheckBox *selectAllBox = nullptr;
    TQToolButton *addButton = nullptr;
    QList<QPushButton *> typeButtons;
    // The colour of each row's check-box cell, by row, whether or not its
    // widget exists yet.
    QVector<QRgb> cellColours;
};

#endif // LISTPANEL_TQ_VIDEO_LIST_WIDGET_H
