#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include "core/tq_player.h"
#include "library/tq_main_window_link.h"
#include "library/tq_video_item.h"
#include "map/tq_map_widget.h"
#include "map/tq_web_view.h"
#include "map_fixtures.h"
#include "map_test_server.h"
#include "media/av_player.h"
#include "media/widgets.h"
#include "media_clips.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_slider.h"
#include "playback/tq_video_slider.h"
#include "support/fake_xdg_mime.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"
#include "support/save_dialog_answer.h"

namespace {

constexpr int kWait = 20000;

} // namespace

class tst_ReportPlace : public QObject
{
    Q_OBJECT

public slots:
    void openUrl(const QUrl &) { }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void noMapNoPlace();
    void nothingPlayingNoPlace();
    void offlineMapGivesTheFixsCoordinates();
    void pageWithoutLookUpGivesTheCoordinates();
    void pageAnswer_data();
    void pageAnswer();

private:
    // Requests a report and returns the text the place cell received.
    QString reportedPlace();
    void makeMap(bool online);

    QTemporaryDir dir;
    QString logFile;
    QString clip;
    MapTestServer server;
    TQMainWindowBase *window = nullptr;
    TQControlWidget *panel = nullptr;
    TQVideoSlider *bar = nullptr;
    TQMapWidget *map = nullptr;
    std::unique_ptr<TQVideoItem> trackItem;
    std::unique_ptr<TQVideoItem> recording;
    // The desktop's program for .xls files is this test's openUrl.
    std::unique_ptr<fixture::FakeXdgMime> xlsProgram;
};

void tst_ReportPlace::initTestCase()
{
    qRegisterMetaType<TQVideoItem *>();
    QVERIFY2(dir.isValid(), "a folder for the clip and the reports");
    TQ_REQUIRE_TOOL("ffmpeg", "it makes the test recording");
    clips::ClipSpec spec;
    spec.frames = 25 * 60; // a minute: it plays on through every case
    spec.audio = false;
    QString error;
    clip = clips::makeClip(dir.path(), QStringLiteral("20190101_120000.AVI"), spec, &error);
    QVERIFY2(!clip.isEmpty(), qPrintable(error));

    xlsProgram = std::make_unique<fixture::FakeXdgMime>(QStringLiteral("libreoffice-calc.desktop"));
    QVERIFY(xlsProgram->isValid());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    // The dialog opens in the Documents folder where there is one.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    qputenv("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    logFile = dir.filePath(QStringLiteral("calls.log"));
    qputenv("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    QVERIFY(server.start());
    qputenv("TOVAREK_MAP_TILE_URL", server.tileTemplate().toUtf8());

    tqav::Widgets::registerRenderers();
    window = new TQMainWindowBase;
    window->resize(640, 400);
    panel = new TQControlWidget;
    window->setCentralWidget(panel);
    mainWindow = window;
    bar = new TQVideoSlider;
    TQPlayer *player = TQPlayer::instance();
    player->setPositionSlider(bar->slider);
    player->setControlWidget(panel);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Every fix of the track is the same point, so any playback position finds it.
    trackItem = mapfix::makeItem(std::vector<mapfix::Point>(100, mapfix::Point {55.751244, 37.618423, 40, 0}));
}

void tst_ReportPlace::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    xlsProgram.reset();
    // Stopped, the player lets go of the recording.
    TQPlayer::instance()->stop();
    recording.reset();
    delete map;
    mainWindow = nullptr;
    delete window;
    delete bar;
}

void tst_ReportPlace::init()
{
    QFile::remove(logFile);
    // No overwrite question.
    QFile::remove(dir.filePath(QStringLiteral("Accidents_report.xls")));
}

void tst_ReportPlace::makeMap(bool online)
{
    delete map;
    const QUrl probe =
        online ? server.url(QStringLiteral("/")) : QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    qputenv("TOVAREK_MAP_PROBE_URL", probe.toString().toUtf8());
    map = new TQMapWidget;
    panel->setMapWidget(map);
    map->onUpdateMap(trackItem.get());
    if (online) {
        QTRY_VERIFY_WITH_TIMEOUT(map->isOnline() && map->webView(), kWait);
        // The page's functions are there once it has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(
            map->webView()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("typeof moveToLocation")).toString()
                == QLatin1String("function"),
            kWait);
    }
}

QString tst_ReportPlace::reportedPlace()
{
    fixture::SaveDialogAnswer answer(dir.filePath(QStringLiteral("Accidents_report.xls")));
    panel->onRequestReport();
    // With a look-up the report follows the map's answer.
    if (!QTest::qWaitFor([&] { return fixture::readFile(logFile).contains("\"Quit\""); }, kWait))
        return QStringLiteral("<no report>");
    if (QGuiApplication::overrideCursor() != nullptr)
        return QStringLiteral("<wait cursor left>");
    bool next = false;
    for (const QByteArray &line : fixture::readFile(logFile).split('\n')) {
        const QJsonObject call = QJsonDocument::fromJson(line).object();
        const QJsonArray args = call.value(QLatin1String("args")).toArray();
        if (next && call.value(QLatin1String("name")).toString() == QLatin1String("Value"))
            return args.at(0).toString();
        next = call.value(QLatin1String("name")).toString() == QLatin1String("Range")
            && args.at(0).toString() == QLatin1String("H14");
    }
    return QStringLiteral("<no place cell>");
}

void tst_ReportPlace::noMapNoPlace()
{
    panel->setMapWidget(nullptr);
    QCOMPARE(reportedPlace(), QString());
}

void tst_ReportPlace::nothingPlayingNoPlace()
{
    makeMap(false);
    QVERIFY(!TQPlayer::instance()->avPlayer()->isLoaded());
    QCOMPARE(reportedPlace(), QString());
}

void tst_ReportPlace::offlineMapGivesTheFixsCoordinates()
{
    recording = std::make_unique<TQVideoItem>(clip, nullptr, clip);
    QSignalSpy loaded(TQPlayer::instance(), &TQPlayer::mediaLoadEnd);
    TQPlayer::instance()->load(recording.get());
    QVERIFY(loaded.wait(kWait) || !loaded.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(TQPlayer::instance()->avPlayer()->duration() > 0, kWait);
    makeMap(false);
    QVERIFY(!map->isOnline());
    QCOMPARE(reportedPlace(), QStringLiteral("55.751244, 37.618423"));
}

// The map page of this system has no address look-up: the report does not
// wait for the map's time-out.
void tst_ReportPlace::pageWithoutLookUpGivesTheCoordinates()
{
    makeMap(true);
    map->webView()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.processAddress = undefined;"));
    QSignalSpy asked(map, &TQMapWidget::updatePositionName);
    QCOMPARE(reportedPlace(), QStringLiteral("55.751244, 37.618423"));
    QCOMPARE(asked.count(), 0);
}

void tst_ReportPlace::pageAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("place");
    QTest::newRow("an address") << "Tverskaya 7, Moscow"
                                << "Tverskaya 7, Moscow";
    QTest::newRow("no address: the coordinates") << ""
                                                 << "55.751244, 37.618423";
}

// A page that offers the look-up answers at once (from inside the request).
void tst_ReportPlace::pageAnswer()
{
    QFETCH(QString, answer);
    QFETCH(QString, place);
    makeMap(true);
    map->webView()->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("window.processAddress = function (latitude, longitude) {"
                       " myoperation.callback(%1); };")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray {answer}).toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1)));
    QCOMPARE(reportedPlace(), place);
}

QTEST_MAIN(tst_ReportPlace)
#include "tst_report_place.moc"
