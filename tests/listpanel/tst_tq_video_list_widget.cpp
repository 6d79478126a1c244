#include <cerrno>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"
#include "listpanel/tq_check_box.h"
#include "listpanel/tq_table_widget.h"
#include "listpanel/tq_video_list_widget.h"
#include "services/tq_language.h"
#include "services/tq_tool_button.h"
#include "support/file_holder.h"
#include "support/fixture_files.h"
#include "support/video_list_reset.h"

using fixture::FileHolder;

namespace {

constexpr QRgb kNormal = 0x4C4F70;
constexpr QRgb kPlaying = 0x838DC9;
constexpr QRgb kSelected = 0x31334A;

// Answers every message box the panel opens with OK, keeping what it said.
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            icons << box->icon();
            box->done(QMessageBox::Ok);
        });
        timer.start();
    }

    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    QTimer timer;
};

QRgb cellColour(QTableWidget *table, int row)
{
    QWidget *cell = table->cellWidget(row, 0);
    return cell ? cell->palette().color(cell->backgroundRole()).rgb() & 0xFFFFFF : 0xFFFFFFFF;
}

// The text cells' colour; 0 while no rule has given them one.
QRgb textColour(QTableWidget *table, int row)
{
    QTableWidgetItem *item = table->item(row, 1);
    if (!item || item->background().style() == Qt::NoBrush)
        return 0;
    QTableWidgetItem *other = table->item(row, 2);
    if (!other || other->background().color() != item->background().color())
        return 0xFFFFFFFF; // the two text cells disagree
    return item->background().color().rgb() & 0xFFFFFF;
}

int selectedRow(QTableWidget *table)
{
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString flagsOf(const TQVideoGroup *group)
{
    QString flags;
    for (const TQVideoItem *item : group->items)
        flags += item->checked ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

QPoint cellCentre(QTableWidget *table, int row, int column)
{
    return table->visualRect(table->model()->index(row, column)).center();
}

} // namespace

class tst_TQVideoListWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyList();
    void captions_data();
    void captions();
    void selectAllState_data();
    void selectAllState();
    void selectAllClicks_data();
    void selectAllClicks();
    void rowCheckBox();
    void refillLeavesNoStrayCells();
    void fillTableSelection_data();
    void fillTableSelection();
    void newRecordingScrolledToTop();
    void rowsScrolledIntoView();
    void doubleClick_data();
    void doubleClick();
    void playingAndSelectedColours();
    void openOutcomes_data();
    void openOutcomes();
    void typeSwitchRemembersSelection();
    void typeSwitchKeepsRowNumber_data();
    void typeSwitchKeepsRowNumber();
    void removeChecked();
    void pressesThatDoNotSelect_data();
    void pressesThatDoNotSelect();
    void keysMoveNothing();
    void tryToPlaySelected();
    void navigationToOtherType();
    void navigationToMissingFile();
    void userStop();

private:
    // count recordings of type, files in the test's folder; the digits of
    // newFlags/checkedFlags (when given) set each one's new and check flag.
    QList<TQVideoItem *> addItems(int type, int count, const QString &newFlags = QString(),
                                  const QString &checkedFlags = QString());
    QPushButton *typeButton(int type) const;
    QCheckBox *selectAllBox() const { return panel->findChild<QCheckBox *>(QStringLiteral("listAll")); }
    TQCheckBox *rowBox(int row) const;
    void doubleClickCell(int row, int column);

    QTemporaryDir dir;
    std::unique_ptr<TQVideoListWidget> panel;
    TQTableWidget *table = nullptr;
    int fileNumber = 0;
    // What addItems made; freed by cleanup, on the list or taken off it.
    QList<TQVideoItem *> madeItems;
};

void tst_TQVideoListWidget::initTestCase()
{
    QVERIFY2(dir.isValid(), "temporary folder needed for the recordings");
    qRegisterMetaType<TQVideoItem *>();
    currentLanguage = TQ_LANGUAGE_ENGLISH;
    loadTranslator(TQ_LANGUAGE_ENGLISH);
    QCOMPARE(QObject::tr("TQSTRING_TYPE_NORMAL"), QStringLiteral("Normal"));
}

void tst_TQVideoListWidget::init()
{
    fixture::resetVideoFileList();
    panel = std::make_unique<TQVideoListWidget>();
    panel->resize(320, 400);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    table = panel->findChild<TQTableWidget *>();
    QVERIFY(table);
}

void tst_TQVideoListWidget::cleanup()
{
    panel.reset();
    table = nullptr;
    // The reset frees what is left in the groups: this test's items go
    // first, so that each is freed once.
    for (TQVideoGroup *group : qAsConst(TQVideoFileList::instance()->groups)) {
        for (TQVideoItem *item : qAsConst(madeItems))
            group->items.removeAll(item);
    }
    fixture::resetVideoFileList();
    qDeleteAll(madeItems);
    madeItems.clear();
}

QList<TQVideoItem *> tst_TQVideoListWidget::addItems(int type, int count, const QString &newFlags,
                                                     const QString &checkedFlags)
{
    TQVideoGroup *group = TQVideoFileList::instance()->findGroup(type);
    QList<TQVideoItem *> made;
    const QDateTime start(QDate(2024, 5, 17), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        const QDateTime time = start.addSecs(60 * fileNumber);
        const QString path =
            dir.filePath(time.toString(QStringLiteral("yyyyMMdd_HHmmss")) + (type ? "_E.AVI" : "_N.AVI"));
        ++fileNumber;
        fixture::writeFile(path, "RIFF not a real recording");
        auto *item = new TQVideoItem(path.toUpper(), &time, path);
        item->time = time;
        item->isNew = i < newFlags.size() && newFlags.at(i) == QLatin1Char('1');
        item->checked = i < checkedFlags.size() && checkedFlags.at(i) == QLatin1Char('1');
        group->items.append(item);
        madeItems << item;
        made << item;
    }
    return made;
}

QPushButton *tst_TQVideoListWidget::typeButton(int type) const
{
    const QList<QPushButton *> buttons = panel->findChildren<QPushButton *>(QStringLiteral("titleButton"));
    for (QPushButton *button : buttons) {
        if (button->property("groupType").toInt() == type)
            return button;
    }
    return nullptr;
}

TQCheckBox *tst_TQVideoListWidget::rowBox(int row) const
{
    QWidget *cell = table->cellWidget(row, 0);
    return cell ? cell->findChild<TQCheckBox *>(QStringLiteral("list")) : nullptr;
}

void tst_TQVideoListWidget::doubleClickCell(int row, int column)
{
    // A press at the left edge of the check-box cell, beside the box itself.
    const QPoint at = column == 0 ? QPoint(2, cellCentre(table, row, 0).y()) : cellCentre(table, row, column);
    // What a real double click delivers: QTest's double click alone has no
    // press before it, and the view only acts on a press at the same cell.
    QTest::mousePress(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void tst_TQVideoListWidget::emptyList()
{
    panel->fillTable(1, nullptr);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Date"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("File name"));
    QCOMPARE(table->horizontalHeader()->sectionSize(0), 22);
    QCOMPARE(table->horizontalHeader()->sectionSize(1), 112);
    QCOMPARE(table->horizontalHeader()->sectionSize(2), 168);
    QCOMPARE(typeButton(TQ_TYPE_NORMAL)->text(), QStringLiteral("Normal[0]"));
    QCOMPARE(typeButton(TQ_TYPE_EVENT)->text(), QStringLiteral("Event[0]"));
    QCOMPARE(selectAllBox()->checkState(), Qt::Unchecked);
    QVERIFY(typeButton(TQ_TYPE_NORMAL)->isChecked());
    QVERIFY2(!typeButton(TQ_TYPE_NORMAL)->isEnabled(), "the shown type cannot be clicked again");
    QVERIFY(typeButton(TQ_TYPE_EVENT)->isEnabled());
}

void tst_TQVideoListWidget::captions_data()
{
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("normalText");
    QTest::addColumn<QString>("eventText");

    QTest::newRow("none") << 0 << 0 << "Normal[0]"
                          << "Event[0]";
    QTest::newRow("twelve normal") << 12 << 0 << "Normal[12]"
                                   << "Event[0]";
    QTest::newRow("both types") << 3 << 5 << "Normal[3]"
                                << "Event[5]";
}

void tst_TQVideoListWidget::captions()
{
    QFETCH(int, normal);
    QFETCH(int, event);
    QFETCH(QString, normalText);
    QFETCH(QString, eventText);

    addItems(TQ_TYPE_NORMAL, normal);
    addItems(TQ_TYPE_EVENT, event);
    panel->fillTable(1, nullptr);
    QCOMPARE(typeButton(TQ_TYPE_NORMAL)->text(), normalText);
    QCOMPARE(typeButton(TQ_TYPE_EVENT)->text(), eventText);
    QCOMPARE(table->rowCount(), normal);

    // A list that lost its event group still captions the button.
    TQVideoFileList *list = TQVideoFileList::instance();
    TQVideoGroup *eventGroup = list->findGroup(TQ_TYPE_EVENT);
    list->groups.removeAll(eventGroup);
    panel->fillTable(0, nullptr);
    QCOMPARE(typeButton(TQ_TYPE_EVENT)->text(), QStringLiteral("Event[0]"));
    list->groups.append(eventGroup);
}

void tst_TQVideoListWidget::selectAllState_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("state");

    QTest::newRow("empty") << "" << int(Qt::Unchecked);
    QTest::newRow("one set") << "1" << int(Qt::Checked);
    QTest::newRow("one clear") << "0" << int(Qt::Unchecked);
    QTest::newRow("set and clear") << "10" << int(Qt::PartiallyChecked);
    QTest::newRow("clear and set") << "01" << int(Qt::PartiallyChecked);
    QTest::newRow("all set") << "111" << int(Qt::Checked);
    QTest::newRow("last differs") << "001" << int(Qt::PartiallyChecked);
}

void tst_TQVideoListWidget::selectAllState()
{
    QFETCH(QString, flags);
    QFETCH(int, state);

    addItems(TQ_TYPE_NORMAL, flags.size(), QString(), flags);
    panel->fillTable(1, nullptr);
    QCOMPARE(int(selectAllBox()->checkState()), state);
    for (int row = 0; row < flags.size(); ++row) {
        QVERIFY(rowBox(row));
        QCOMPARE(rowBox(row)->isChecked(), flags.at(row) == QLatin1Char('1'));
    }
}

void tst_TQVideoListWidget::selectAllClicks_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("state");

    QTest::newRow("none set: a click sets all") << "000" << 1 << "111" << int(Qt::Checked);
    QTest::newRow("all set: a click clears all") << "111" << 1 << "000" << int(Qt::Unchecked);
    QTest::newRow("mixed: a click sets all") << "010" << 1 << "111" << int(Qt::Checked);
    QTest::newRow("mixed, two clicks: clears") << "010" << 2 << "000" << int(Qt::Unchecked);
    QTest::newRow("mixed, three clicks: tri-state box sets all") << "010" << 3 << "111" << int(Qt::Checked);
    QTest::newRow("empty group") << "" << 1 << "" << int(Qt::Unchecked);
}

void tst_TQVideoListWidget::selectAllClicks()
{
    QFETCH(QString, flags);
    QFETCH(int, clicks);
    QFETCH(QString, after);
    QFETCH(int, state);

    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, flags.size(), QStringLiteral("111"), flags);
    addItems(TQ_TYPE_EVENT, 2, QString(), QStringLiteral("01"));
    panel->fillTable(1, nullptr);
    // Mode 0 keeps an existing selection although every recording is new.
    if (items.size() > 1)
        table->selectRow(1);

    for (int i = 0; i < clicks; ++i)
        selectAllBox()->click();

    TQVideoFileList *list = TQVideoFileList::instance();
    QCOMPARE(flagsOf(list->findGroup(TQ_TYPE_NORMAL)), after);
    QCOMPARE(flagsOf(list->findGroup(TQ_TYPE_EVENT)), QStringLiteral("01")); // other types untouched
    QCOMPARE(int(selectAllBox()->checkState()), state);
    for (int row = 0; row < after.size(); ++row)
        QCOMPARE(rowBox(row)->isChecked(), after.at(row) == QLatin1Char('1'));
    if (items.size() > 1)
        QCOMPARE(selectedRow(table), 1);
}

void tst_TQVideoListWidget::rowCheckBox()
{
    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, 2);
    panel->fillTable(1, nullptr);
    QCOMPARE(rowBox(0)->item, items.at(0));

    rowBox(0)->click();
    QVERIFY(items.at(0)->checked);
    QVERIFY(!items.at(1)->checked);
    QCOMPARE(selectAllBox()->checkState(), Qt::PartiallyChecked);

    rowBox(1)->click();
    QVERIFY(items.at(1)->checked);
    QCOMPARE(selectAllBox()->checkState(), Qt::Checked);

    rowBox(0)->click();
    QVERIFY(!items.at(0)->checked);
    QCOMPARE(selectAllBox()->checkState(), Qt::PartiallyChecked);
}

// Filling a table that holds rows again makes each visible row's check-box
// cell once, inside the table: none is left over without an owner (it would
// stand as a window of its own and never be freed).
void tst_TQVideoListWidget::refillLeavesNoStrayCells()
{
    addItems(TQ_TYPE_NORMAL, 6);
    panel->fillTable(1, nullptr);
    const int windows = QApplication::topLevelWidgets().size();
    for (int i = 0; i < 3; ++i)
        panel->fillTable(0, nullptr);
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(rowBox(0) != nullptr);
}

void tst_TQVideoListWidget::fillTableSelection_data()
{
    QTest::addColumn<QString>("newFlags");
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<int>("wanted"); // row of the wanted item, -1 none, 99 one outside the group
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expected");

    QTest::newRow("load: first new wins over the selection") << "00110" << 0 << -1 << 1 << 2;
    QTest::newRow("load: nothing new keeps the selection") << "00000" << 3 << -1 << 1 << 3;
    QTest::newRow("load: nothing new, nothing selected") << "00000" << -1 << -1 << 1 << -1;
    QTest::newRow("keep: selection stays over new") << "00110" << 0 << -1 << 0 << 0;
    QTest::newRow("keep: nothing selected, first new") << "00110" << -1 << -1 << 0 << 2;
    QTest::newRow("type change: wanted wins over new") << "01000" << 0 << 4 << 2 << 4;
    QTest::newRow("type change: wanted before the new one") << "00011" << -1 << 1 << 2 << 1;
    QTest::newRow("type change: wanted gone, first new") << "00100" << 0 << 99 << 2 << 2;
    QTest::newRow("keep: wanted wins over selection") << "00000" << 0 << 3 << 0 << 3;
}

void tst_TQVideoListWidget::fillTableSelection()
{
    QFETCH(QString, newFlags);
    QFETCH(int, selectedBefore);
    QFETCH(int, wanted);
    QFETCH(int, mode);
    QFETCH(int, expected);

    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, newFlags.size());
    const QList<TQVideoItem *> other = addItems(TQ_TYPE_EVENT, 1);
    panel->fillTable(1, nullptr);
    if (selectedBefore >= 0)
        table->selectRow(selectedBefore);
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->isNew = newFlags.at(i) == QLatin1Char('1');

    TQVideoItem *wantedItem = wanted == 99 ? other.first() : wanted >= 0 ? items.at(wanted) : nullptr;
    panel->fillTable(mode, wantedItem);
    QCOMPARE(table->rowCount(), items.size());
    QCOMPARE(selectedRow(table), expected);
    for (int row = 0; row < items.size(); ++row)
        QCOMPARE(table->item(row, 2)->text(), items.at(row)->baseName());
}

void tst_TQVideoListWidget::newRecordingScrolledToTop()
{
    QString flags(60, QLatin1Char('0'));
    flags[30] = QLatin1Char('1');
    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, 60, flags);
    panel->fillTable(1, nullptr);
    QCOMPARE(selectedRow(table), 30);
    QTRY_COMPARE(table->rowAt(0), 30);
    QCOMPARE(table->item(30, 1)->text(), items.at(30)->startText());
}

void tst_TQVideoListWidget::rowsScrolledIntoView()
{
    QString checked(60, QLatin1Char('0'));
    checked[50] = QLatin1Char('1');
    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, 60, QString(), checked);
    TQVideoFileList *list = TQVideoFileList::instance();
    list->playingGroup = list->currentGroup;
    list->playingItem = items.at(50);
    panel->fillTable(1, nullptr);
    table->selectRow(55);

    // Rows far down get their check box, its state and their colours when
    // they come into view.
    table->scrollToBottom();
    QTRY_VERIFY(rowBox(50) && rowBox(55) && rowBox(59));
    QCOMPARE(rowBox(50)->item, items.at(50));
    QVERIFY(rowBox(50)->isChecked());
    QVERIFY(!rowBox(59)->isChecked());
    QCOMPARE(cellColour(table, 50), kPlaying);
    QCOMPARE(textColour(table, 50), kPlaying);
    QCOMPARE(cellColour(table, 55), kSelected);
    QCOMPARE(cellColour(table, 59), kNormal);
    rowBox(59)->click();
    QVERIFY(items.at(59)->checked);
    QCOMPARE(selectAllBox()->checkState(), Qt::PartiallyChecked);

    // A taller panel shows more rows, each with its box.
    table->scrollToTop();
    panel->resize(320, 1200);
    QTRY_VERIFY(rowBox(table->rowAt(table->viewport()->height() - 1)));
}

void tst_TQVideoListWidget::doubleClick_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("plays");

    QTest::newRow("check-box column") << 0 << false;
    QTest::newRow("start time") << 1 << true;
    QTest::newRow("file name") << 2 << true;
}

void tst_TQVideoListWidget::doubleClick()
{
    QFETCH(int, column);
    QFETCH(bool, plays);

    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, 4);
    panel->fillTable(1, nullptr);
    TQVideoFileList *list = TQVideoFileList::instance();
    list->playingGroup = list->currentGroup;
    list->playingItem = items.at(0);
    panel->fillTable(0, nullptr);
    QCOMPARE(textColour(table, 0), kPlaying);

    QSignalSpy selected(panel.get(), &TQVideoListWidget::listSelected);
    QVERIFY(selected.isValid());
    doubleClickCell(2, column);

    if (plays) {
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().value<TQVideoItem *>(), items.at(2));
        QCOMPARE(list->playingItem, items.at(2));
        QCOMPARE(textColour(table, 2), kPlaying);
        QCOMPARE(textColour(table, 0), kNormal);
        QCOMPARE(cellColour(table, 0), kNormal);
    } else {
        QCOMPARE(selected.count(), 0);
        QCOMPARE(list->playingItem, items.at(0));
        QCOMPARE(textColour(table, 0), kPlaying);
        QCOMPARE(textColour(table, 2), QRgb(0));
    }
}

void tst_TQVideoListWidget::playingAndSelectedColours()
{
    addItems(TQ_TYPE_NORMAL, 4);
    panel->fillTable(1, nullptr);
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(cellColour(table, row), kNormal);
        QCOMPARE(textColour(table, row), QRgb(0)); // the style sheet's background shows
    }

    // The double-click's press selects the row it plays.
    doubleClickCell(1, 1);
    QCOMPARE(selectedRow(table), 1);
    QCOMPARE(cellColour(table, 1), kSelected);
    QCOMPARE(textColour(table, 1), kPlaying);

    // Selecting another row: the playing row shows its own colour again.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(table, 2, 2));
    QCOMPARE(selectedRow(table), 2);
    QCOMPARE(cellColour(table, 1), kPlaying);
    QCOMPARE(textColour(table, 1), kPlaying);
    QCOMPARE(cellColour(table, 2), kSelected);
    QCOMPARE(textColour(table, 2), QRgb(0));

    // Playing a third row: the old one returns to normal, the selected one
    // keeps its selected cell.
    doubleClickCell(3, 2);
    QCOMPARE(cellColour(table, 1), kNormal);
    QCOMPARE(textColour(table, 1), kNormal);
    QCOMPARE(cellColour(table, 3), kSelected);
    QCOMPARE(textColour(table, 3), kPlaying);
    QCOMPARE(cellColour(table, 2), kNormal);
    QCOMPARE(textColour(table, 2), kNormal);
}

void tst_TQVideoListWidget::openOutcomes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("plays");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("leavesList");
    QTest::addColumn<bool>("listPlaysIt"); // the list's own step, else a double click

    for (const bool listPlaysIt : {false, true}) {
        const char *road = listPlaysIt ? "list plays it" : "double click";
        QTest::addRow("%s: readable", road) << "plain" << true << "" << false << listPlaysIt;
        QTest::addRow("%s: deleted file", road) << "missing" << false << "Fail to open" << true << listPlaysIt;
        QTest::addRow("%s: written by another process", road)
            << "writing" << false << QStringLiteral("File opend\nERROR CODE:%1").arg(EAGAIN) << false << listPlaysIt;
        QTest::addRow("%s: read by another process", road) << "reading" << true << "" << false << listPlaysIt;
        QTest::addRow("%s: no read permission", road)
            << "unreadable" << false << QStringLiteral("File opend\nERROR CODE:%1").arg(EACCES) << false << listPlaysIt;
    }
}

void tst_TQVideoListWidget::openOutcomes()
{
    QFETCH(QString, setup);
    QFETCH(bool, plays);
    QFETCH(QString, message);
    QFETCH(bool, leavesList);
    QFETCH(bool, listPlaysIt);

    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, 4);
    panel->fillTable(1, nullptr);
    TQVideoFileList *list = TQVideoFileList::instance();
    TQVideoGroup *group = list->currentGroup;
    // Something plays already; a failed open must leave it playing.
    list->playingGroup = group;
    list->playingItem = items.at(3);
    panel->fillTable(0, nullptr);

    TQVideoItem *target = items.at(1);
    const QString file = target->diskPath;
    const QByteArray hash = fixture::fileHash(file);
    FileHolder holder;
    if (setup == QLatin1String("missing")) {
        QVERIFY(QFile::remove(file));
    } else if (setup == QLatin1String("writing")) {
        QVERIFY2(holder.hold(file, FileHolder::Writing), qPrintable(holder.errorString()));
    } else if (setup == QLatin1String("reading")) {
        QVERIFY2(holder.hold(file, FileHolder::Reading), qPrintable(holder.errorString()));
    } else if (setup == QLatin1String("unreadable")) {
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        QFile probe(file);
        if (probe.open(QIODevice::ReadOnly)) {
            // Root reads every file: the open test then passes.
            plays = true;
            message.clear();
        }
    }

    BoxCloser closer;
    QSignalSpy selected(panel.get(), &TQVideoListWidget::listSelected);
    QVERIFY(selected.isValid());
    if (listPlaysIt)
        panel->onPlayItemFound(group, target, list->playingIndex());
    else
        doubleClickCell(1, 1);

    QCOMPARE(selected.count(), plays ? 1 : 0);
    if (message.isEmpty()) {
        QCOMPARE(closer.texts, QStringList());
    } else {
        QCOMPARE(closer.texts, QStringList {message});
        QCOMPARE(closer.icons.first(), QMessageBox::Warning);
    }
    QCOMPARE(list->playingGroup, group);
    QCOMPARE(list->playingItem, plays ? target : items.at(3));
    QCOMPARE(group->items.contains(target), !leavesList);
    QCOMPARE(table->rowCount(), leavesList ? 3 : 4);
    QCOMPARE(typeButton(TQ_TYPE_NORMAL)->text(), leavesList ? QStringLiteral("Normal[3]") : "Normal[4]");
    // The colours follow what plays: after a failed open the playing row is
    // still the one that plays, wherever it moved.
    const int playingRow = group->items.indexOf(list->playingItem);
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(textColour(table, row) == kPlaying, row == playingRow);
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(table->item(row, 2)->text(), group->items.at(row)->baseName());

    holder.release();
    if (setup != QLatin1String("missing")) {
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(fixture::fileHash(file), hash);
    }
}

void tst_TQVideoListWidget::typeSwitchRemembersSelection()
{
    const QList<TQVideoItem *> normal = addItems(TQ_TYPE_NORMAL, 5);
    const QList<TQVideoItem *> event = addItems(TQ_TYPE_EVENT, 5);
    panel->fillTable(1, nullptr);
    TQVideoFileList *list = TQVideoFileList::instance();
    table->selectRow(3);
    list->playingGroup = list->currentGroup;
    list->playingItem = normal.at(3);

    QTest::mouseClick(typeButton(TQ_TYPE_EVENT), Qt::LeftButton);
    QCOMPARE(list->currentGroup, list->findGroup(TQ_TYPE_EVENT));
    QVERIFY2(!list->playingGroup && !list->playingItem, "a change of type stops playback");
    QVERIFY(typeButton(TQ_TYPE_EVENT)->isChecked());
    QVERIFY(!typeButton(TQ_TYPE_EVENT)->isEnabled());
    QVERIFY(!typeButton(TQ_TYPE_NORMAL)->isChecked());
    QVERIFY(typeButton(TQ_TYPE_NORMAL)->isEnabled());
    QCOMPARE(table->item(0, 2)->text(), event.at(0)->baseName());
    QCOMPARE(selectedRow(table), 3); // nothing remembered for this type yet

    table->selectRow(1);
    QTest::mouseClick(typeButton(TQ_TYPE_NORMAL), Qt::LeftButton);
    QCOMPARE(list->currentGroup, list->findGroup(TQ_TYPE_NORMAL));
    QCOMPARE(selectedRow(table), 3);
    QCOMPARE(table->item(3, 2)->text(), normal.at(3)->baseName());

    QTest::mouseClick(typeButton(TQ_TYPE_EVENT), Qt::LeftButton);
    QCOMPARE(selectedRow(table), 1);
}

void tst_TQVideoListWidget::typeSwitchKeepsRowNumber_data()
{
    QTest::addColumn<int>("otherRows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("expected");

    QTest::newRow("enough rows") << 4 << 3 << 3;
    QTest::newRow("too few rows") << 3 << 3 << -1;
    QTest::newRow("empty type") << 0 << 0 << -1;
}

void tst_TQVideoListWidget::typeSwitchKeepsRowNumber()
{
    QFETCH(int, otherRows);
    QFETCH(int, selected);
    QFETCH(int, expected);

    addItems(TQ_TYPE_NORMAL, 5);
    addItems(TQ_TYPE_EVENT, otherRows);
    panel->fillTable(1, nullptr);
    table->selectRow(selected);
    QTest::mouseClick(typeButton(TQ_TYPE_EVENT), Qt::LeftButton);
    QCOMPARE(table->rowCount(), otherRows);
    QCOMPARE(selectedRow(table), expected);
    // A second click on the shown type changes nothing.
    QTest::mouseClick(typeButton(TQ_TYPE_EVENT), Qt::LeftButton);
    QVERIFY(typeButton(TQ_TYPE_EVENT)->isChecked());
    QCOMPARE(selectedRow(table), expected);
}

void tst_TQVideoListWidget::removeChecked()
{
    const QList<TQVideoItem *> normal = addItems(TQ_TYPE_NORMAL, 5, QString(), QStringLiteral("10101"));
    const QList<TQVideoItem *> event = addItems(TQ_TYPE_EVENT, 3, QString(), QStringLiteral("010"));
    QList<QByteArray> hashes;
    for (const TQVideoItem *item : normal + event)
        hashes << fixture::fileHash(item->diskPath);
    panel->fillTable(1, nullptr);
    table->selectRow(3);

    TQVideoFileList *list = TQVideoFileList::instance();
    // Whoever hears of a removal (the player) hears of it while the
    // recording is still in the list.
    QList<TQVideoItem *> announced;
    connect(panel.get(), &TQVideoListWidget::itemDeleted, this, [&](TQVideoItem *item) {
        announced << item;
        QVERIFY(list->findGroup(TQ_TYPE_NORMAL)->items.contains(item)
                || list->findGroup(TQ_TYPE_EVENT)->items.contains(item));
    });
    QTest::mouseClick(panel->findChildren<TQToolButton *>(QStringLiteral("expandButton")).last(), Qt::LeftButton);

    QCOMPARE(announced, (QList<TQVideoItem *> {normal.at(0), normal.at(2), normal.at(4), event.at(1)}));
    QCOMPARE(list->findGroup(TQ_TYPE_NORMAL)->items, (QList<TQVideoItem *> {normal.at(1), normal.at(3)}));
    QCOMPARE(list->findGroup(TQ_TYPE_EVENT)->items, (QList<TQVideoItem *> {event.at(0), event.at(2)}));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(selectedRow(table), 1); // the selected recording survived and stays selected
    QCOMPARE(typeButton(TQ_TYPE_NORMAL)->text(), QStringLiteral("Normal[2]"));
    QCOMPARE(typeButton(TQ_TYPE_EVENT)->text(), QStringLiteral("Event[2]"));
    int i = 0;
    for (const TQVideoItem *item : normal + event)
        QVERIFY2(fixture::fileHash(item->diskPath) == hashes.at(i++), "removal never touches a file");
}

void tst_TQVideoListWidget::pressesThatDoNotSelect_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("selects");

    QTest::newRow("left press on the time") << int(Qt::LeftButton) << 60 << true;
    QTest::newRow("left press at x 20") << int(Qt::LeftButton) << 20 << true;
    QTest::newRow("right press on the time") << int(Qt::RightButton) << 60 << false;
    QTest::newRow("left press at x 19") << int(Qt::LeftButton) << 19 << false;
    QTest::newRow("left press at x 0") << int(Qt::LeftButton) << 0 << false;
}

void tst_TQVideoListWidget::pressesThatDoNotSelect()
{
    QFETCH(int, button);
    QFETCH(int, x);
    QFETCH(bool, selects);

    addItems(TQ_TYPE_NORMAL, 3);
    panel->fillTable(1, nullptr);
    table->selectRow(0);
    // Straight to the table's handler: the check-box cell widget would take a
    // real press at its place first.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, cellCentre(table, 2, 1).y()), Qt::MouseButton(button),
                      Qt::MouseButton(button), Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, cellCentre(table, 2, 1).y()), Qt::MouseButton(button),
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &release);
    QCOMPARE(selectedRow(table), selects ? 2 : 0);
}

void tst_TQVideoListWidget::keysMoveNothing()
{
    addItems(TQ_TYPE_NORMAL, 3);
    panel->fillTable(1, nullptr);
    table->selectRow(1);
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(table, &event);
        QVERIFY2(!event.isAccepted(), "keys go on to the main window");
    }
    QCOMPARE(selectedRow(table), 1);
}

void tst_TQVideoListWidget::tryToPlaySelected()
{
    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, 3);
    panel->fillTable(1, nullptr);
    BoxCloser closer;
    QSignalSpy selected(panel.get(), &TQVideoListWidget::listSelected);
    QVERIFY(selected.isValid());

    panel->onTryToPlaySelected();
    QCOMPARE(selected.count(), 0);
    QCOMPARE(TQVideoFileList::instance()->playingItem, nullptr);

    table->selectRow(2);
    panel->onTryToPlaySelected();
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().value<TQVideoItem *>(), items.at(2));
    QCOMPARE(textColour(table, 2), kPlaying);
    QVERIFY(closer.texts.isEmpty());
}

void tst_TQVideoListWidget::navigationToOtherType()
{
    const QList<TQVideoItem *> normal = addItems(TQ_TYPE_NORMAL, 3);
    const QList<TQVideoItem *> event = addItems(TQ_TYPE_EVENT, 4);
    panel->fillTable(1, nullptr);
    TQVideoFileList *list = TQVideoFileList::instance();
    TQVideoGroup *eventGroup = list->findGroup(TQ_TYPE_EVENT);
    QSignalSpy selected(panel.get(), &TQVideoListWidget::listSelected);
    QVERIFY(selected.isValid());

    // The list stepped past the end of the normal recordings into the events.
    panel->onPlayItemFound(eventGroup, event.at(2), 2);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(list->currentGroup, eventGroup);
    QCOMPARE(list->playingGroup, eventGroup);
    QCOMPARE(list->playingItem, event.at(2));
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(selectedRow(table), 2);
    QCOMPARE(textColour(table, 2), kPlaying);
    QCOMPARE(cellColour(table, 2), kSelected);
    // Shown without a click: checked but still clickable, the old one free.
    QVERIFY(typeButton(TQ_TYPE_EVENT)->isChecked());
    QVERIFY(typeButton(TQ_TYPE_EVENT)->isEnabled());
    QVERIFY(!typeButton(TQ_TYPE_NORMAL)->isChecked());
    QVERIFY(typeButton(TQ_TYPE_NORMAL)->isEnabled());

    // The next one within the group.
    panel->onPlayItemFound(eventGroup, event.at(3), 2);
    QCOMPARE(selectedRow(table), 3);
    QCOMPARE(textColour(table, 3), kPlaying);
    QCOMPARE(textColour(table, 2), kNormal);
    QCOMPARE(cellColour(table, 2), kNormal);
    Q_UNUSED(normal);
}

void tst_TQVideoListWidget::navigationToMissingFile()
{
    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, 3);
    panel->fillTable(1, nullptr);
    TQVideoFileList *list = TQVideoFileList::instance();
    TQVideoGroup *group = list->currentGroup;
    QVERIFY(QFile::remove(items.at(1)->diskPath));
    BoxCloser closer;
    QSignalSpy selected(panel.get(), &TQVideoListWidget::listSelected);
    QVERIFY(selected.isValid());

    panel->onPlayItemFound(group, items.at(1), 0);
    QCOMPARE(closer.texts, QStringList {QStringLiteral("Fail to open")});
    QCOMPARE(selected.count(), 0);
    QCOMPARE(group->items, (QList<TQVideoItem *> {items.at(0), items.at(2)}));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(selectedRow(table), -1);
    QCOMPARE(typeButton(TQ_TYPE_NORMAL)->text(), QStringLiteral("Normal[2]"));
}

void tst_TQVideoListWidget::userStop()
{
    const QList<TQVideoItem *> items = addItems(TQ_TYPE_NORMAL, 3);
    panel->fillTable(1, nullptr);
    doubleClickCell(1, 1);
    QCOMPARE(TQVideoFileList::instance()->playingItem, items.at(1));
    table->selectRow(0);

    panel->onUserStop();
    QCOMPARE(TQVideoFileList::instance()->playingItem, nullptr);
    QCOMPARE(TQVideoFileList::instance()->playingGroup, nullptr);
    QCOMPARE(textColour(table, 1), kNormal);
    QCOMPARE(cellColour(table, 1), kNormal);
}

QTEST_MAIN(tst_TQVideoListWidget)
#include "tst_tq_video_list_widget.moc"
