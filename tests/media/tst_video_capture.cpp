#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "media/video_capture.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"
#include "synthetic_frame.h"

class tst_VideoCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileName_data();
    void fileName();
    void jpegContent();
    void noFrameFails();
    void unwritableFails();
    void fullDiskFails_data();
    void fullDiskFails();
    void asyncSavesOnOwnerThread();
};

void tst_VideoCapture::initTestCase()
{
    qRegisterMetaType<QString>();
}

void tst_VideoCapture::fileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("timestampMs");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("recording at 12.345 s") << "20190101_120000_CH1_" << qint64(12345) << "jpg"
                                           << "20190101_120000_CH1_12.345.jpg";
    QTest::newRow("format in upper case gives a lower-case suffix") << "A_CH1_" << qint64(12345) << "JPG"
                                                                    << "A_CH1_12.345.jpg";
    QTest::newRow("whole seconds keep three decimals") << "A_" << qint64(7000) << "png"
                                                       << "A_7.000.png";
    QTest::newRow("first frame") << "A_" << qint64(0) << "jpg"
                                 << "A_0.000.jpg";
    QTest::newRow("milliseconds below ten") << "A_" << qint64(3004) << "jpg"
                                            << "A_3.004.jpg";
    QTest::newRow("an hour in") << "B" << qint64(3600001) << "jpg"
                                << "B3600.001.jpg";
    QTest::newRow("no name") << "" << qint64(1500) << "png"
                             << "1.500.png";
}

void tst_VideoCapture::fileName()
{
    QFETCH(QString, name);
    QFETCH(qint64, timestampMs);
    QFETCH(QString, format);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the capture");
    tqav::VideoCapture vc;
    vc.setAsync(false);
    vc.setCaptureDir(dir.path());
    vc.setSaveFormat(format);
    vc.setCaptureName(name);
    QCOMPARE(vc.captureName(), name);
    vc.setVideoFrame(synthetic::solidFrame(32, 18, AV_PIX_FMT_YUV420P, Qt::gray, timestampMs));
    QSignalSpy saved(&vc, &tqav::VideoCapture::saved);
    QSignalSpy failed(&vc, &tqav::VideoCapture::failed);
    QVERIFY(saved.isValid() && failed.isValid());
    vc.capture();
    QCOMPARE(failed.count(), 0);
    QCOMPARE(saved.count(), 1); // synchronous: emitted inside capture()
    const QString path = saved.at(0).at(0).toString();
    QCOMPARE(path, dir.path() + QLatin1Char('/') + expected);
    QVERIFY2(QFileInfo(path).size() > 0, "the file was written");
    QVERIFY2(!QImage(path).isNull(), "and holds a picture");
}

void tst_VideoCapture::jpegContent()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the capture");
    tqav::VideoCapture vc;
    vc.setAsync(false);
    vc.setCaptureDir(dir.path());
    vc.setSaveFormat(QStringLiteral("jpg"));
    vc.setCaptureName(QStringLiteral("X_CH1_"));
    const int w = 64;
    const int h = 48;
    vc.setVideoFrame(synthetic::quadrantFrame(w, h, AV_PIX_FMT_YUV420P, 2500));
    QSignalSpy saved(&vc, &tqav::VideoCapture::saved);
    vc.capture();
    QCOMPARE(saved.count(), 1);
    const QString path = saved.at(0).at(0).toString();

    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), "capture file readable");
    QVERIFY2(file.read(3) == QByteArray("\xff\xd8\xff", 3), "a JPEG file, whatever the suffix says");
    const QImage image(path, "JPG");
    QCOMPARE(image.size(), QSize(w, h));
    const QByteArray wrong = synthetic::quadrantsWrong(image, QRect(0, 0, w, h), 24, "captured colour");
    QVERIFY2(wrong.isEmpty(), wrong.constData());
}

void tst_VideoCapture::noFrameFails()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the capture");
    for (bool async : {false, true}) {
        tqav::VideoCapture vc;
        vc.setAsync(async);
        vc.setCaptureDir(dir.path());
        QSignalSpy saved(&vc, &tqav::VideoCapture::saved);
        QSignalSpy failed(&vc, &tqav::VideoCapture::failed);
        vc.capture();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(saved.count(), 0);
        QVERIFY2(QDir(dir.path()).isEmpty(), "nothing written without a frame");
    }
}

void tst_VideoCapture::unwritableFails()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the capture");
    // A plain file where the folder should be: the write cannot succeed.
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    tqav::VideoCapture vc;
    vc.setAsync(false);
    vc.setCaptureDir(blocker.fileName());
    vc.setSaveFormat(QStringLiteral("jpg"));
    vc.setVideoFrame(synthetic::solidFrame(16, 16, AV_PIX_FMT_YUV420P, Qt::gray, 1000));
    QSignalSpy saved(&vc, &tqav::VideoCapture::saved);
    QSignalSpy failed(&vc, &tqav::VideoCapture::failed);
    vc.capture();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(failed.count(), 1);

    // A format no image writer knows fails the same way.
    vc.setCaptureDir(dir.path());
    vc.setSaveFormat(QStringLiteral("nosuchformat"));
    vc.capture();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(failed.count(), 2);
}

void tst_VideoCapture::fullDiskFails_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("large picture") << QSize(320, 240);
    // A picture that waits in the write buffer until the last flush.
    QTest::newRow("small picture") << QSize(96, 72);
}

void tst_VideoCapture::fullDiskFails()
{
    QFETCH(QSize, size);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the capture");
    tqav::VideoCapture vc;
    vc.setAsync(false);
    vc.setCaptureDir(dir.path());
    vc.setSaveFormat(QStringLiteral("jpg"));
    vc.setCaptureName(QStringLiteral("full_"));
    // Busy enough that the JPEG is several kilobytes: more than fits.
    vc.setVideoFrame(synthetic::makeFrame(
        size.width(), size.height(), AV_PIX_FMT_YUV420P,
        [](int x, int y) { return QColor((x * 7) & 255, (y * 13) & 255, (x * y) & 255); }, 5000));
    QSignalSpy saved(&vc, &tqav::VideoCapture::saved);
    QSignalSpy failed(&vc, &tqav::VideoCapture::failed);
    {
        const fixture::FileSizeLimit full(1024);
        if (!full.isActive())
            TQ_SKIP_OR_FAIL("cannot limit the file size here");
        vc.capture();
    }
    // A short write is a failed capture, and no cut-off picture is left for
    // the control panel to print or move.
    QCOMPARE(saved.count(), 0);
    QCOMPARE(failed.count(), 1);
    QVERIFY2(QDir(dir.path()).entryList(QDir::Files).isEmpty(),
             qPrintable(QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char(' '))));

    // With room again the same capture works.
    vc.capture();
    QCOMPARE(saved.count(), 1);
    QVERIFY(!QImage(saved.at(0).at(0).toString()).isNull());
}

void tst_VideoCapture::asyncSavesOnOwnerThread()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the capture");
    tqav::VideoCapture vc;
    QVERIFY2(vc.isAsync(), "asynchronous by default");
    vc.setCaptureDir(dir.path());
    vc.setSaveFormat(QStringLiteral("png"));
    vc.setCaptureName(QStringLiteral("async_"));
    vc.setVideoFrame(synthetic::solidFrame(40, 30, AV_PIX_FMT_YUV420P, QColor(30, 160, 220), 4200));

    QThread *emittedOn = nullptr;
    bool fileThere = false;
    // Direct connection: the slot runs on whatever thread emits.
    connect(
        &vc, &tqav::VideoCapture::saved, this,
        [&](const QString &path) {
            emittedOn = QThread::currentThread();
            fileThere = QFileInfo(path).size() > 0;
        },
        Qt::DirectConnection);
    QSignalSpy saved(&vc, &tqav::VideoCapture::saved);
    vc.capture();
    // The frame may change while the writer works; it keeps the one captured.
    vc.setVideoFrame(synthetic::solidFrame(40, 30, AV_PIX_FMT_YUV420P, Qt::black, 9999));
    QVERIFY2(saved.wait(10000), "the worker finishes the capture");
    QCOMPARE(saved.count(), 1);
    QCOMPARE(emittedOn, vc.thread());
    QVERIFY2(fileThere, "the file is complete when saved is emitted");
    const QString path = saved.at(0).at(0).toString();
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("async_4.200.png"));
    const QColor got(QImage(path).pixel(20, 15));
    QVERIFY2(synthetic::near(got, QColor(30, 160, 220), 6), "the captured frame: " + synthetic::describe(got));
}

QTEST_GUILESS_MAIN(tst_VideoCapture)
#include "tst_video_capture.moc"
