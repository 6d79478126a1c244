#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "map/tq_speed_label.h"
#include "platform/tq_settings_store.h"

#include <QSettings>

namespace {

// Creation order: the number first, then the unit.
QLabel *numberOf(TQSpeedLabel *readout)
{
    return readout->findChildren<QLabel *>().value(0);
}

QLabel *unitOf(TQSpeedLabel *readout)
{
    return readout->findChildren<QLabel *>().value(1);
}

QLabel *textOf(TQHiddenLabel *label)
{
    return label->findChild<QLabel *>(QStringLiteral("temperatureLabel"));
}

void clickRelease(QWidget *widget, Qt::MouseButton button)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

class tst_TQSpeedLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshReadoutShowsEmptyNumber();
    void looksFollowData();
    void sameStateChangesNothing();
    void styleSheetFollowsObjectName();
    void unitIsKilometresWhateverMphSays_data();
    void unitIsKilometresWhateverMphSays();
    void temperatureTexts_data();
    void temperatureTexts();
    void fourClicksFlipTheText();
    void otherButtonsDoNotCount();
    void clickWindowRestartsTheCount();

private:
    QTemporaryDir config;
};

void tst_TQSpeedLabel::initTestCase()
{
    QVERIFY2(config.isValid(), "temporary folder needed for the settings");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

void tst_TQSpeedLabel::freshReadoutShowsEmptyNumber()
{
    TQSpeedLabel readout;
    QLabel *number = numberOf(&readout);
    QLabel *unit = unitOf(&readout);
    QVERIFY(number && unit);
    QCOMPARE(number->objectName(), QStringLiteral("speedLabel"));
    QCOMPARE(number->text(), QString());
    QVERIFY(number->isEnabled());
    QCOMPARE(number->size(), QSize(94, 40));
    QCOMPARE(unit->objectName(), QStringLiteral("kmhLabel"));
    QCOMPARE(unit->text(), QStringLiteral("TQSTRING_KMH")); // no catalogue loaded: the key shows
    QCOMPARE(unit->alignment(), Qt::AlignLeft | Qt::AlignBottom);
    QCOMPARE(unit->size(), QSize(50, 40));
}

void tst_TQSpeedLabel::looksFollowData()
{
    TQSpeedLabel readout;
    QLabel *number = numberOf(&readout);
    readout.onUpdateSpeed(88);
    QCOMPARE(number->text(), QStringLiteral("88"));

    readout.setHasData(false);
    QCOMPARE(number->text(), QStringLiteral("---"));
    QCOMPARE(number->objectName(), QStringLiteral("kmhLabel"));
    QCOMPARE(number->alignment(), Qt::AlignRight | Qt::AlignBottom);
    QVERIFY(!number->isEnabled());
    QVERIFY(!unitOf(&readout)->isEnabled());

    readout.setHasData(true);
    QCOMPARE(number->text(), QString());
    QCOMPARE(number->objectName(), QStringLiteral("speedLabel"));
    QCOMPARE(number->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(number->isEnabled());
    QVERIFY(unitOf(&readout)->isEnabled());

    readout.onUpdateSpeed(-3);
    QCOMPARE(number->text(), QStringLiteral("-3"));
    readout.onUpdateSpeed(0);
    QCOMPARE(number->text(), QStringLiteral("0"));
}

void tst_TQSpeedLabel::sameStateChangesNothing()
{
    TQSpeedLabel readout;
    QLabel *number = numberOf(&readout);
    readout.onUpdateSpeed(40);
    readout.setHasData(true);
    QCOMPARE(number->text(), QStringLiteral("40"));

    readout.setHasData(false);
    readout.onUpdateSpeed(57);
    readout.setHasData(false);
    QCOMPARE(number->text(), QStringLiteral("57"));
    QVERIFY2(!number->isEnabled(), "a speed without data keeps the disabled small look");
    QCOMPARE(number->objectName(), QStringLiteral("kmhLabel"));
    readout.setHasData(true);
    QCOMPARE(number->text(), QString());
}

void tst_TQSpeedLabel::styleSheetFollowsObjectName()
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("QLabel#speedLabel { font: bold 40px; }"
                                        "QLabel#kmhLabel { font: bold 14px; }"));
    auto *readout = new TQSpeedLabel(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel *number = numberOf(readout);
    QCOMPARE(number->font().pixelSize(), 40);
    readout->setHasData(false);
    QVERIFY2(number->font().pixelSize() == 14, "\"---\" takes the unit's small style at once");
    readout->setHasData(true);
    QCOMPARE(number->font().pixelSize(), 40);
}

void tst_TQSpeedLabel::unitIsKilometresWhateverMphSays_data()
{
    QTest::addColumn<QVariant>("mph");
    QTest::newRow("no option") << QVariant();
    QTest::newRow("mph on") << QVariant(true);
    QTest::newRow("mph off") << QVariant(false);
}

void tst_TQSpeedLabel::unitIsKilometresWhateverMphSays()
{
    // The speed arrives in km/h from the map and is shown as it comes; the
    // stored unit option is not read by the read-out.
    QFETCH(QVariant, mph);
    {
        const auto settings = platform::openSettings();
        settings->remove(QStringLiteral("mph_option"));
        if (mph.isValid())
            settings->setValue(QStringLiteral("mph_option"), mph);
    }
    TQSpeedLabel readout;
    readout.onUpdateSpeed(100);
    QCOMPARE(numberOf(&readout)->text(), QStringLiteral("100"));
    QCOMPARE(unitOf(&readout)->text(), QStringLiteral("TQSTRING_KMH"));
}

void tst_TQSpeedLabel::temperatureTexts_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative empties") << -0.5f << QString();
    QTest::newRow("zero") << 0.0f << QStringLiteral("0.0C");
    QTest::newRow("rounded to one decimal") << 36.66f << QStringLiteral("36.7C");
    QTest::newRow("whole") << 21.0f << QStringLiteral("21.0C");
}

void tst_TQSpeedLabel::temperatureTexts()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    TQHiddenLabel label;
    label.setText(QStringLiteral("old"));
    label.onUpdateFloat(value);
    QCOMPARE(textOf(&label)->text(), text);
    label.onUpdateString(QStringLiteral("x"));
    QCOMPARE(textOf(&label)->text(), QStringLiteral("x"));
}

void tst_TQSpeedLabel::fourClicksFlipTheText()
{
    TQHiddenLabel label;
    QLabel *text = textOf(&label);
    QVERIFY(text->isHidden());
    for (int i = 0; i < 3; ++i)
        clickRelease(&label, Qt::LeftButton);
    QVERIFY(text->isHidden());
    clickRelease(&label, Qt::LeftButton);
    QVERIFY2(!text->isHidden(), "the fourth click shows the text");
    for (int i = 0; i < 4; ++i)
        clickRelease(&label, Qt::LeftButton);
    QVERIFY2(text->isHidden(), "four more hide it again");
}

void tst_TQSpeedLabel::otherButtonsDoNotCount()
{
    TQHiddenLabel label;
    QLabel *text = textOf(&label);
    for (int i = 0; i < 6; ++i)
        clickRelease(&label, Qt::RightButton);
    clickRelease(&label, Qt::LeftButton);
    clickRelease(&label, Qt::MiddleButton);
    clickRelease(&label, Qt::LeftButton);
    clickRelease(&label, Qt::LeftButton);
    QVERIFY(text->isHidden());
    clickRelease(&label, Qt::LeftButton);
    QVERIFY(!text->isHidden());
}

void tst_TQSpeedLabel::clickWindowRestartsTheCount()
{
    // The window is the label's own 3 s timer; firing it is what the end of
    // the window does, without waiting for it.
    TQHiddenLabel label;
    QLabel *text = textOf(&label);
    for (int i = 0; i < 3; ++i)
        clickRelease(&label, Qt::LeftButton);
    auto *window = label.findChild<QTimer *>();
    QVERIFY2(window, "the first click starts the click window");
    QVERIFY(window->isActive());
    QCOMPARE(window->interval(), 3000);
    QVERIFY(window->isSingleShot());
    QMetaObject::invokeMethod(window, "timeout", Qt::DirectConnection);
    clickRelease(&label, Qt::LeftButton);
    QVERIFY2(text->isHidden(), "three clicks, the window ends, one more: nothing changes");
    for (int i = 0; i < 3; ++i)
        clickRelease(&label, Qt::LeftButton);
    QVERIFY(!text->isHidden());
    QVERIFY2(!label.findChild<QTimer *>(), "a completed series leaves no timer behind");
}

QTEST_MAIN(tst_TQSpeedLabel)
#include "tst_tq_speed_label.moc"
