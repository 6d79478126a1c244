#include <memory>

#include <xcb/xcb.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include "shell/tq_instance.h"
#include "services/tq_language.h"
#include "support/x_client.h"

using platform::TQX11Windows;

// The instance-window callbacks over windows the test makes on its own
// connection, each with the title, owner process and state a case needs.
// "Own process" windows name this test program's process, whose executable
// is this program, as the running copy's would be.

namespace {

enum Owner { OwnProcess, ForeignProcess, UnknownProcess, NoProcess };

} // namespace

Q_DECLARE_METATYPE(Owner)

class tst_TQInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void isInstanceWindow_data();
    void isInstanceWindow();
    void activateRestoresAndRaises();
    void activateLeavesHiddenAndForeignWindows();
    void activateTreatsEveryMatch();
    void closeAsksEveryVisibleTitledWindow();
    void alreadyRunningBoxThenRaise();
    void uninstallBoxThenClose();

private:
    struct BoxSeen {
        bool shown = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QString buttonText;
        bool buttonIsDefault = false;
    };
    // Runs showAlreadyRunning in the Russian interface; notes what its box
    // showed and presses the button, as the user would.
    BoxSeen runShowAlreadyRunning(bool uninstall);

    xcb_window_t makeWindow(const QByteArray &title, Owner owner, bool map = true, bool iconic = false);
    // The windows the test made, from the bottom of the stack to the top.
    QVector<xcb_window_t> stack();
    // Windows that received WM_DELETE_WINDOW since the last call.
    QVector<xcb_window_t> closeRequests();

    std::unique_ptr<fixture::XClient> x;
    QProcess foreign;
    QVector<xcb_window_t> made;
};

void tst_TQInstance::initTestCase()
{
    x = std::make_unique<fixture::XClient>();
    QVERIFY2(x->isConnected(), "the test runs on its own X display");
    // Some other program, alive for the whole test.
    foreign.start(QStringLiteral("cat"), QStringList());
    QVERIFY(foreign.waitForStarted());
}

void tst_TQInstance::cleanupTestCase()
{
    foreign.closeWriteChannel();
    foreign.waitForFinished();
    x.reset();
}

void tst_TQInstance::cleanup()
{
    for (xcb_window_t window : qAsConst(made))
        xcb_destroy_window(x->c, window);
    made.clear();
    x->sync();
    closeRequests();
}

xcb_window_t tst_TQInstance::makeWindow(const QByteArray &title, Owner owner, bool map, bool iconic)
{
    const xcb_window_t id = xcb_generate_id(x->c);
    xcb_create_window(x->c, XCB_COPY_FROM_PARENT, id, x->root, 10, 10, 200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    x->setText(id, "_NET_WM_NAME", "UTF8_STRING", title);
    quint32 pid = 0;
    switch (owner) {
    case OwnProcess:
        pid = quint32(QCoreApplication::applicationPid());
        break;
    case ForeignProcess:
        pid = quint32(foreign.processId());
        break;
    case UnknownProcess:
        pid = 0x3ffffff0;
        break; // beyond any pid_max
    case NoProcess:
        break;
    }
    if (pid)
        x->setLongs(id, x->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {pid});
    if (iconic)
        x->setLongs(id, x->atom("WM_STATE"), x->atom("WM_STATE"), {3, 0});
    if (map)
        xcb_map_window(x->c, id);
    x->sync();
    made.append(id);
    return id;
}

QVector<xcb_window_t> tst_TQInstance::stack()
{
    QVector<xcb_window_t> out;
    for (xcb_window_t window : x->stack()) {
        if (made.contains(window))
            out.append(window);
    }
    return out;
}

QVector<xcb_window_t> tst_TQInstance::closeRequests()
{
    x->sync();
    const xcb_atom_t protocols = x->atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = x->atom("WM_DELETE_WINDOW");
    QVector<xcb_window_t> out;
    xcb_client_message_event_t message;
    while (x->takeClientMessage(protocols, &message)) {
        if (message.data.data32[0] == deleteWindow)
            out.append(message.window);
    }
    return out;
}

void tst_TQInstance::isInstanceWindow_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<bool>("instance");

    QTest::newRow("title and executable") << QByteArray("ZK_Ostrel") << OwnProcess << true;
    QTest::newRow("title, process of another program") << QByteArray("ZK_Ostrel") << ForeignProcess << false;
    QTest::newRow("title, process gone") << QByteArray("ZK_Ostrel") << UnknownProcess << true;
    QTest::newRow("title, no process given") << QByteArray("ZK_Ostrel") << NoProcess << true;
    QTest::newRow("title in other case") << QByteArray("zk_ostrel") << OwnProcess << false;
    QTest::newRow("title with more") << QByteArray("ZK_Ostrel - card") << OwnProcess << false;
    QTest::newRow("no title") << QByteArray() << OwnProcess << false;
}

void tst_TQInstance::isInstanceWindow()
{
    QFETCH(QByteArray, title);
    QFETCH(Owner, owner);
    QFETCH(bool, instance);

    const xcb_window_t window = makeWindow(title, owner);
    TQX11Windows windows;
    QCOMPARE(::isInstanceWindow(windows, window), instance);
}

void tst_TQInstance::activateRestoresAndRaises()
{
    const xcb_window_t minimised = makeWindow("ZK_Ostrel", OwnProcess, false, true);
    const xcb_window_t other = makeWindow("editor", NoProcess);
    QCOMPARE(stack().constLast(), other);

    TQX11Windows windows;
    QVERIFY2(activateInstanceWindow(windows, minimised), "the enumeration goes on");
    QVERIFY2(activateInstanceWindow(windows, other), "the enumeration goes on");
    windows.sync();
    QVERIFY2(x->isViewable(minimised), "a minimised copy is shown again");
    QCOMPARE(stack().constLast(), minimised);
}

void tst_TQInstance::activateLeavesHiddenAndForeignWindows()
{
    const xcb_window_t hidden = makeWindow("ZK_Ostrel", OwnProcess, false);
    const xcb_window_t foreignWindow = makeWindow("ZK_Ostrel", ForeignProcess);
    const xcb_window_t top = makeWindow("editor", NoProcess);

    TQX11Windows windows;
    for (const auto window : windows.topLevelWindows())
        QVERIFY(activateInstanceWindow(windows, window));
    windows.sync();
    QVERIFY2(!x->isViewable(hidden), "a hidden window is left alone");
    QCOMPARE(stack().constLast(), top);
    QVERIFY(stack().contains(foreignWindow));
}

void tst_TQInstance::activateTreatsEveryMatch()
{
    const xcb_window_t first = makeWindow("ZK_Ostrel", OwnProcess);
    const xcb_window_t second = makeWindow("ZK_Ostrel", NoProcess);
    const xcb_window_t top = makeWindow("editor", NoProcess);

    TQX11Windows windows;
    const auto list = windows.topLevelWindows();
    QVERIFY(list.indexOf(first) < list.indexOf(second));
    for (const auto window : list)
        QVERIFY(activateInstanceWindow(windows, window));
    windows.sync();
    // Raised in enumeration order: the later one ends on top, both above the rest.
    QCOMPARE(stack().mid(stack().size() - 2), (QVector<xcb_window_t> {first, second}));
    QVERIFY(stack().indexOf(top) < stack().indexOf(first));
}

void tst_TQInstance::closeAsksEveryVisibleTitledWindow()
{
    const xcb_window_t own = makeWindow("ZK_Ostrel", OwnProcess);
    const xcb_window_t foreignWindow = makeWindow("ZK_Ostrel", ForeignProcess);
    const xcb_window_t hidden = makeWindow("ZK_Ostrel", OwnProcess, false);
    const xcb_window_t other = makeWindow("editor", OwnProcess);
    const xcb_window_t minimised = makeWindow("ZK_Ostrel", OwnProcess, false, true);

    TQX11Windows windows;
    for (const auto window : windows.topLevelWindows())
        QVERIFY(closeInstanceWindow(windows, window));
    windows.sync();

    QVector<xcb_window_t> asked;
    QTRY_VERIFY((asked += closeRequests()).size() >= 3);
    QVERIFY2(asked.contains(own), "the running copy is asked to close");
    QVERIFY2(asked.contains(foreignWindow), "the title alone decides here");
    QVERIFY2(asked.contains(minimised), "a minimised copy counts as shown");
    QVERIFY2(!asked.contains(hidden), "a hidden window is not asked");
    QVERIFY2(!asked.contains(other), "another title is not asked");
}

tst_TQInstance::BoxSeen tst_TQInstance::runShowAlreadyRunning(bool uninstall)
{
    loadTranslator(TQ_LANGUAGE_RUSSIAN);
    BoxSeen seen;
    QTimer probe;
    probe.setInterval(10);
    connect(&probe, &QTimer::timeout, &probe, [&seen, &probe]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        probe.stop();
        seen.shown = true;
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        QPushButton *ok = qobject_cast<QPushButton *>(box->button(QMessageBox::Ok));
        if (ok) {
            seen.buttonText = ok->text();
            seen.buttonIsDefault = ok->isDefault();
            ok->click();
        } else {
            box->close();
        }
    });
    probe.start();
    showAlreadyRunning(uninstall);
    unloadTranslator();
    return seen;
}

void tst_TQInstance::alreadyRunningBoxThenRaise()
{
    const xcb_window_t running = makeWindow("ZK_Ostrel", OwnProcess, false, true);
    const xcb_window_t top = makeWindow("editor", NoProcess);
    QCOMPARE(stack().constLast(), top);

    const BoxSeen seen = runShowAlreadyRunning(false);
    QVERIFY2(seen.shown, "a modal box is shown first");
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.title, QStringLiteral("ZK_Ostrel"));
    QCOMPARE(seen.text, QStringLiteral("\u0423\u0436\u0435 \u0437\u0430\u043f\u0443\u0449\u0435\u043d\u0430"));
    QMessageBox plain(QMessageBox::Critical, QString(), QString(), QMessageBox::Ok);
    QCOMPARE(seen.buttonText, plain.button(QMessageBox::Ok)->text());
    QVERIFY2(seen.buttonIsDefault, "Ok is the default button");

    x->sync();
    QVERIFY2(x->isViewable(running), "the minimised running copy is shown again");
    QCOMPARE(stack().constLast(), running);
}

void tst_TQInstance::uninstallBoxThenClose()
{
    const xcb_window_t running = makeWindow("ZK_Ostrel", OwnProcess);

    const BoxSeen seen = runShowAlreadyRunning(true);
    QVERIFY2(seen.shown, "a modal box is shown first");
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.title, QStringLiteral("ZK_Ostrel"));
    QCOMPARE(seen.text,
             QStringLiteral(
                 "\u0412\u044b\u0439\u0442\u0438 \u0438\u0437 \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b "
                 "\u0443\u0434\u0430\u043b\u0435\u043d\u0438\u044f"));
    QCOMPARE(seen.buttonText, QStringLiteral("\u041e\u041a"));

    QVector<xcb_window_t> asked;
    QTRY_VERIFY((asked += closeRequests()).contains(running));
}

QTEST_MAIN(tst_TQInstance)
#include "tst_tq_instance.moc"
