#ifndef TESTS_PLAYBACK_TST_CAPTURE_OUTPUTS_DRIVER_H
#define TESTS_PLAYBACK_TST_CAPTURE_OUTPUTS_DRIVER_H

// What the capture-output tests share: a driver that answers the modal
// dialogs (save, question, print, image dialog) as a user would, captures
// made like the player's, and the check of a printed page.

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include "services/tq_fit_rect.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

namespace capture_test {

// Answers the modal dialogs the code under test opens, one step per dialog,
// in order. A dialog nobody expected is rejected and recorded, so a wrong
// road fails the test instead of hanging it.
class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    ModalDriver()
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, &ModalDriver::poll);
        timer.start();
    }

    void expect(const QString &what, Step step) { steps.append({what, std::move(step)}); }
    bool done() const { return steps.isEmpty(); }
    QStringList unexpected;
    QStringList seen; // names of the steps run, in order

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal->property("tqDriven").toBool())
            return;
        // Handled once: a later dialog may be built at the same address.
        modal->setProperty("tqDriven", true);
        if (steps.isEmpty()) {
            unexpected.append(QString::fromLatin1(modal->metaObject()->className()));
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                unexpected.last() += QLatin1Char(' ') + box->text();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        auto next = steps.takeFirst();
        seen.append(next.first);
        next.second(modal);
    }

    QTimer timer;
    QList<QPair<QString, Step>> steps;
};

struct FileDialogSeen {
    QString directory;
    QString caption;
    QStringList filters;
    QString nameField; // what the name field offered
};

// Types `path` into the save dialog and accepts it; `after` runs between the
// accept and the code's next step (exec() returns once the step is over).
inline ModalDriver::Step saveAs(const QString &path, FileDialogSeen *seen = nullptr,
                                std::function<void()> after = std::function<void()>())
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog != nullptr,
                 qPrintable(QStringLiteral("a save dialog, not %1").arg(modal->metaObject()->className())));
        if (seen != nullptr)
            *seen = {dialog->directory().absolutePath(), dialog->windowTitle(), dialog->nameFilters(), QString()};
        // Typed as a user would: selectFile() leaves a focused name field alone.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY2(name != nullptr, "the save dialog's name field");
        dialog->setDirectory(QFileInfo(path).absolutePath());
        name->setText(QFileInfo(path).fileName());
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own accept() reads the typed name
        if (after)
            after();
    };
}

// Types `name` alone into the name field of the folder the dialog opened in,
// and accepts it.
inline ModalDriver::Step typeName(const QString &name, FileDialogSeen *seen)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog != nullptr, "a save dialog");
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY2(field != nullptr, "the save dialog's name field");
        *seen = {dialog->directory().absolutePath(), dialog->windowTitle(), dialog->nameFilters(), field->text()};
        field->setText(name);
        static_cast<QDialog *>(dialog)->accept();
    };
}

inline ModalDriver::Step cancelSave(FileDialogSeen *seen = nullptr)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog != nullptr, "a save dialog");
        if (seen != nullptr)
            *seen = {dialog->directory().absolutePath(), dialog->windowTitle(), dialog->nameFilters(), QString()};
        dialog->reject();
    };
}

// Clicks the message box button with the given text; records the box's text
// and its button texts.
inline ModalDriver::Step answer(const QString &buttonText, QStringList *texts = nullptr)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY2(box != nullptr, "a message box");
        if (texts != nullptr) {
            texts->append(box->text());
            for (QAbstractButton *button : box->buttons())
                texts->append(button->text());
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        box->reject();
    };
}

// Chooses the print-to-PDF entry of the print dialog, names the file and
// prints.
inline ModalDriver::Step printToPdf(const QString &pdfPath)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        QVERIFY2(dialog != nullptr, "a print dialog");
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY2(printers != nullptr && fileName != nullptr, "the print dialog's printer list and file name");
        printers->setCurrentIndex(printers->count() - 1); // the last entry prints to a PDF file
        fileName->setText(pdfPath);
        static_cast<QDialog *>(dialog)->accept();
    };
}

inline ModalDriver::Step rejectDialog()
{
    return [](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        QVERIFY2(dialog != nullptr, "a dialog");
        dialog->reject();
    };
}

inline QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A frame named and placed as the player names its captures.
inline QString writeCapture(const QString &folder, const QString &name, const QSize &size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder + QLatin1Char('/') + name;
    return image.save(path, "JPG", 95) ? path : QString();
}

inline QString documentsFolder()
{
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
}

using PixelTest = std::function<bool(QRgb)>;

// The pictures the tests print: strong red on white paper.
inline bool isRed(QRgb p)
{
    return qRed(p) > 140 && qGreen(p) < 90 && qBlue(p) < 90;
}

// Bounding boxes of the pictures on a rendered page, top to bottom: one per
// run of rows that hold pixels passing `inPicture`.
inline QList<QRect> pictureBoxes(const QImage &page, const PixelTest &inPicture)
{
    QList<QRect> boxes;
    QRect current;
    for (int y = 0; y < page.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = 0; x < page.width(); ++x) {
            if (inPicture(page.pixel(x, y))) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0) {
            if (!current.isNull())
                boxes.append(current);
            current = QRect();
            continue;
        }
        const QRect row(QPoint(left, y), QPoint(right, y));
        current = current.isNull() ? row : current.united(row);
    }
    if (!current.isNull())
        boxes.append(current);
    return boxes;
}

inline bool near(const QRect &a, const QRect &b, int tolerance)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance
        && std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

inline QString describe(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace capture_test

namespace capture_test {

// Renders the PDF at the printer's resolution and looks for the pictures where the 5 % margin and the bands put them; empty when they are
// all there, else what is wrong.
inline QString printedPageMismatch(const QString &pdf, const QList<QSize> &pictures, const QString &workFolder,
                                   const PixelTest &inPicture = isRed)
{
    // The page as the printer lays it out: printable area and its offset.
    QPrinter reference(QPrinter::ScreenResolution);
    reference.setOutputFormat(QPrinter::PdfFormat);
    const int dpi = reference.resolution();
    const QRect paper = reference.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = reference.pageRect(QPrinter::DevicePixel).toRect();

    QProcess render;
    const QString stem = workFolder + QStringLiteral("/rendered");
    render.start(
        fixture::findTool(QStringLiteral("pdftoppm")),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
    if (!render.waitForFinished(60000) || render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0)
        return QStringLiteral("pdftoppm failed: ") + QString::fromLocal8Bit(render.readAllStandardError());
    const QImage rendered(stem + QStringLiteral(".png"));
    QFile::remove(stem + QStringLiteral(".png"));
    if (rendered.isNull())
        return QStringLiteral("no rendered page");
    if (std::abs(rendered.width() - paper.width()) > 1 || std::abs(rendered.height() - paper.height()) > 1)
        return QStringLiteral("rendered %1x%2, paper %3")
            .arg(rendered.width())
            .arg(rendered.height())
            .arg(describe(paper));

    const int margin = int(page.width() * 0.05);
    const int band = (page.height() - 2 * margin) / pictures.size();
    const QList<QRect> found = pictureBoxes(rendered, inPicture);
    if (found.size() != pictures.size())
        return QStringLiteral("%1 pictures on the page, expected %2").arg(found.size()).arg(pictures.size());
    for (int i = 0; i < pictures.size(); ++i) {
        const QRect box(QPoint(margin, margin + i * band),
                        QPoint(page.width() - margin - 1, margin + (i + 1) * band - 1));
        const QRect expected = fitRect(pictures[i], box).translated(page.topLeft());
        if (!near(found[i], expected, 2))
            return QStringLiteral("picture %1 at %2, expected %3").arg(i).arg(describe(found[i]), describe(expected));
    }
    return QString();
}

} // namespace capture_test

#endif // TESTS_PLAYBACK_TST_CAPTURE_OUTPUTS_DRIVER_H
