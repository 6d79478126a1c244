// Filling the list panel's table (TQVideoListWidget::fillTable) with a group
// of N recordings, and the select-all toggle on it, against a plain
// QTableWidget given the same content in the plain way, in the same process.
//
// Ours: the panel, shown at 320 x 600 under the application's style sheet,
// fillTable(1) on a group of N recordings (a row check box widget, start
// time and file name per row, the first new recording selected and scrolled
// to), then select-all clicked twice (every recording checked, then every
// one cleared; each click refills the table).
// Peer: a QTableWidget of the same size and columns in the same window
// style, N rows of a checkable item and the two same texts, the first new
// row selected and scrolled to; its select-all sets the check state of
// every row's item, twice.
// Each timed step ends when the window has been laid out and painted
// (QCoreApplication::processEvents after the call), since that is when the
// user sees it. Runs alternate ours and peer, median of five; the items are
// made before anything is timed.
//
// Usage: bench_fill_table [sizes...]   (default 1000 10000)

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableWidget>

#include "bench_util.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"
#include "listpanel/tq_video_list_widget.h"
#include "services/tq_style_sheet.h"

namespace {

using namespace bench;

constexpr int kDefaultSizes[] = {1000, 10000};
constexpr int kRuns = 5;
constexpr double kFillTarget = 1.5;

struct Figures {
    double fill = 0;
    double toggle = 0;
};

double elapsedAfterPaint(QElapsedTimer &timer)
{
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed());
}

QList<TQVideoItem *> makeItems(int count)
{
    QList<TQVideoItem *> items;
    const QDateTime start(QDate(2024, 5, 17), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        const QDateTime time = start.addSecs(60 * i);
        // No file behind the path: the item is made without probing.
        const QString path = QStringLiteral("/CARD/DCIM/100MEDIA/") + time.toString(QStringLiteral("yyyyMMdd_HHmmss"))
            + QStringLiteral(".AVI");
        auto *item = new TQVideoItem(path, &time);
        item->path = path;
        item->time = time;
        item->isNew = i == count / 2;
        items << item;
    }
    return items;
}

Figures runOurs(TQVideoListWidget &panel, const QList<TQVideoItem *> &items)
{
    TQVideoFileList *list = TQVideoFileList::instance();
    TQVideoGroup *group = list->findGroup(TQ_TYPE_NORMAL);
    for (TQVideoItem *item : items)
        item->checked = false;
    list->setCurrentType(TQ_TYPE_NORMAL);
    group->items.clear();
    panel.fillTable(2, nullptr);
    QCoreApplication::processEvents();
    group->items = items;

    Figures f;
    QElapsedTimer timer;
    timer.start();
    panel.fillTable(1, nullptr);
    f.fill = elapsedAfterPaint(timer);

    auto *box = panel.findChild<QCheckBox *>(QStringLiteral("listAll"));
    timer.restart();
    box->click();
    box->click();
    f.toggle = elapsedAfterPaint(timer) / 2;
    return f;
}

Figures runPeer(QTableWidget &table, const QList<TQVideoItem *> &items)
{
    table.setRowCount(0);
    QCoreApplication::processEvents();

    Figures f;
    QElapsedTimer timer;
    timer.start();
    const int count = items.size();
    table.setRowCount(count);
    int selected = -1;
    for (int row = 0; row < count; ++row) {
        const TQVideoItem *item = items.at(row);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(item->checked ? Qt::Checked : Qt::Unchecked);
        table.setItem(row, 0, check);
        auto *time = new QTableWidgetItem(item->startText());
        time->setTextAlignment(Qt::AlignCenter);
        table.setItem(row, 1, time);
        auto *name = new QTableWidgetItem(item->baseName());
        name->setTextAlignment(Qt::AlignCenter);
        table.setItem(row, 2, name);
        if (selected < 0 && item->isNew)
            selected = row;
    }
    if (selected >= 0) {
        table.selectRow(selected);
        table.scrollTo(table.model()->index(selected, 1), QAbstractItemView::PositionAtTop);
    }
    f.fill = elapsedAfterPaint(timer);

    timer.restart();
    for (Qt::CheckState state : {Qt::Checked, Qt::Unchecked}) {
        for (int row = 0; row < count; ++row)
            table.item(row, 0)->setCheckState(state);
    }
    f.toggle = elapsedAfterPaint(timer) / 2;
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setStyleSheet(readStyleSheet(QStringLiteral(":/ui/stylesheet.qss")));
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));

    TQVideoListWidget panel;
    panel.resize(320, 600);
    panel.show();
    QTableWidget peer;
    peer.setObjectName(QStringLiteral("peer"));
    peer.setColumnCount(3);
    peer.setHorizontalHeaderLabels({QString(), QStringLiteral("Date"), QStringLiteral("File name")});
    peer.verticalHeader()->hide();
    peer.verticalHeader()->setDefaultSectionSize(22);
    peer.setSelectionMode(QAbstractItemView::SingleSelection);
    peer.setSelectionBehavior(QAbstractItemView::SelectRows);
    peer.resize(320, 600);
    peer.show();
    QCoreApplication::processEvents();
    say(QStringLiteral("info: both tables shown at 320 x 600 on the %1 platform under the application's style sheet; "
                       "median of %2 alternating runs, each step timed until laid out and painted")
            .arg(QGuiApplication::platformName())
            .arg(kRuns));

    std::vector<std::pair<int, Figures>> ourBySize;
    for (int size : sizes) {
        const QList<TQVideoItem *> items = makeItems(size);
        std::vector<double> ourFill, ourToggle, peerFill, peerToggle;
        for (int run = 0; run < kRuns; ++run) {
            const Figures ours = runOurs(panel, items);
            const Figures plain = runPeer(peer, items);
            ourFill.push_back(ours.fill);
            ourToggle.push_back(ours.toggle);
            peerFill.push_back(plain.fill);
            peerToggle.push_back(plain.toggle);
        }
        const Figures ours {median(ourFill), median(ourToggle)};
        const Figures plain {median(peerFill), median(peerToggle)};
        ourBySize.emplace_back(size, ours);
        const double fillRatio = ours.fill / plain.fill;
        say(QStringLiteral("fill %1: ours %2 (%3/row), plain QTableWidget %4 (%5/row), ours/plain %6 (target <= %7) %8")
                .arg(size)
                .arg(timeText(ours.fill), timeText(ours.fill / size), timeText(plain.fill), timeText(plain.fill / size),
                     ratioText(fillRatio), ratioText(kFillTarget))
                .arg(fillRatio <= kFillTarget ? QStringLiteral("met") : QStringLiteral("missed")));
        // The select-all click refills the table, so its yardstick is the
        // plain table's fill; the plain table's own toggle is shown beside it.
        const double toggleRatio = ours.toggle / plain.fill;
        say(QStringLiteral("select-all %1: ours %2 per click, plain QTableWidget fill %3, ours/plain %4 (target <= %5) "
                           "%6; info: the plain table's own check-state toggle takes %7")
                .arg(size)
                .arg(timeText(ours.toggle), timeText(plain.fill), ratioText(toggleRatio), ratioText(kFillTarget))
                .arg(toggleRatio <= kFillTarget ? QStringLiteral("met") : QStringLiteral("missed"))
                .arg(timeText(plain.toggle)));
        TQVideoFileList::instance()->findGroup(TQ_TYPE_NORMAL)->items.clear();
        panel.fillTable(2, nullptr);
        qDeleteAll(items);
    }

    if (ourBySize.size() >= 2) {
        const auto &small = ourBySize.front();
        const auto &large = ourBySize.back();
        const double rows = double(large.first) / small.first;
        const double fillGrowth = (large.second.fill / small.second.fill) / rows;
        const double toggleGrowth = (large.second.toggle / small.second.toggle) / rows;
        say(QStringLiteral("growth %1 -> %2 rows: fill time per row x%3, select-all per row x%4 (linear: about 1; "
                           "target < 2) %5")
                .arg(small.first)
                .arg(large.first)
                .arg(fillGrowth, 0, 'f', 2)
                .arg(toggleGrowth, 0, 'f', 2)
                .arg(fillGrowth < 2 && toggleGrowth < 2 ? QStringLiteral("met") : QStringLiteral("missed")));
    }
    return 0;
}
