// The accident report: the report form (":/others/report.xls") filled with
// today's date, the place and a picture of the main window, saved where the
// user chooses, in the format its suffix names, and opened in the desktop's
// program for it. The workbook is filled by the spreadsheet program through
// TQAxObject. A run that cannot make the report says so, and the chosen file
// stays as it was.
#include "playback/tq_control_widget.h"

#include <cmath>

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtDebug>

#include "core/tq_player.h"
#include "library/tq_main_window_link.h"
#include "map/tq_map_widget.h"
#include "media/av_player.h"
#include "platform/tq_ax_object.h"
#include "platform/tq_desktop_program.h"
#include "playback/tq_file_copy.h"
#include "playback/tq_overwrite_question.h"
#include "playback/tq_panel_dialogs.h"
#include "services/tq_fit_rect.h"
#include "services/tq_message_box.h"

namespace {

// Where the form has room for the picture, in points from the sheet's
// top-left corner (inclusive corners): 550 x 350 pt.
const QRect kPictureBox(QPoint(160, 650), QPoint(709, 999));

const char *const kPlaceRequestName = "reportPlaceRequest";

QPixmap grabMainWindow()
{
    if (mainWindow == nullptr)
        return QPixmap();
    // The window draws itself into the picture rather than being read off
    // the screen: the menu the report was chosen from has just closed over
    // the window, and the screen keeps its pixels until the window has
    // painted again.
    return mainWindow->grab();
}

// Sets a cell's text; a cell the program does not give is left out.
void setCell(TQAxObject *sheet, const char *range, const QString &text)
{
    TQAxObject *cell = sheet->querySubObject(range);
    if (cell == nullptr)
        return;
    cell->setProperty("Value", QVariant(text));
    delete cell;
}

// The screenshot into the box of the form, placed with fitRect.
void addPicture(TQAxObject *sheet, const QPixmap &screenshot, const QString &picturePath)
{
    if (screenshot.isNull())
        return;
    QFile file(picturePath);
    if (!file.open(QIODevice::WriteOnly) || !screenshot.save(&file, "JPG", -1))
        return;
    file.close();
    const QRect rect = fitRect(screenshot.size(), kPictureBox);
    TQAxObject *shapes = sheet->querySubObject("Shapes");
    if (shapes == nullptr)
        return;
    TQAxObject *picture = shapes->querySubObject("AddPicture( QString&, bool, bool, double, double, double, double)",
                                                 QDir::toNativeSeparators(picturePath), true, true, rect.left(),
                                                 rect.top(), rect.width(), rect.height());
    delete picture;
    delete shapes;
}

// What goes into the form.
struct ReportContent {
    QDate today;
    QString textH12;
    QString textW12;
    QString place;
    QPixmap screenshot;
};

enum class ReportRun {
    Saved,
    NoProgram, // the spreadsheet program could not be started
    NotSaved, // the form could not be opened, filled or saved
};

// Has the spreadsheet program fill a copy of the form in work and save it
// as savedPath.
ReportRun fillReport(const ReportContent &content, const QTemporaryDir &work, const QString &savedPath)
{
    const QString dateText = content.today.toString(QStringLiteral("yyyy_MMdd_HHmmss"));
    const QString workbookPath = work.filePath(QStringLiteral("report") + dateText + QStringLiteral(".xls"));
    const QString picturePath = work.filePath(QStringLiteral("report") + dateText + QStringLiteral(".jpg"));
    QFile::copy(QStringLiteral(":/others/report.xls"), workbookPath);
    // Copies out of the resource bundle are read-only.
    QFile::setPermissions(workbookPath, QFile::ReadOwner | QFile::WriteOwner);

    TQAxObject excel(QStringLiteral("Excel.Application"));
    excel.setProperty("Visible", false);
    excel.setProperty("DisplayAlerts", false);
    TQAxObject *workbooks = excel.querySubObject("Workbooks");
    if (workbooks == nullptr)
        return ReportRun::NoProgram;

    bool saved = false;
    TQAxObject *workbook = workbooks->querySubObject("Open(const QString&)", QDir::toNativeSeparators(workbookPath));
    if (workbook != nullptr) {
        workbook->setProperty("DisplayAlerts", false);
        TQAxObject *worksheets = workbook->querySubObject("Worksheets");
        if (worksheets != nullptr) {
            TQAxObject *sheet = worksheets->querySubObject("Item( int )", 1);
            if (sheet != nullptr) {
                setCell(sheet, "Range(AQ2)", QString::number(content.today.year(), 10));
                setCell(sheet, "Range(AU2)", QString::number(content.today.month(), 10));
                setCell(sheet, "Range(AX2)", QString::number(content.today.day(), 10));
                setCell(sheet, "Range(H12)", content.textH12);
                setCell(sheet, "Range(W12)", content.textW12);
                setCell(sheet, "Range(H14)", content.place);
                addPicture(sheet, content.screenshot, picturePath);
                QFile::remove(picturePath);
                saved = workbook->dynamicCall("SaveAs (const QString&)", QDir::toNativeSeparators(savedPath)).toBool();
                delete sheet;
            }
            delete worksheets;
        }
        workbook->dynamicCall("Close()");
        delete workbook;
    }
    delete workbooks;
    excel.dynamicCall("Quit()");
    // The program's word alone is not trusted: an empty file is no report.
    return saved && QFileInfo(savedPath).size() > 0 ? ReportRun::Saved : ReportRun::NotSaved;
}

// The report is always a workbook: a name that does not end in a
// spreadsheet suffix gets ".xls" (the desktop would not know what to open it
// with), so the dots of "crash 05.03.2024" stay part of the name. A
// spreadsheet suffix the user typed stays as typed.
QString workbookTarget(const QString &chosen)
{
    static const QStringList spreadsheetSuffixes {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ods")};
    if (spreadsheetSuffixes.contains(QFileInfo(chosen).suffix(), Qt::CaseInsensitive))
        return chosen;
    return chosen.endsWith(QLatin1Char('.')) ? chosen + QStringLiteral("xls") : chosen + QStringLiteral(".xls");
}

// The file the report goes to, or empty when the user cancelled. An existing
// file is replaced only after a Yes; a No brings the dialog back.
QString askReportTarget(QWidget *parent)
{
    const QString folder = panelSaveFolder();
    for (;;) {
        // The question is ours: the dialog cannot know the name the suffix
        // rule makes of what was typed.
        const QString chosen =
            askSaveFileName(nullptr, QObject::tr("TQSTRING_SAVE_FILE"), folder, QStringLiteral("Accidents_report.xls"),
                            QStringLiteral("Excel files (*.xls)"));
        if (chosen.isEmpty())
            return QString();
        const QString target = workbookTarget(chosen);
        if (!QFileInfo::exists(target) || askOverwrite(parent))
            return target;
    }
}

void showReportMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    TQMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QObject::tr("TQSTRING_OK"));
    box.exec();
}

// The place when the map cannot name it: the fix at the playback position.
bool currentFix(TQMapWidget *map, double *latitude, double *longitude)
{
    if (map == nullptr)
        return false;
    const tqav::AVPlayer *player = TQPlayer::instance()->avPlayer();
    if (player == nullptr || !player->isLoaded() || player->duration() <= 0)
        return false;
    const double ratio = static_cast<double>(player->position()) / static_cast<double>(player->duration());
    double angle = 0;
    *latitude = qQNaN();
    *longitude = qQNaN();
    map->getGPSLocation(latitude, longitude, &angle, ratio);
    // A receiver without a fix writes zeros.
    return std::isfinite(*latitude) && std::isfinite(*longitude) && std::fabs(*latitude) <= 90
        && std::fabs(*longitude) <= 180 && !(*latitude == 0 && *longitude == 0);
}

} // namespace

void TQControlWidget::onRequestReport()
{
    // One report at a time: a second request while the map looks the place
    // up is dropped.
    if (findChild<QObject *>(QLatin1String(kPlaceRequestName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    double latitude = 0;
    double longitude = 0;
    if (!currentFix(mapWidget, &latitude, &longitude)) {
        onSaveReportFile(QString());
        return;
    }
    const QString coordinates = QStringLiteral("%1, %2").arg(latitude, 0, 'f', 6).arg(longitude, 0, 'f', 6);
    if (!mapWidget->canNamePlaces()) {
        onSaveReportFile(coordinates);
        return;
    }
    // The map answers with the address, or with "" after its time-out. The
    // page may answer from inside requestAddress; the report (its dialogs
    // and the program's wait) runs after the page's script has returned.
    auto *request = new QObject(this);
    request->setObjectName(QLatin1String(kPlaceRequestName));
    connect(
        mapWidget, &TQMapWidget::updatePositionName, request,
        [this, request, coordinates](const QString &name) {
            disconnect(mapWidget, &TQMapWidget::updatePositionName, request, nullptr);
            delete request;
            QGuiApplication::restoreOverrideCursor();
            onSaveReportFile(name.isEmpty() ? coordinates : name);
        },
        Qt::QueuedConnection);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    mapWidget->requestAddress(latitude, longitude, true);
}

void TQControlWidget::onSaveReportFile(QString place)
{
    if (mapWidget != nullptr)
        disconnect(mapWidget, &TQMapWidget::updatePositionName, this, &TQControlWidget::onSaveReportFile);

    // The picture shows the window as it was when the report was asked for,
    // before the dialog covers it or playback moves on.
    const QPixmap screenshot = grabMainWindow();

    const QString target = askReportTarget(this);
    if (target.isEmpty())
        return;
    // The workbook's format: the spreadsheet program picks it by the suffix.
    const QString format = QFileInfo(target).suffix().toLower();

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    {
        // Everything the run writes besides the report lives here and goes
        // with it.
        QTemporaryDir work(QDir::temp().absoluteFilePath(QStringLiteral("tovarek-report-XXXXXX")));
        if (!work.isValid()) {
            qWarning("accident report: no temporary folder: %s", qUtf8Printable(work.errorString()));
            failure = QObject::tr("TQSTRING_REPORT_FAILED");
        } else {
            const ReportContent content {QDate::currentDate(), reportTextH12, reportTextW12, place, screenshot};
            // Made under the target's own suffix: a.ods holds an OpenDocument
            // spreadsheet, not Excel 97 bytes.
            const QString savedPath = work.filePath(QStringLiteral("saved.") + format);
            switch (fillReport(content, work, savedPath)) {
            case ReportRun::NoProgram:
                failure = QObject::tr("TQSTRING_REPORT_NO_PROGRAM");
                break;
            case ReportRun::NotSaved:
                failure = QObject::tr("TQSTRING_REPORT_FAILED");
                break;
            case ReportRun::Saved:
                // In one step: an existing file is replaced only by a complete
                // report.
                if (!replaceWithCopy(target, savedPath))
                    failure = QObject::tr("TQSTRING_REPORT_NOT_WRITTEN");
                break;
            }
        }
    }
    if (!failure.isEmpty()) {
        QGuiApplication::restoreOverrideCursor();
        showReportMessage(this, QMessageBox::Warning,
                          failure + QLatin1Char('\n')
                              + QObject::tr("TQSTRING_REPORT_UNTOUCHED").arg(QDir::toNativeSeparators(target)));
        return;
    }
    // Without a program for the report's type it would seem to vanish. The
    // desktop may take seconds to answer; the wait cursor stays up until it
    // has.
    const bool opened =
        platform::desktopHasProgramFor(target) && QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    QGuiApplication::restoreOverrideCursor();
    if (!opened)
        showReportMessage(this, QMessageBox::Information,
                          QObject::tr("TQSTRING_REPORT_SAVED").arg(QDir::toNativeSeparators(target), format));
}
