// Draws the main window's toolbar images into PNG files, 16 and 32 pixels
// square. Run once when an image changes:
//   cmake --build build --target draw_toolbar_icons
//   QT_QPA_PLATFORM=offscreen build/bin/draw_toolbar_icons mainwindow/icons
#include <QGuiApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Every image is drawn on a 16 by 16 grid and scaled.
using Draw = std::function<void(QPainter&)>;

// Shades shared by several images; changing one recolours every image that uses it. QColor is a
// plain value, so these can be built before the application object exists.
const QColor kInk(40, 48, 64);
const QColor kPaper(252, 252, 246);
const QColor kBlue(40, 110, 200);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 50, 40);
const QColor kYellow(240, 196, 60);

// The width is in grid units and scales with the image: 1.0 covers one pixel at 16 and two at 32.
// The round cap adds half the width beyond each end of a line.
QPen Pen(const QColor& c, double w = 1.0)
{
    QPen p(c, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// The top right corner is cut off by 3 units, so r must be wider and higher than that. For "New"
// the top edge runs from x = 3 to 10 and the cut ends at (13, 4.5). The ink pen and paper brush
// stay set on the painter afterwards.
void Sheet(QPainter& p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(path);
}

// The helper line starts at the tip, so both strokes of the head start there too, 40 degrees
// either side of the shaft. For (3, 8) to (13, 8) the angle is 180, the strokes point to 220 and
// 140, and they end near (9.6, 10.9) and (9.6, 5.1). The two points must differ, since the
// direction comes from them.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c)
{
    p.setPen(Pen(c, 2.0));
    p.drawLine(from, to);
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(4.5);
    a.setAngle(line.angle() + 40);
    QLineF b = line;
    b.setLength(4.5);
    b.setAngle(line.angle() - 40);
    p.drawLine(a);
    p.drawLine(b);
}

// y is the middle of a stroke 2 units thick: 14 covers 13 to 15.
void Bar(QPainter& p, double y, const QColor& c)
{
    p.setPen(Pen(c, 2.0));
    p.drawLine(QPointF(3, y), QPointF(13, y));
}

// px counts grid units, so 13 becomes 26 pixels in the larger image, whatever the screen
// resolution. Where the font is not installed Qt substitutes another, and the glyph changes with
// it.
void Letter(QPainter& p, const QString& text, const QColor& c, int px)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// The title strip goes on after the frame and covers its top. Edges at half units keep the outline
// sharp: a 1-unit pen centred on 1.5 fills exactly 1 to 2.
void Window(QPainter& p, QRectF r)
{
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setBrush(kBlue);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 2.5));
}

// The first member of each pair becomes the file name, so it must be unique. Within an image later
// shapes cover earlier ones, so the order of the calls matters; anything outside 0 to 16 is cut
// off.
std::vector<std::pair<const char*, Draw>> Images()
{
    return {
        {"New",
         [](QPainter& p) {
             Sheet(p, QRectF(3, 1.5, 10, 13));
             p.setPen(Pen(kYellow, 1.5));
             p.drawLine(QPointF(11, 9), QPointF(15, 13));
             p.drawLine(QPointF(15, 9), QPointF(11, 13));
         }},
        {"Open",
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kYellow.darker(115));
             p.drawRect(QRectF(1.5, 4.5, 11, 9));
             // The slanted front shares its lower edge, 1.5 to 12.5 at y = 13.5, with the darker
             // back.
             QPolygonF flap({QPointF(3.5, 7.5), QPointF(15, 7.5), QPointF(12.5, 13.5), QPointF(1.5, 13.5)});
             p.setBrush(kYellow);
             p.drawPolygon(flap);
         }},
        {"Save",
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
             p.setBrush(kPaper);
             p.drawRect(QRectF(4, 1.5, 8, 5));
             p.setBrush(QColor(200, 205, 215));
             p.drawRect(QRectF(4, 9.5, 8, 5));
         }},
        {"Print",
         [](QPainter& p) {
             Sheet(p, QRectF(4, 1.5, 8, 6));
             p.setPen(Pen(kInk));
             p.setBrush(QColor(180, 186, 196));
             p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
             // Drawn last to cover the lower part of the body, which ends at 12.5, and to stick
             // out below it to 14.5.
             p.setBrush(kPaper);
             p.drawRect(QRectF(4, 10.5, 8, 4));
         }},
        {"Cut",
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1.2));
             p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
             p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
             p.setBrush(Qt::NoBrush);
             p.setPen(Pen(kRed, 1.5));
             p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
             p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
         }},
        {"Copy",
         [](QPainter& p) {
             Sheet(p, QRectF(1.5, 1.5, 8, 10));
             Sheet(p, QRectF(6.5, 4.5, 8, 10));
         }},
        {"Paste",
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(QColor(190, 140, 80));
             p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
             p.setBrush(QColor(200, 205, 215));
             p.drawRect(QRectF(4, 1.5, 5, 2.5));
             Sheet(p, QRectF(7.5, 6.5, 7, 8));
         }},
        {"Undo",
         [](QPainter& p) {
             p.setPen(Pen(kBlue, 2.0));
             p.setBrush(Qt::NoBrush);
             // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
             // This one starts at the bottom and turns 230 degrees to 140, near (5, 5.6), where
             // the arrow head hides its end.
             p.drawArc(QRectF(4, 4, 9, 9), -90 * 16, 230 * 16);
             p.setBrush(kBlue);
             p.setPen(Pen(kBlue));
             p.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(7, 2), QPointF(7, 9)}));
         }},
        {"Redo",
         [](QPainter& p) {
             p.setPen(Pen(kBlue, 2.0));
             p.setBrush(Qt::NoBrush);
             // The mirror image of "Undo" about x = 8: the negative span turns clockwise, and each
             // x of the head is 16 minus its counterpart.
             p.drawArc(QRectF(3, 4, 9, 9), -90 * 16, -230 * 16);
             p.setBrush(kBlue);
             p.setPen(Pen(kBlue));
             p.drawPolygon(QPolygonF({QPointF(14.5, 5.5), QPointF(9, 2), QPointF(9, 9)}));
         }},
        {"Arw08lt", [](QPainter& p) { Arrow(p, QPointF(13, 8), QPointF(3, 8), kGreen); }},
        {"Arw08rt", [](QPainter& p) { Arrow(p, QPointF(3, 8), QPointF(13, 8), kGreen); }},
        {"Arw08dn", [](QPainter& p) { Arrow(p, QPointF(8, 2), QPointF(8, 13), kGreen); }},
        {"Arw08up", [](QPainter& p) { Arrow(p, QPointF(8, 14), QPointF(8, 3), kGreen); }},
        {"ArwDnEnd",
         [](QPainter& p) {
             // The tip stops at 11 and its round cap at 12, which leaves a gap of one unit above
             // the bar.
             Arrow(p, QPointF(8, 1.5), QPointF(8, 11), kGreen);
             Bar(p, 14, kInk);
         }},
        {"ArwUpEnd",
         [](QPainter& p) {
             Arrow(p, QPointF(8, 14.5), QPointF(8, 5), kGreen);
             Bar(p, 2, kInk);
         }},
        {"LeftPane",
         [](QPainter& p) {
             Window(p, QRectF(1.5, 1.5, 13, 13));
             p.setPen(Pen(kInk));
             p.setBrush(QColor(170, 200, 235));
             // Starts at y = 4, where the title strip ends (1.5 + 2.5), and reaches the frame's
             // bottom at 14.5.
             p.drawRect(QRectF(1.5, 4, 5, 10.5));
         }},
        {"Web",
         [](QPainter& p) {
             p.setPen(Pen(kBlue, 1.2));
             p.setBrush(QColor(210, 230, 250));
             p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(8, 8), 3, 6.5);
             p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
             // At 3.5 units from the centre the circle is about 5.5 wide on either side, so 3 to
             // 13 just meets its outline.
             p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
             p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
         }},
        {"TreePlus",
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.drawLine(QPointF(4, 2), QPointF(4, 13));
             p.drawLine(QPointF(4, 7), QPointF(8, 7));
             p.drawLine(QPointF(4, 13), QPointF(8, 13));
             p.setBrush(kPaper);
             p.drawRect(QRectF(8.5, 3.5, 6, 6));
             p.setPen(Pen(kGreen, 1.5));
             p.drawLine(QPointF(11.5, 4.8), QPointF(11.5, 8.2));
             p.drawLine(QPointF(9.8, 6.5), QPointF(13.2, 6.5));
         }},
        {"Stop",
         [](QPainter& p) {
             // Half the length of the upright and level sides: 2.2 makes them 4.4 long, from 5.8
             // to 10.2. The corners below go round in order; out of order the polygon would cross
             // itself.
             const double k = 2.2;
             QPolygonF oct;
             for (QPointF q : {QPointF(8 - k, 1.5), QPointF(8 + k, 1.5), QPointF(14.5, 8 - k), QPointF(14.5, 8 + k),
                               QPointF(8 + k, 14.5), QPointF(8 - k, 14.5), QPointF(1.5, 8 + k), QPointF(1.5, 8 - k)})
                 oct << q;
             p.setPen(Pen(kRed.darker(130)));
             p.setBrush(kRed);
             p.drawPolygon(oct);
             p.setPen(Pen(Qt::white, 1.8));
             p.drawLine(QPointF(5, 8), QPointF(11, 8));
         }},
        {"WinTileH",
         [](QPainter& p) {
             Window(p, QRectF(1.5, 1.5, 13, 6));
             Window(p, QRectF(1.5, 8.5, 13, 6));
         }},
        {"WinTileV",
         [](QPainter& p) {
             Window(p, QRectF(1.5, 1.5, 6, 13));
             Window(p, QRectF(8.5, 1.5, 6, 13));
         }},
        {"ScrollIntoView",
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kPaper);
             p.drawRect(QRectF(1.5, 1.5, 10, 13));
             p.setBrush(QColor(255, 220, 120));
             p.drawRect(QRectF(3, 6.5, 7, 3));
             p.setBrush(QColor(200, 205, 215));
             p.drawRect(QRectF(12.5, 1.5, 2, 13));
             p.setBrush(kInk);
             // The thumb spans 5.5 to 10.5 and the highlighted row 6.5 to 9.5, so both are centred
             // on y = 8.
             p.drawRect(QRectF(12.5, 5.5, 2, 5));
         }},
        {"LetterA", [](QPainter& p) { Letter(p, QStringLiteral("A"), kBlue, 13); }},
        {"lt", [](QPainter& p) { Letter(p, QStringLiteral("<"), kInk, 14); }},
    };
}

} // namespace

// Stops at the first image that cannot be written and returns 1; files already written stay. The
// output folder must exist, as saving does not create it.
int main(int argc, char* argv[])
{
    // Fonts need the application object, so it comes before any drawing.
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    for (const auto& [name, draw] : Images()) {
        for (int size : {16, 32}) {
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised pixels; without this the background would be
            // random.
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(size / 16.0, size / 16.0);
            draw(p);
            // The painter must let go of the image before it is saved.
            p.end();
            const QString file = out.filePath(QString::fromLatin1(name)
                                              + (size == 32 ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
            if (!image.save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
