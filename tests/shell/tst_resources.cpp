// Tests the resource bundle as the program reaches it: the compiled
// catalogues under ":/language", the style sheet under ":/ui" and the
// pictures under ":/icons".

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include "support/fixture_files.h"

// Stands in for the application's slider so that the "TQSlider" rules,
// which match by class name, apply to it.
class TQSlider : public QSlider
{
    Q_OBJECT
public:
    explicit TQSlider(QWidget *parent = nullptr)
        : QSlider(Qt::Horizontal, parent)
    { }
};

namespace {

struct Message {
    const char *key;
    const char *english;
    const char *russian; // nullptr: the Russian catalogue lacks the key
};

const Message kMessages[] = {
    {"TQSTRING_ABOUT", "Information", "Информация"},
    {"TQSTRING_ADD", "Add", "Добавить"},
    {"TQSTRING_ALREADY_RUNNING", "Already running", "Уже запущена"},
    {"TQSTRING_AS_FILE", "File", "Файл"},
    {"TQSTRING_AS_PRINT", "Print", "Печать"},
    {"TQSTRING_CANCEL", "Cancel", "Отмена"},
    {"TQSTRING_CAPTURE", "Capture", "Захват кадра"},
    {"TQSTRING_CHOOSE_FOLDER", "Select the Folder", "Выбрать папку"},
    {"TQSTRING_CLOSE", "Close", "Закрыть"},
    {"TQSTRING_CLOSE_UNINSTALL", "Exit the executed program for Uninstallation", "Выйти из программы удаления"},
    {"TQSTRING_COMPATIBILITY_FILE", "Invalid file type", "Неправильный тип файла"},
    {"TQSTRING_COMPATIBLE_MODE", "Compatible Mode", "Режим совместимости"},
    {"TQSTRING_CONTRAST", "Contrast", "Контрастность"},
    {"TQSTRING_DUPLICATED_FILE", "This file is already registered in the playlist",
     "Этот файл уже загружен в плейлист"},
    {"TQSTRING_FAIL_TO_OPEN", "Fail to open", "Файл не открывается"},
    {"TQSTRING_FILE_NAME", "File name", "имя файла"},
    {"TQSTRING_FILE_OPENED", "File opend", "Файл открыт"},
    {"TQSTRING_HIDE", "Hide", "Скрыть"},
    {"TQSTRING_KMH", "km/h", "км/ч"},
    {"TQSTRING_LANGUAGE", "Language", "язык"},
    {"TQSTRING_LANGUAGE_REQUIRE_RESTART", "Changing the language will require restarting application.",
     "Изменение языка требует перезапуска приложения"},
    {"TQSTRING_LOADING_FILES", "Loading", "Загрузка"},
    {"TQSTRING_MAXIMIZE", "Maximize", "Развернуть"},
    {"TQSTRING_MINIMIZE", "Minimize", "Свернуть"},
    {"TQSTRING_MODEL", "\nModel:", "\nСовместимые модели"},
    {"TQSTRING_MUTE", "Mute", "Выкл. звук"},
    {"TQSTRING_NAMERROR_FILE", "Invalid file name", "Неверное имя файла"},
    {"TQSTRING_NEXT_FILE", "Move to the next file", "Перейти к следующему файлу"},
    {"TQSTRING_NEXT_FRAME", "Move to the next frame", "Перейти к следующему кадру"},
    {"TQSTRING_NO", "No", "Нет"},
    {"TQSTRING_NO_PLAY_FILE", "No play file", "Нет файлов для воспр."},
    {"TQSTRING_OK", "OK", "ОК"},
    {"TQSTRING_OPEN_FILE", "Open File", "Открыть файл"},
    {"TQSTRING_OPEN_FOLDER", "Open Folder", "Открыть папку"},
    {"TQSTRING_OVERWRITE", "Overwrite?", "Перезаписать?"},
    {"TQSTRING_PAUSE", "Pause", "Пауза"},
    {"TQSTRING_PLAY", "Play", "Воспр."},
    {"TQSTRING_PREPARING_FILES", "preparing...", "Подготовка"},
    {"TQSTRING_PREVIOUS_FILE", "Move to the previous file", "Перейти к предыдущему файлу"},
    {"TQSTRING_PRINT", "Print", "Печать"},
    {"TQSTRING_QUIT", "Exit", "Выход"},
    {"TQSTRING_REMOVE", "Remove", "Убрать"},
    {"TQSTRING_RESTORE_WINDOW", "Restore", "Восстановить"},
    {"TQSTRING_SAVE", "Save", "Сохранить"},
    {"TQSTRING_SAVE_AS", "Save as", "Сохранить как"},
    {"TQSTRING_SAVE_FILE", "Save file", "Сохранить файл"},
    {"TQSTRING_SELECT_ALL", "Select all", "Выбрать все"},
    {"TQSTRING_SHOW", "Show", "Показать"},
    {"TQSTRING_SPEED", "Paly back speed", "Скорость обр. перемотки"},
    {"TQSTRING_START_TIME", "Date", "Время старта"},
    {"TQSTRING_STOP", "Stop", "Стоп"},
    {"TQSTRING_TYPE_EVENT", "Event", "События"},
    {"TQSTRING_TYPE_MANUAL", "Manual", nullptr},
    {"TQSTRING_TYPE_NORMAL", "Normal", "Все видео"},
    {"TQSTRING_TYPE_PARKING", "Parking", nullptr},
    {"TQSTRING_TYPE_PARKING_EVENT", "Parking.E", nullptr},
    {"TQSTRING_UNMUTE", "Unmute", "Вкл. звук"},
    {"TQSTRING_VERSION", "Version", "Версия"},
    {"TQSTRING_VIDEO_FILE", "Video File", "Видеофайл"},
    {"TQSTRING_YES", "Yes", "Да"},
    {"TQSTRING_ZOOM_IN", "Zoom in", "Увеличить"},
    {"TQSTRING_ZOOM_ORIGINAL", "Zoom Original", "Исходный размер"},
    {"TQSTRING_ZOOM_OUT", "Zoom out", "Уменьшить"},
    {"TQ_STRING_AUTO_LANGUAGE", "Auto", "Auto"},
    {"TQ_STRING_ENGLISH", "English", "English"},
    {"TQ_STRING_RUSSIAN", "русский", "русский"},
};

struct StyleRule {
    const char *selector;
    const char *declarations; // "property: value" joined by "; "
};

// Every rule of the style sheet in file order, as written (whitespace
// collapsed, comments dropped).
const StyleRule kStyleRules[] = {
    {"TQGraphicDialog QWidget:title", "background-color: #000000"},
    {"MainWindow", "background-color: #31334A"},
    {"QWidget#titleBar", "background-color: #31334A"},
    {"QWidget#controlPanel", "background-color: #31334A"},
    {"TQVideoListWidget", "background-color: #31334A"},
    {"TQPlotWidget", "background-color: #31334A"},
    {"TQGraphicDialog", "background-color: #31334A; border: 2px solid #21233A"},
    {"TQGraphicDialog QGroupBox",
     "background-color: #31334A; border: 2px solid #4C4F70; border-radius: 3px; margin-top: 4px"},
    {"TQGraphicDialog QGroupBox::title",
     "color: #4C4F70; subcontrol-origin: margin; left: 10px; padding: 0px; "
     "background-color: #31334A"},
    {"QWidget#toggleWidget", "background-color: #4C4F70"},
    {"QWidget#test", "border: 2px solid red"},
    {"QWidget#testWidget", "border: 1px solid red"},
    {"QWidget#blueWidget", "border: 1px solid blue"},
    {"QPushButton#textButton",
     "background-color: #31334A; padding: 0px; margin: 0px; border: none; "
     "color: white; font-family: 'Malgun Gothic'; font-style: normal; "
     "font-weight: bold; font-size: 12px"},
    {"QPushButton#textButton:pressed", "background-color: #4C4F70"},
    {"QToolButton#closeButton", "background-color: #31334A; padding: 0px; margin: 0px; border: none"},
    {"QToolButton#closeButton:pressed", "background-color: #4C4F70"},
    {"QToolButton#expandButton", "background-color: #31334A; padding: 0px; margin: 0px; border: none"},
    {"QToolButton#expandButton:pressed", "background-color: #4C4F70"},
    {"QToolButton#expandButton:hover:!pressed", "background-color: #3d405c"},
    {"QToolButton#swapButton", "background-color: #31334A; padding: 0px; margin: 0px; border: none"},
    {"QToolButton#controlButton", "background-color: #31334A; padding: 0px; margin: 0px; border: 2px"},
    {"QToolButton#controlButton:pressed", "background-color: #2E3049"},
    {"QToolButton::menu-indicator", "image: none"},
    {"QToolButton#trashButton",
     "image: url(:/icons/icon_t_trash.png); background-color: #31334A; padding: 0px; "
     "margin: 0px; border: 2px"},
    {"QToolButton#trashButton:pressed", "background-color: #2E3049"},
    {"QToolButton#trashButton:disabled", "image: url(:/icons/icon_t_trash_disabled.png)"},
    {"QPushButton#normalButton",
     "color: white; background-color: #4C4F70; font-family: 'Malgun Gothic'; "
     "font-style: normal; font-weight: bold; font-size: 12px; border: 0px; "
     "padding-top: 5px; padding-bottom: 5px; padding-left: 20px; padding-right: 20px; "
     "margin: 0px"},
    {"QPushButton#normalButton:pressed", "color: #DDDDDD; background-color: #31334A"},
    {"QPushButton#titleButton",
     "color: white; background-color: #171823; padding: 0px; margin: 0px; "
     "border: none; font-family: 'Malgun Gothic'; font-style: normal; "
     "font-weight: bold; font-size: 12px"},
    {"QPushButton#titleButton:pressed", "color: #DDDDDD; background-color: #4C4F70"},
    {"QPushButton#titleButton:checked", "color: #171823; background-color: #FF9933"},
    {"QLabel#speedX", "color: white; font-size: 11px; background-color: #4C4F70; border-radius: 5px"},
    {"QLabel#temperatureLabel",
     "color: white; qproperty-alignment: 'AlignVCenter | AlignLeft'; "
     "font-family: 'Malgun Gothic'; font-weight: bold; font-size: 13px"},
    {"QLabel#titleLabel",
     "color: white; background-color: #31334A; border: none; border-radius: 0px; "
     "padding: 0px; padding-left: 5px; font-family: 'Malgun Gothic'; "
     "font-weight: normal; font-size: 13px"},
    {"QLabel#timeLabel",
     "color: #FF9933; border: none; border-radius: 0px; padding: 0px; "
     "font-size: 14px; font-family: Arial"},
    {"QLabel#timeLabelTotal",
     "color: #FFFFFF; border: none; border-radius: 0px; padding: 0px; "
     "font-size: 14px; font-family: Arial"},
    {"QLabel#speedLabel",
     "color: #FFFFFF; border: none; border-radius: 0px; padding: 0px; "
     "margin-bottom: 1px; font-weight: bold; font-size: 40px; font-family: Arial"},
    {"QLabel#speedLabel:disabled", "color: #404040"},
    {"QLabel#kmhLabel",
     "color: #FFFFFF; border: none; border-radius: 0px; padding: 0px; "
     "margin-bottom: 1px; font-weight: bold; font-size: 14px; font-family: Arial"},
    {"QLabel#kmhLabel:disabled", "color: #404040"},
    {"QLabel#zLabel",
     "color: #33ccff; border: none; border-radius: 0px; padding: 0px; "
     "margin-bottom: 4px; font-weight: bold; font-size: 13px; font-family: Arial"},
    {"QLabel#xLabel",
     "color: green; border: none; border-radius: 0px; padding: 0px; "
     "margin-bottom: 4px; font-weight: bold; font-size: 13px; font-family: Arial"},
    {"QLabel#yLabel",
     "color: red; border: none; border-radius: 0px; padding: 0px; margin-bottom: 4px; "
     "font-weight: bold; font-size: 13px; font-family: Arial"},
    {"QMenu",
     "font-family: 'Malgun Gothic'; font-size: 13px; color: #D0D0D0; "
     "background-color: #31334A; border: 1px solid gray"},
    {"QMenu:pressed", "background-color: #4C4F70"},
    {"QComboBox#speedCombo",
     "color: white; background-color: #31334A; font-family: 'Malgun Gothic'; "
     "font-weight: bold; font-size: 13px; outline: none"},
    {"QHeaderView", "background-color: #B8BEE0"},
    {"QHeaderView::section",
     "color: black; background-color: #B8BEE0; font-family: 'Malgun Gothic'; "
     "font-size: 13px; padding: 2px; border: 1px solid #B8BEE0"},
    {"QTableWidget",
     "color: white; background-color: #4C4F70; gridline-color: #31334A; "
     "font-size: 13px; font-family: Arial; outline: none; border: 0px outset #4C4F70"},
    {"QCheckBox#list::indicator", "padding-left: 2px; width: 15px; height: 15px"},
    {"QCheckBox#list::indicator:checked", "image: url(:/icons/icon_checked_on.png)"},
    {"QCheckBox#list::indicator:unchecked", "image: url(:/icons/icon_checked_off.png)"},
    {"QCheckBox#listAll::indicator", "padding-left: 2px; width: 15px; height: 15px"},
    {"QCheckBox#listAll::indicator:checked", "image: url(:/icons/icon_checked_on.png)"},
    {"QCheckBox#listAll::indicator:unchecked", "image: url(:/icons/icon_checked_off.png)"},
    {"QCheckBox#listAll::indicator:indeterminate", "image: url(:/icons/icon_checked_partial.png)"},
    {"QCheckBox#listAll::indicator:disabled", "image: url(:/icons/icon_checked_disabled.png)"},
    {"QCheckBox#listAll::indicator:disabled:indeterminate", "image: url(:/icons/icon_checked_disabled_partial.png)"},
    {"QCheckBox#listAll::indicator:disabled:checked", "image: url(:/icons/icon_checked_disabled_on.png)"},
    {"TQVideoSlider", "background-color: #31334A; border-style: inset; border-width: 2px; border-color: white"},
    {"TQSlider::handle:horizontal",
     "background: #FFFFFF; border: 3px solid #31334A; width: 13px; margin: -4px 0; "
     "border-radius: 5px"},
    {"TQSlider::sub-page:horizontal",
     "background: #FF9933; border: 3px solid #31334A; height: 4px; margin: 5px 0; "
     "border-radius: 0px"},
    {"TQSlider::sub-page:horizontal[muted=true]",
     "background: white; border: 3px solid #31334A; height: 4px; margin: 5px 0; "
     "border-radius: 0px"},
    {"QSlider::add-page:horizontal",
     "background: #4C4F70; border: 3px solid #31334A; height: 4px; margin: 5px 0; "
     "border-radius: 0px"},
    {"TQSlider::sub-page:horizontal:disabled",
     "background: #DDDDDD; border: 3px solid #31334A; height: 4px; margin: 5px 0; "
     "border-radius: 0px"},
    {"QScrollBar:vertical",
     "border: 1px solid rgb(227, 227, 227); background: rgb(240, 240, 240); "
     "width: 15px; margin: 21px 0 21px 0"},
    {"QScrollBar::handle:vertical", "background: rgb(200, 200, 200); min-height: 25px"},
    {"QScrollBar::add-line:vertical",
     "border: 0px; background: rgb(241, 241, 241); height: 20px; width: 15px; "
     "subcontrol-position: bottom; subcontrol-origin: margin"},
    {"QScrollBar::sub-line:vertical",
     "border: 0px; background: rgb(241, 241, 241); height: 20px; width: 15px; "
     "subcontrol-position: top; subcontrol-origin: margin"},
    {"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical", "background: none"},
    {"QScrollBar::up-arrow:vertical", "image: url(:/icons/icon_arrow_up.png)"},
    {"QScrollBar::down-arrow:vertical", "image: url(:/icons/icon_arrow_down.png)"},
};

struct ParsedRule {
    QString selector;
    QStringList declarations;
};

QStringList splitDeclarations(const QString &body)
{
    QStringList declarations;
    const QStringList parts = body.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QString declaration = part.simplified();
        if (!declaration.isEmpty())
            declarations << declaration;
    }
    return declarations;
}

// A plain reading of the sheet's structure: selectors and their blocks.
QVector<ParsedRule> parseRules(QString sheet)
{
    sheet.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QVector<ParsedRule> rules;
    int from = 0;
    for (;;) {
        const int open = sheet.indexOf(QLatin1Char('{'), from);
        if (open < 0)
            break;
        const int close = sheet.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        rules.append(
            {sheet.mid(from, open - from).simplified(), splitDeclarations(sheet.mid(open + 1, close - open - 1))});
        from = close + 1;
    }
    return rules;
}

int opaquePixels(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

QStringList capturedWarnings;

void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        capturedWarnings << text;
}

} // namespace

class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void catalogueTexts_data();
    void catalogueTexts();
    void missingKeyShowsKey_data();
    void missingKeyShowsKey();

    void pictures_data();
    void pictures();
    void noGpsPictureCarriesMessage();
    void mapMarkerIsYellowCar();

    void styleSheetAppliesWithoutWarnings_data();
    void styleSheetAppliesWithoutWarnings();
    void styleSheetRuleCount();
    void styleSheetRules_data();
    void styleSheetRules();
    void styleSheetPicturesResolve();
    void sliderPlayedPart_data();
    void sliderPlayedPart();

private:
    QString translated(QTranslator &catalogue, const char *key);

    QTranslator english;
    QTranslator russian;
    QString sheet;
};

void tst_Resources::initTestCase()
{
    QVERIFY2(english.load(QStringLiteral("lang_en.qm"), QStringLiteral(":/language")),
             "the English catalogue must be bundled at :/language/lang_en.qm");
    QVERIFY2(russian.load(QStringLiteral("lang_ru.qm"), QStringLiteral(":/language")),
             "the Russian catalogue must be bundled at :/language/lang_ru.qm");
    sheet = QString::fromUtf8(fixture::readFile(QStringLiteral(":/ui/stylesheet.qss")));
    QVERIFY2(!sheet.isEmpty(), "the style sheet must be bundled at :/ui/stylesheet.qss");
}

void tst_Resources::cleanup()
{
    qApp->setStyleSheet(QString());
}

// Looks the key up the way the program does: QObject::tr with the one
// installed catalogue.
QString tst_Resources::translated(QTranslator &catalogue, const char *key)
{
    QCoreApplication::installTranslator(&catalogue);
    const QString text = QObject::tr(key);
    QCoreApplication::removeTranslator(&catalogue);
    return text;
}

void tst_Resources::catalogueTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    for (const Message &m : kMessages)
        QTest::newRow(m.key) << QString::fromLatin1(m.key) << QString::fromUtf8(m.english)
                             << (m.russian ? QString::fromUtf8(m.russian) : QString::fromLatin1(m.key));
}

void tst_Resources::catalogueTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    const QByteArray source = key.toLatin1();
    QCOMPARE(translated(this->english, source.constData()), english);
    QCOMPARE(translated(this->russian, source.constData()), russian);
}

void tst_Resources::missingKeyShowsKey_data()
{
    QTest::addColumn<bool>("inEnglish");
    QTest::addColumn<QString>("key");
    // The Russian catalogue has no text for three recording types.
    QTest::newRow("ru manual") << false << QStringLiteral("TQSTRING_TYPE_MANUAL");
    QTest::newRow("ru parking") << false << QStringLiteral("TQSTRING_TYPE_PARKING");
    QTest::newRow("ru parking event") << false << QStringLiteral("TQSTRING_TYPE_PARKING_EVENT");
    QTest::newRow("en unknown") << true << QStringLiteral("TQSTRING_NOT_A_KEY");
    QTest::newRow("ru unknown") << false << QStringLiteral("TQSTRING_NOT_A_KEY");
}

void tst_Resources::missingKeyShowsKey()
{
    QFETCH(bool, inEnglish);
    QFETCH(QString, key);
    const QByteArray source = key.toLatin1();
    QTranslator &catalogue = inEnglish ? english : russian;
    QVERIFY2(catalogue.translate("QObject", source.constData()).isEmpty(), "the catalogue must not carry this key");
    QCOMPARE(translated(catalogue, source.constData()), key);
}

void tst_Resources::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    const struct {
        const char *name;
        int width;
        int height;
    } table[] = {
        {"title_helvaro", 88, 22},
        {"title_map", 25, 18},
        {"title_map_en", 26, 18},
        {"title_map_ru", 72, 18},
        {"title_list", 79, 18},
        {"title_list_en", 42, 18},
        {"title_list_ru", 62, 18},
        {"map_off_en", 187, 40},
        {"map_off", 135, 40},
        {"icon_map_position", 32, 32},
        {"cursor_magnify", 16, 16},
        {"icon_play", 62, 62},
        {"icon_pause", 62, 62},
        {"icon_skip_previous", 26, 22},
        {"icon_stop", 26, 22},
        {"icon_fast_forward", 26, 22},
        {"icon_skip_next", 26, 22},
        {"icon_capture", 24, 19},
        {"icon_contrast", 24, 19},
        {"icon_speed", 21, 17},
        {"icon_volume_on", 20, 17},
        {"icon_volume_off", 20, 17},
        {"switch_on", 34, 24},
        {"switch_off", 34, 24},
        {"icon_zoom_in", 36, 36},
        {"icon_zoom_out", 36, 36},
        {"icon_zoom_fit", 36, 36},
        {"icon_folder_open_small", 16, 16},
        {"icon_trash", 16, 16},
        {"icon_language", 16, 16},
        {"icon_info", 16, 16},
        {"icon_minimize", 16, 16},
        {"icon_maximize", 16, 16},
        {"icon_normal", 16, 16},
        {"icon_close", 16, 16},
        {"icon_arrow_up", 24, 24},
        {"icon_arrow_down", 24, 24},
        {"icon_checked_on", 13, 13},
        {"icon_checked_off", 13, 13},
        {"icon_checked_partial", 13, 13},
        {"icon_checked_disabled", 13, 13},
        {"icon_checked_disabled_partial", 13, 13},
        {"icon_checked_disabled_on", 13, 13},
        {"icon_t_trash", 34, 29},
        {"icon_t_trash_disabled", 34, 29},
    };
    for (const auto &row : table)
        QTest::newRow(row.name) << QStringLiteral(":/icons/%1.png").arg(QLatin1String(row.name))
                                << QSize(row.width, row.height);
}

void tst_Resources::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path + QStringLiteral(" must be bundled as a readable picture")));
    QCOMPARE(image.size(), size);
    // A picture drawn without its font or its strokes would be empty.
    QVERIFY2(opaquePixels(image, image.rect()) >= 4, qPrintable(path + QStringLiteral(" is blank")));
}

void tst_Resources::noGpsPictureCarriesMessage()
{
    // The marker takes the left square; the words need the rest.
    const QImage image(QStringLiteral(":/icons/map_off_en.png"));
    QVERIFY2(!image.isNull(), "the no-GPS picture must be bundled");
    const int h = image.height();
    QVERIFY2(opaquePixels(image, QRect(0, 0, h, h)) > 50, "the crossed-out marker is missing");
    QVERIFY2(opaquePixels(image, QRect(h, 0, image.width() - h, h)) > 100,
             "\"GPS signal not found\" is missing: no font to draw it with?");
}

void tst_Resources::mapMarkerIsYellowCar()
{
    // The page puts the picture's bottom centre on the position, so the car
    // stands on the bottom row, centred, and is wider than it is tall.
    const QImage image = QImage(QStringLiteral(":/icons/icon_map_position.png")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!image.isNull(), "the marker picture must be bundled");
    QCOMPARE(image.size(), QSize(32, 32));
    QRect box;
    int opaque = 0;
    int yellow = 0;
    int orange = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            ++opaque;
            box |= QRect(x, y, 1, 1);
            if (c.hsvSaturation() <= 150 || c.value() <= 180)
                continue;
            if (c.hsvHue() >= 45 && c.hsvHue() <= 65)
                ++yellow;
            else if (c.hsvHue() >= 15 && c.hsvHue() < 45)
                ++orange;
        }
    }
    // The body is yellow; outline, windows and wheels take the rest.
    QVERIFY2(
        yellow * 3 > opaque && yellow > 5 * orange,
        qPrintable(QStringLiteral("%1 yellow and %2 orange of %3 opaque pixels").arg(yellow).arg(orange).arg(opaque)));
    QCOMPARE(box.bottom(), 31);
    QVERIFY2(std::abs(box.left() + box.right() + 1 - 32) <= 1, "the car is centred on the anchor");
    QVERIFY2(box.width() > box.height(), "a car seen from the side, not a pin");
}

void tst_Resources::styleSheetAppliesWithoutWarnings_data()
{
    QTest::addColumn<bool>("bundled");
    QTest::addColumn<QString>("broken");
    QTest::newRow("bundled sheet") << true << QString();
    // Shows that a sheet Qt cannot read does make it warn here.
    QTest::newRow("unreadable sheet") << false << QStringLiteral("QLabel { color: white; } } QMenu {");
}

void tst_Resources::styleSheetAppliesWithoutWarnings()
{
    QFETCH(bool, bundled);
    QFETCH(QString, broken);
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    qApp->setStyleSheet(bundled ? sheet : broken);

    // Qt reads the application's sheet the first time a widget is polished.
    QWidget window;
    window.resize(400, 300);
    auto *label = new QLabel(QStringLiteral("12:34"), &window);
    label->setObjectName(QStringLiteral("timeLabel"));
    auto *speed = new QLabel(QStringLiteral("88"), &window);
    speed->setObjectName(QStringLiteral("speedLabel"));
    auto *check = new QCheckBox(&window);
    check->setObjectName(QStringLiteral("listAll"));
    check->setTristate(true);
    check->setCheckState(Qt::PartiallyChecked);
    auto *button = new QPushButton(QStringLiteral("OK"), &window);
    button->setObjectName(QStringLiteral("normalButton"));
    auto *tool = new QToolButton(&window);
    tool->setObjectName(QStringLiteral("trashButton"));
    auto *table = new QTableWidget(30, 2, &window);
    new TQSlider(&window);
    new QMenu(&window);
    const QImage shot = window.grab().toImage();
    qInstallMessageHandler(previous);

    QVERIFY2(!shot.isNull(), "the styled widgets must paint");
    QVERIFY2(table->verticalScrollBar() != nullptr, "the table must have a scroll bar to style");
    if (!bundled) {
        QVERIFY2(!capturedWarnings.isEmpty(), "Qt must warn about a sheet it cannot parse");
        return;
    }
    QVERIFY2(capturedWarnings.isEmpty(),
             qPrintable(QStringLiteral("applying the sheet warned: ") + capturedWarnings.join(QStringLiteral(" | "))));
}

void tst_Resources::styleSheetRuleCount()
{
    const QVector<ParsedRule> rules = parseRules(sheet);
    QCOMPARE(rules.size(), int(sizeof(kStyleRules) / sizeof(kStyleRules[0])));
    QCOMPARE(rules.size(), 73);
}

void tst_Resources::styleSheetRules_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("declarations");
    int index = 0;
    for (const StyleRule &rule : kStyleRules) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(index).arg(QLatin1String(rule.selector))))
            << index << QString::fromLatin1(rule.selector) << splitDeclarations(QString::fromLatin1(rule.declarations));
        ++index;
    }
}

void tst_Resources::styleSheetRules()
{
    QFETCH(int, index);
    QFETCH(QString, selector);
    QFETCH(QStringList, declarations);
    const QVector<ParsedRule> rules = parseRules(sheet);
    QVERIFY2(index < rules.size(), "the sheet ends before this rule");
    QCOMPARE(rules.at(index).selector, selector);
    QCOMPARE(rules.at(index).declarations, declarations);
}

void tst_Resources::styleSheetPicturesResolve()
{
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    QStringList paths;
    for (auto it = url.globalMatch(sheet); it.hasNext();)
        paths << it.next().captured(1).trimmed();
    paths.removeDuplicates();
    QCOMPARE(paths.size(), 10);
    for (const QString &path : qAsConst(paths))
        QVERIFY2(!QImage(path).isNull(), qPrintable(path + QStringLiteral(" named by the sheet is not bundled")));
}

void tst_Resources::sliderPlayedPart_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("playing") << false << true << QColor(0xFF, 0x99, 0x33);
    QTest::newRow("muted") << true << true << QColor(Qt::white);
    QTest::newRow("disabled") << false << false << QColor(0xDD, 0xDD, 0xDD);
}

void tst_Resources::sliderPlayedPart()
{
    QFETCH(bool, muted);
    QFETCH(bool, enabled);
    QFETCH(QColor, expected);
    qApp->setStyleSheet(sheet);
    TQSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(200, 24);
    slider.setEnabled(enabled);

    // The volume slider flips the property back and forth and re-applies the
    // style each time; the colour must follow the last setting.
    for (bool value : {!muted, muted}) {
        slider.setProperty("muted", value);
        slider.style()->unpolish(&slider);
        slider.style()->polish(&slider);
    }
    const QImage shot = slider.grab().toImage();
    const QColor played = shot.pixelColor(shot.width() / 5, shot.height() / 2);
    QVERIFY2(played == expected,
             qPrintable(QStringLiteral("played part is %1, expected %2").arg(played.name(), expected.name())));
}

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
