// One accident report, warm, against LibreOffice converting the same
// template on its own.
//
//   bench_report [runs]
//
// Ours: TQControlWidget::onSaveReportFile from the call to its return, the
// save dialog answered at once: the window picture, the helper and
// LibreOffice started (a fresh private profile, as every report has), the
// form opened, six cells and the picture filled, saved, LibreOffice ended,
// the report put in place. Peer, in the same command: `soffice --headless
// --convert-to xls` of the same template, which also starts LibreOffice
// once, opens the workbook, saves it and ends; once with a fresh profile
// each run (as ours) and once with a kept one. One warm-up run of each
// first; then the runs alternate; medians. Target: ours at most 1.5 x the
// peer with a fresh profile.

#include <vector>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>

#include "bench_util.h"
#include "library/tq_main_window_link.h"
#include "playback/tq_control_widget.h"
#include "support/fake_xdg_mime.h"
#include "support/save_dialog_answer.h"

namespace {

using bench::median;
using bench::nowNs;
using bench::ratioText;
using bench::say;
using bench::timeText;

constexpr double kTargetRatio = 1.5;

class UrlSink : public QObject
{
    Q_OBJECT

public:
    int opened = 0;

public slots:
    void openUrl(const QUrl &) { ++opened; }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    QTemporaryDir work;
    if (!work.isValid() || runs < 1)
        return 1;
    UrlSink sink;
    // The desktop's program for .xls files is the sink.
    const fixture::FakeXdgMime xlsProgram(QStringLiteral("libreoffice-calc.desktop"));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "openUrl");

    TQMainWindowBase window;
    window.setFixedSize(1280, 800);
    auto *panel = new TQControlWidget;
    window.setCentralWidget(panel);
    mainWindow = &window;
    window.show();

    const QString templatePath = work.filePath(QStringLiteral("report.xls"));
    QFile::copy(QStringLiteral(":/others/report.xls"), templatePath);
    const QString report = work.filePath(QStringLiteral("Accidents_report.xls"));
    const QString outDir = work.filePath(QStringLiteral("converted"));
    QDir().mkpath(outDir);
    const QString keptProfile = work.filePath(QStringLiteral("kept-profile"));

    auto ours = [&] {
        QFile::remove(report);
        fixture::SaveDialogAnswer answer(report, 5);
        const int before = sink.opened;
        const double start = nowNs();
        panel->onSaveReportFile(QStringLiteral("Tverskaya 7, Moscow"));
        const double ns = nowNs() - start;
        return sink.opened == before + 1 && QFileInfo(report).size() > 0 ? ns : -1;
    };
    int peerRun = 0;
    auto peer = [&](bool freshProfile) {
        const QString home = work.filePath(QStringLiteral("peer-%1").arg(peerRun++));
        QDir().mkpath(home + QStringLiteral("/tmp"));
        const QString profile = freshProfile ? home + QStringLiteral("/profile") : keptProfile;
        QFile::remove(outDir + QStringLiteral("/report.xls"));
        const bench::ToolRun run = bench::runTool(
            QStringLiteral("env"),
            {QStringLiteral("HOME=") + home, QStringLiteral("TMPDIR=") + home + QStringLiteral("/tmp"),
             QStringLiteral("SAL_USE_VCLPLUGIN=svp"), QStringLiteral("soffice"), QStringLiteral("--headless"),
             QStringLiteral("--invisible"), QStringLiteral("--nologo"), QStringLiteral("--norestore"),
             QStringLiteral("--nolockcheck"), QStringLiteral("-env:UserInstallation=file://") + profile,
             QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"), outDir, templatePath},
            true);
        QDir(home).removeRecursively();
        return run.exitCode == 0 && QFile::exists(outDir + QStringLiteral("/report.xls")) ? run.ns : -1;
    };

    say(QStringLiteral("info: one report (1280 x 800 window picture, six cells) against soffice --convert-to xls "
                       "of the same template; %1 runs each after one warm-up, alternating, medians")
            .arg(runs));
    if (ours() < 0 || peer(true) < 0 || peer(false) < 0) {
        say(QStringLiteral("error: a warm-up run failed (is LibreOffice installed? scripts/install-deps)"));
        return 1;
    }
    std::vector<double> oursNs, freshNs, keptNs;
    for (int i = 0; i < runs; ++i) {
        const double a = ours();
        const double b = peer(true);
        const double c = peer(false);
        if (a < 0 || b < 0 || c < 0) {
            say(QStringLiteral("error: run %1 failed").arg(i + 1));
            return 1;
        }
        oursNs.push_back(a);
        freshNs.push_back(b);
        keptNs.push_back(c);
    }
    const double o = median(oursNs), f = median(freshNs), k = median(keptNs);
    say(QStringLiteral("report (ours)                      %1").arg(timeText(o)));
    say(QStringLiteral("soffice --convert-to, fresh profile %1").arg(timeText(f)));
    say(QStringLiteral("soffice --convert-to, kept profile  %1").arg(timeText(k)));
    say(QStringLiteral("ratio ours/fresh-profile peer      %1 (target at most %2)")
            .arg(ratioText(o / f))
            .arg(kTargetRatio));
    say(QStringLiteral("ratio ours/kept-profile peer       %1").arg(ratioText(o / k)));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    mainWindow = nullptr;
    return o / f <= kTargetRatio ? 0 : 2;
}

#include "bench_report.moc"
