// The accident report: the report form (":/others/report.xls") filled with
// today's date, the place and a picture of the main window, saved where the
// user chooses and opened in the desktop's program for .xls files. The
// workbook is filled by the spreadsheet program through TQAxObject.
#include "playback/tq_control_widget.h"

#include <cmath>

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtDebug>

#include "core/tq_player.h"
#include "library/tq_main_window_link.h"
#include "map/tq_map_widget.h"
#include "media/av_player.h"
#include "platform/tq_ax_object.h"
#include "services/tq_fit_rect.h"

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

// Puts the saved workbook in place of the chosen file in one step, so an
// existing file is replaced only by a complete report.
bool replaceWith(const QString &target, const QString &saved)
{
    QFile source(saved);
    if (!source.open(QIODevice::ReadOnly) || source.size() == 0)
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning("accident report: cannot write %s: %s", qUtf8Printable(target), qUtf8Printable(out.errorString()));
        return false;
    }
    // flush() first: Qt 5's commit() misses a buffered tail that fails late.
    if (out.write(source.readAll()) != source.size() || !out.flush() || !out.commit()) {
        qWarning("accident report: cannot write %s: %s", qUtf8Printable(target), qUtf8Printable(out.errorString()));
        return false;
    }
    return true;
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

    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    const QString proposed = documents.isEmpty()
        ? QStringLiteral("Accidents_report.xls")
        : QDir::toNativeSeparators(documents.first() + QStringLiteral("/Accidents_report.xls"));
    const QString chosen = QFileDialog::getSaveFileName(nullptr, QObject::tr("TQSTRING_SAVE_FILE"), proposed,
                                                        QStringLiteral("Excel files (*.xls)"));
    if (chosen.isEmpty())
        return;
    // The chosen file stays as it is until a complete report replaces it.
    const QString target = QDir::toNativeSeparators(chosen);

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Everything the run writes besides the report lives here and goes with it.
    QTemporaryDir work(QDir::temp().absoluteFilePath(QStringLiteral("tovarek-report-XXXXXX")));
    if (!work.isValid()) {
        qWarning("accident report: no temporary folder: %s", qUtf8Printable(work.errorString()));
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QDate today = QDate::currentDate();
    const QString dateText = today.toString(QStringLiteral("yyyy_MMdd_HHmmss"));
    const QString workbookPath = work.filePath(QStringLiteral("report") + dateText + QStringLiteral(".xls"));
    const QString picturePath = work.filePath(QStringLiteral("report") + dateText + QStringLiteral(".jpg"));
    const QString savedPath = work.filePath(QStringLiteral("saved.xls"));
    QFile::copy(QStringLiteral(":/others/report.xls"), workbookPath);
    // Copies out of the resource bundle are read-only.
    QFile::setPermissions(workbookPath, QFile::ReadOwner | QFile::WriteOwner);

    auto *excel = new TQAxObject(QStringLiteral("Excel.Application"));
    excel->setProperty("Visible", false);
    excel->setProperty("DisplayAlerts", false);
    TQAxObject *workbooks = excel->querySubObject("Workbooks");
    if (workbooks == nullptr) {
        // No spreadsheet program: no report, and the chosen file untouched.
        delete excel;
        QGuiApplication::restoreOverrideCursor();
        return;
    }

    bool saved = false;
    TQAxObject *workbook = workbooks->querySubObject("Open(const QString&)", QDir::toNativeSeparators(workbookPath));
    if (workbook != nullptr) {
        workbook->setProperty("DisplayAlerts", false);
        TQAxObject *worksheets = workbook->querySubObject("Worksheets");
        if (worksheets != nullptr) {
            TQAxObject *sheet = worksheets->querySubObject("Item( int )", 1);
            if (sheet != nullptr) {
                setCell(sheet, "Range(AQ2)", QString::number(today.year(), 10));
                setCell(sheet, "Range(AU2)", QString::number(today.month(), 10));
                setCell(sheet, "Range(AX2)", QString::number(today.day(), 10));
                setCell(sheet, "Range(H12)", reportTextH12);
                setCell(sheet, "Range(W12)", reportTextW12);
                setCell(sheet, "Range(H14)", place);
                addPicture(sheet, screenshot, picturePath);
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
    excel->dynamicCall("Quit()");
    delete excel;

    if (saved && replaceWith(target, savedPath))
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    QGuiApplication::restoreOverrideCursor();
}
