// Draws the interface's pictures as PNG files at build time, so that no
// binary artwork lives in the repository.
//
//   draw_icons OUTDIR NAME...
//
// Writes OUTDIR/NAME.png for every NAME. The build lists the names it
// bundles; a name this program cannot draw, or a picture it draws that the
// build does not ask for, fails the run so that the two lists never drift.
// Text needs a font: without any installed font the run fails rather than
// writing title pictures without their words.

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStringList>
#include <QtMath>

namespace {

// Most pictures sit on the dark #31334A panels, so they are drawn light.
const QColor ink(0xFF, 0xFF, 0xFF);
const QColor dimInk(0x80, 0x84, 0xA8);
const QColor accent(0xFF, 0x99, 0x33);
const QColor panel(0x31, 0x33, 0x4A);
const QColor alarm(0xE5, 0x39, 0x35);

using DrawFn = std::function<void(QPainter &, const QSizeF &)>;

struct Picture {
    QSize size;
    DrawFn draw;
};

QPen strokePen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QFont uiFont(bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    return font;
}

// The largest pixel size up to maxPixels at which every line fits the box.
QFont fittedFont(const QStringList &lines, const QRectF &box, int maxPixels, bool bold)
{
    QFont font = uiFont(bold);
    for (int pixels = maxPixels; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        bool fits = metrics.height() * lines.size() <= box.height() + 1.0;
        for (const QString &line : lines)
            fits = fits && metrics.horizontalAdvance(line) <= box.width();
        if (fits)
            return font;
    }
    font.setPixelSize(6);
    return font;
}

void drawText(QPainter &p, const QRectF &box, const QString &text, int maxPixels, bool bold, const QColor &color,
              Qt::Alignment align)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    p.save();
    p.setFont(fittedFont(lines, box, maxPixels, bold));
    p.setPen(color);
    p.drawText(box, int(align), text);
    p.restore();
}

// A title picture: its word, left-aligned and centred vertically.
DrawFn title(const QString &word)
{
    return [word](QPainter &p, const QSizeF &s) {
        drawText(p, QRectF(QPointF(0, 0), s), word, 13, true, ink, Qt::AlignLeft | Qt::AlignVCenter);
    };
}

void logo(QPainter &p, const QSizeF &s)
{
    drawText(p, QRectF(0, 0, s.width(), s.height() - 4), QStringLiteral("HELVARO"), 17, true, ink, Qt::AlignCenter);
    p.fillRect(QRectF(s.width() * 0.3, s.height() - 3, s.width() * 0.4, 2), accent);
}

// A map pin whose round head has the given radius and whose tip is at `tip`.
QPainterPath pinPath(QPointF tip, qreal radius)
{
    const QPointF centre(tip.x(), tip.y() - 2.2 * radius);
    // The outline leaves the head where lines from the tip touch it.
    const qreal half = qRadiansToDegrees(std::acos(1.0 / 2.2));
    QPainterPath path(tip);
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -90.0 + half,
               360.0 - 2 * half);
    path.closeSubpath();
    return path;
}

void pin(QPainter &p, QPointF tip, qreal radius, const QColor &fill)
{
    p.setPen(strokePen(panel, 1.5));
    p.setBrush(fill);
    p.drawPath(pinPath(tip, radius));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(tip.x(), tip.y() - 2.2 * radius), radius * 0.4, radius * 0.4);
}

// The car on the map: a small yellow car seen from the side, its wheels on
// the bottom row and centred, since the page puts the picture's bottom centre
// on the position.
void mapPosition(QPainter &p, const QSizeF &s)
{
    const QColor yellow(0xFF, 0xD2, 0x1F);
    const QColor glass(0xCF, 0xE8, 0xFF);
    const QColor tyre(0x22, 0x22, 0x28);
    const qreal mid = s.width() / 2;
    const qreal ground = s.height();
    const qreal wheel = 3.8;
    const qreal axle = ground - wheel - 0.2;
    p.setPen(strokePen(panel, 1.2));
    p.setBrush(yellow);
    QPainterPath cabin;
    cabin.moveTo(mid - 8.5, axle - 8.5);
    cabin.lineTo(mid - 5.5, axle - 16.5);
    cabin.lineTo(mid + 5.5, axle - 16.5);
    cabin.lineTo(mid + 8.5, axle - 8.5);
    cabin.closeSubpath();
    p.drawPath(cabin);
    p.drawRoundedRect(QRectF(mid - 14.5, axle - 9.0, 29.0, 9.5), 3.0, 3.0);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawPolygon(QPolygonF({QPointF(mid - 6.8, axle - 9.5), QPointF(mid - 4.6, axle - 15.2),
                             QPointF(mid - 0.8, axle - 15.2), QPointF(mid - 0.8, axle - 9.5)}));
    p.drawPolygon(QPolygonF({QPointF(mid + 0.8, axle - 9.5), QPointF(mid + 0.8, axle - 15.2),
                             QPointF(mid + 4.6, axle - 15.2), QPointF(mid + 6.8, axle - 9.5)}));
    for (const qreal x : {mid - 7.5, mid + 7.5}) {
        p.setPen(strokePen(panel, 0.8));
        p.setBrush(tyre);
        p.drawEllipse(QPointF(x, axle), wheel, wheel);
        p.setPen(Qt::NoPen);
        p.setBrush(dimInk);
        p.drawEllipse(QPointF(x, axle), 1.5, 1.5);
    }
}

// The no-GPS picture: a crossed-out marker beside the message.
DrawFn noGps(const QString &message)
{
    return [message](QPainter &p, const QSizeF &s) {
        const qreal side = s.height();
        pin(p, QPointF(side / 2, side - 3), 9.0, dimInk);
        p.setPen(strokePen(panel, 5));
        p.drawLine(QPointF(6, 5), QPointF(side - 6, side - 5));
        p.setPen(strokePen(alarm, 2.5));
        p.drawLine(QPointF(6, 5), QPointF(side - 6, side - 5));
        drawText(p, QRectF(side + 2, 0, s.width() - side - 3, s.height()), message, 13, true, QColor(0xDD, 0xDD, 0xDD),
                 Qt::AlignLeft | Qt::AlignVCenter);
    };
}

void magnifier(QPainter &p, QPointF centre, qreal radius, qreal width, const QColor &line, const QBrush &lens)
{
    const qreal d = radius / std::sqrt(2.0);
    p.setPen(strokePen(line, width * 1.6));
    p.drawLine(centre + QPointF(d, d), centre + QPointF(2.1 * d, 2.1 * d));
    p.setPen(strokePen(line, width));
    p.setBrush(lens);
    p.drawEllipse(centre, radius, radius);
}

void cursorMagnify(QPainter &p, const QSizeF &)
{
    // Black outline and white lens read on light and dark video alike.
    magnifier(p, QPointF(6.5, 6.5), 4.5, 1.5, Qt::black, Qt::white);
    p.setPen(strokePen(Qt::black, 1.2));
    p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
    p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
}

enum class ZoomMark { In, Out };

DrawFn zoom(ZoomMark mark)
{
    return [mark](QPainter &p, const QSizeF &) {
        const QPointF c(15, 15);
        magnifier(p, c, 10, 2.5, ink, Qt::NoBrush);
        p.setPen(strokePen(ink, 2.5));
        p.drawLine(c - QPointF(5, 0), c + QPointF(5, 0));
        if (mark == ZoomMark::In)
            p.drawLine(c - QPointF(0, 5), c + QPointF(0, 5));
    };
}

void zoomOriginal(QPainter &p, const QSizeF &s)
{
    // Corner brackets of a frame around "1:1": back to the picture's own size.
    p.setPen(strokePen(ink, 2.5));
    const qreal a = 3, b = s.width() - 3, l = 8;
    const QPointF corners[] = {{a, a}, {b, a}, {b, b}, {a, b}};
    for (const QPointF &c : corners) {
        const qreal dx = c.x() == a ? l : -l;
        const qreal dy = c.y() == a ? l : -l;
        p.drawLine(c, c + QPointF(dx, 0));
        p.drawLine(c, c + QPointF(0, dy));
    }
    drawText(p, QRectF(6, 6, s.width() - 12, s.height() - 12), QStringLiteral("1:1"), 13, true, ink, Qt::AlignCenter);
}

QPolygonF triangle(QPointF a, QPointF b, QPointF c)
{
    return QPolygonF(QVector<QPointF> {a, b, c});
}

void playPauseRing(QPainter &p, const QSizeF &s)
{
    p.setPen(strokePen(ink, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(s.width() / 2, s.height() / 2), s.width() / 2 - 2.5, s.height() / 2 - 2.5);
}

void drawPlay(QPainter &p, const QSizeF &s)
{
    playPauseRing(p, s);
    p.setPen(strokePen(ink, 2));
    p.setBrush(ink);
    p.drawPolygon(triangle({24, 18}, {24, 44}, {45, 31}));
}

void drawPause(QPainter &p, const QSizeF &s)
{
    playPauseRing(p, s);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(21, 19, 7, 24), 1.5, 1.5);
    p.drawRoundedRect(QRectF(34, 19, 7, 24), 1.5, 1.5);
}

void filled(QPainter &p)
{
    p.setPen(strokePen(ink, 1));
    p.setBrush(ink);
}

void skipPrevious(QPainter &p, const QSizeF &)
{
    filled(p);
    p.drawRect(QRectF(6, 5, 2, 12));
    p.drawPolygon(triangle({19, 5}, {19, 17}, {9.5, 11}));
}

void drawStop(QPainter &p, const QSizeF &)
{
    filled(p);
    p.drawRect(QRectF(8, 6, 10, 10));
}

void fastForward(QPainter &p, const QSizeF &)
{
    filled(p);
    p.drawPolygon(triangle({4, 5}, {4, 17}, {13, 11}));
    p.drawPolygon(triangle({13, 5}, {13, 17}, {22, 11}));
}

void skipNext(QPainter &p, const QSizeF &)
{
    filled(p);
    p.drawPolygon(triangle({7, 5}, {7, 17}, {16.5, 11}));
    p.drawRect(QRectF(18, 5, 2, 12));
}

void capture(QPainter &p, const QSizeF &)
{
    // A camera: body, viewfinder bump and lens.
    p.setPen(strokePen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 5, 20, 12), 2, 2);
    p.drawPath(body);
    p.drawLine(QPointF(8, 5), QPointF(9.5, 2));
    p.drawLine(QPointF(9.5, 2), QPointF(14.5, 2));
    p.drawLine(QPointF(14.5, 2), QPointF(16, 5));
    p.drawEllipse(QPointF(12, 11), 3.6, 3.6);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(18.5, 7.8), 0.9, 0.9);
}

void contrast(QPainter &p, const QSizeF &)
{
    const QPointF c(12, 9.5);
    const qreal r = 7.5;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPainterPath half;
    half.moveTo(c);
    half.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90, 180);
    half.closeSubpath();
    p.drawPath(half);
    p.setPen(strokePen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
}

void speed(QPainter &p, const QSizeF &)
{
    // A speedometer: the upper arc of a dial with its needle.
    const QPointF c(10.5, 12);
    const qreal r = 8.5;
    p.setPen(strokePen(ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -20 * 16, 220 * 16);
    p.setPen(strokePen(accent, 1.8));
    p.drawLine(c, c + QPointF(4.5, -4.5));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(c, 1.6, 1.6);
}

void speaker(QPainter &p)
{
    filled(p);
    QPolygonF cone;
    cone << QPointF(2, 6) << QPointF(5, 6) << QPointF(9, 2.5) << QPointF(9, 14.5) << QPointF(5, 11) << QPointF(2, 11);
    p.drawPolygon(cone);
}

void volumeOn(QPainter &p, const QSizeF &)
{
    speaker(p);
    p.setPen(strokePen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6, 5, 7, 7), -50 * 16, 100 * 16);
    p.drawArc(QRectF(4, 2, 13, 13), -50 * 16, 100 * 16);
}

void volumeOff(QPainter &p, const QSizeF &)
{
    speaker(p);
    p.setPen(strokePen(ink, 1.6));
    p.drawLine(QPointF(12, 6), QPointF(17, 11));
    p.drawLine(QPointF(17, 6), QPointF(12, 11));
}

DrawFn toggle(bool on)
{
    return [on](QPainter &p, const QSizeF &) {
        const QRectF track(2, 5, 30, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(on ? accent : QColor(0x6A, 0x6E, 0x90));
        p.drawRoundedRect(track, 7, 7);
        p.setBrush(ink);
        p.drawEllipse(QPointF(on ? 25 : 9, 12), 5.5, 5.5);
    };
}

void folderOpen(QPainter &p, const QSizeF &)
{
    const QColor folder(0xFF, 0xC1, 0x5E);
    p.setPen(strokePen(folder, 1.2));
    p.setBrush(Qt::NoBrush);
    QPolygonF back;
    back << QPointF(1.5, 13.5) << QPointF(1.5, 3) << QPointF(5.5, 3) << QPointF(7, 4.5) << QPointF(12.5, 4.5)
         << QPointF(12.5, 7);
    p.drawPolyline(back);
    p.setBrush(folder);
    QPolygonF front;
    front << QPointF(1.5, 13.5) << QPointF(4, 7) << QPointF(15, 7) << QPointF(12.5, 13.5);
    p.drawPolygon(front);
}

void bin(QPainter &p, const QRectF &box, const QColor &color, qreal width)
{
    // A lid with its handle over a tapered can with three slats.
    const qreal w = box.width(), h = box.height();
    p.setPen(strokePen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawLine(box.topLeft() + QPointF(0, h * 0.18), box.topLeft() + QPointF(w, h * 0.18));
    p.drawLine(box.topLeft() + QPointF(w * 0.35, h * 0.18), box.topLeft() + QPointF(w * 0.35, 0));
    p.drawLine(box.topLeft() + QPointF(w * 0.35, 0), box.topLeft() + QPointF(w * 0.65, 0));
    p.drawLine(box.topLeft() + QPointF(w * 0.65, 0), box.topLeft() + QPointF(w * 0.65, h * 0.18));
    QPolygonF can;
    can << box.topLeft() + QPointF(w * 0.1, h * 0.3) << box.topLeft() + QPointF(w * 0.2, h)
        << box.topLeft() + QPointF(w * 0.8, h) << box.topLeft() + QPointF(w * 0.9, h * 0.3);
    p.drawPolygon(can);
    for (qreal x : {0.37, 0.5, 0.63})
        p.drawLine(box.topLeft() + QPointF(w * x, h * 0.45), box.topLeft() + QPointF(w * x, h * 0.85));
}

void trashSmall(QPainter &p, const QSizeF &)
{
    bin(p, QRectF(2.5, 1.5, 11, 13), ink, 1.2);
}

DrawFn trashLarge(bool enabled)
{
    return [enabled](QPainter &p, const QSizeF &) { bin(p, QRectF(9, 5, 16, 19), enabled ? ink : dimInk, 1.8); };
}

void language(QPainter &p, const QSizeF &)
{
    // A globe: outline, one meridian and the equator.
    const QPointF c(8, 8);
    p.setPen(strokePen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 6.5, 6.5);
    p.drawEllipse(c, 3, 6.5);
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
}

void drawInfo(QPainter &p, const QSizeF &)
{
    p.setPen(strokePen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(strokePen(ink, 1.8));
    p.drawLine(QPointF(8, 7), QPointF(8, 11.5));
    p.drawPoint(QPointF(8, 4.5));
}

void minimize(QPainter &p, const QSizeF &)
{
    p.setPen(strokePen(ink, 1.6));
    p.drawLine(QPointF(3, 12.5), QPointF(13, 12.5));
}

void maximize(QPainter &p, const QSizeF &)
{
    p.setPen(strokePen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
}

void drawNormal(QPainter &p, const QSizeF &)
{
    // Two overlapping windows: back to the normal size.
    p.setPen(strokePen(ink, 1.3));
    p.setBrush(Qt::NoBrush);
    QPolygonF back;
    back << QPointF(5, 4.5) << QPointF(5, 2) << QPointF(14, 2) << QPointF(14, 11) << QPointF(11.5, 11);
    p.drawPolyline(back);
    p.drawRect(QRectF(2, 5, 9, 9));
}

void drawClose(QPainter &p, const QSizeF &)
{
    p.setPen(strokePen(ink, 1.6));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

DrawFn scrollArrow(bool up)
{
    // The scroll bar is light grey, so its arrows are dark.
    return [up](QPainter &p, const QSizeF &) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x60, 0x60, 0x60));
        if (up)
            p.drawPolygon(triangle({5, 16}, {19, 16}, {12, 8}));
        else
            p.drawPolygon(triangle({5, 8}, {19, 8}, {12, 16}));
    };
}

enum class Check { Off, On, Partial };

DrawFn checkBox(Check state, bool enabled)
{
    return [state, enabled](QPainter &p, const QSizeF &) {
        const QColor line = enabled ? ink : dimInk;
        const QColor fill = enabled ? accent : dimInk;
        const QRectF box(0.5, 0.5, 12, 12);
        p.setPen(QPen(state == Check::On ? fill : line, 1));
        p.setBrush(state == Check::On ? QBrush(fill) : QBrush(panel));
        p.drawRoundedRect(box, 1.5, 1.5);
        if (state == Check::On) {
            p.setPen(strokePen(enabled ? ink : panel, 1.8));
            QPolygonF tick;
            tick << QPointF(3, 6.5) << QPointF(5.5, 9) << QPointF(10, 3.5);
            p.drawPolyline(tick);
        } else if (state == Check::Partial) {
            p.setPen(Qt::NoPen);
            p.setBrush(enabled ? accent : dimInk);
            p.drawRect(QRectF(3.5, 3.5, 6, 6));
        }
    };
}

std::map<QString, Picture> pictures()
{
    return {
        {QStringLiteral("title_helvaro"), {{88, 22}, logo}},
        {QStringLiteral("title_map"), {{25, 18}, title(QStringLiteral("Map"))}},
        {QStringLiteral("title_map_en"), {{26, 18}, title(QStringLiteral("Map"))}},
        {QStringLiteral("title_map_ru"), {{72, 18}, title(QStringLiteral("Карта"))}},
        {QStringLiteral("title_list"), {{79, 18}, title(QStringLiteral("File list"))}},
        {QStringLiteral("title_list_en"), {{42, 18}, title(QStringLiteral("List"))}},
        {QStringLiteral("title_list_ru"), {{62, 18}, title(QStringLiteral("Список"))}},
        {QStringLiteral("map_off_en"), {{187, 40}, noGps(QStringLiteral("GPS signal not found"))}},
        {QStringLiteral("map_off"), {{135, 40}, noGps(QStringLiteral("GPS signal\nnot found"))}},
        {QStringLiteral("icon_map_position"), {{32, 32}, mapPosition}},
        {QStringLiteral("cursor_magnify"), {{16, 16}, cursorMagnify}},
        {QStringLiteral("icon_play"), {{62, 62}, drawPlay}},
        {QStringLiteral("icon_pause"), {{62, 62}, drawPause}},
        {QStringLiteral("icon_skip_previous"), {{26, 22}, skipPrevious}},
        {QStringLiteral("icon_stop"), {{26, 22}, drawStop}},
        {QStringLiteral("icon_fast_forward"), {{26, 22}, fastForward}},
        {QStringLiteral("icon_skip_next"), {{26, 22}, skipNext}},
        {QStringLiteral("icon_capture"), {{24, 19}, capture}},
        {QStringLiteral("icon_contrast"), {{24, 19}, contrast}},
        {QStringLiteral("icon_speed"), {{21, 17}, speed}},
        {QStringLiteral("icon_volume_on"), {{20, 17}, volumeOn}},
        {QStringLiteral("icon_volume_off"), {{20, 17}, volumeOff}},
        {QStringLiteral("switch_on"), {{34, 24}, toggle(true)}},
        {QStringLiteral("switch_off"), {{34, 24}, toggle(false)}},
        {QStringLiteral("icon_zoom_in"), {{36, 36}, zoom(ZoomMark::In)}},
        {QStringLiteral("icon_zoom_out"), {{36, 36}, zoom(ZoomMark::Out)}},
        {QStringLiteral("icon_zoom_fit"), {{36, 36}, zoomOriginal}},
        {QStringLiteral("icon_folder_open_small"), {{16, 16}, folderOpen}},
        {QStringLiteral("icon_trash"), {{16, 16}, trashSmall}},
        {QStringLiteral("icon_language"), {{16, 16}, language}},
        {QStringLiteral("icon_info"), {{16, 16}, drawInfo}},
        {QStringLiteral("icon_minimize"), {{16, 16}, minimize}},
        {QStringLiteral("icon_maximize"), {{16, 16}, maximize}},
        {QStringLiteral("icon_normal"), {{16, 16}, drawNormal}},
        {QStringLiteral("icon_close"), {{16, 16}, drawClose}},
        {QStringLiteral("icon_arrow_up"), {{24, 24}, scrollArrow(true)}},
        {QStringLiteral("icon_arrow_down"), {{24, 24}, scrollArrow(false)}},
        {QStringLiteral("icon_checked_on"), {{13, 13}, checkBox(Check::On, true)}},
        {QStringLiteral("icon_checked_off"), {{13, 13}, checkBox(Check::Off, true)}},
        {QStringLiteral("icon_checked_partial"), {{13, 13}, checkBox(Check::Partial, true)}},
        {QStringLiteral("icon_checked_disabled"), {{13, 13}, checkBox(Check::Off, false)}},
        {QStringLiteral("icon_checked_disabled_partial"), {{13, 13}, checkBox(Check::Partial, false)}},
        {QStringLiteral("icon_checked_disabled_on"), {{13, 13}, checkBox(Check::On, false)}},
        {QStringLiteral("icon_t_trash"), {{34, 29}, trashLarge(true)}},
        {QStringLiteral("icon_t_trash_disabled"), {{34, 29}, trashLarge(false)}},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: draw_icons OUTDIR NAME...\n");
        return 2;
    }
    if (QFontDatabase().families().isEmpty()) {
        std::fprintf(stderr, "draw_icons: no font installed (fonts-dejavu-core gives one)\n");
        return 1;
    }

    const std::map<QString, Picture> known = pictures();
    const QStringList wanted = args.mid(2);
    QSet<QString> unlisted;
    for (const auto &entry : known)
        unlisted.insert(entry.first);

    const QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "draw_icons: cannot create %s\n", qPrintable(args.at(1)));
        return 1;
    }
    for (const QString &name : wanted) {
        const auto it = known.find(name);
        if (it == known.end()) {
            std::fprintf(stderr, "draw_icons: no drawing for %s\n", qPrintable(name));
            return 1;
        }
        unlisted.remove(name);
        QImage image(it->second.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            it->second.draw(painter, QSizeF(it->second.size));
        }
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "draw_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (!unlisted.isEmpty()) {
        std::fprintf(stderr, "draw_icons: drawn but not bundled: %s\n",
                     qPrintable(QStringList(unlisted.values()).join(QStringLiteral(", "))));
        return 1;
    }
    return 0;
}
