/*
 * Paints the toolbar icons with vector calls, so no image files are needed. Icon makes a
 * transparent square, hands a painter on it to Draw, and wraps the result; Draw picks the shapes
 * by comparing the key, and Back and Forward share Arrow. Coordinates are pixels within the 24 by
 * 24 square, so another kSize would need the shapes scaled. A key that matches no branch leaves
 * the picture fully transparent.
 */
#include "browser/BrowserIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 24;

// Traces the arrow from its tip along the head's base at x = 12 and round the shaft, which spans y
// 9 to 15. Tip and tail swap between 3 and 21, mirroring the shape about the centre. The outline
// uses the caller's pen.
void Arrow(QPainter& p, bool left)
{
    QPainterPath path;
    const qreal tip = left ? 3 : 21, back = left ? 12 : 12, tail = left ? 21 : 3;
    path.moveTo(tip, 12);
    path.lineTo(back, 4);
    path.lineTo(back, 9);
    path.lineTo(tail, 9);
    path.lineTo(tail, 15);
    path.lineTo(back, 15);
    path.lineTo(back, 20);
    path.closeSubpath();
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.drawPath(path);
}

void Draw(QPainter& p, const QString& key)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x33, 0x33, 0x33), 1.5);
    p.setPen(pen);
    if (key == QLatin1String("Back")) {
        Arrow(p, true);
    } else if (key == QLatin1String("Forward")) {
        Arrow(p, false);
    } else if (key == QLatin1String("Stop")) {
        p.setBrush(QColor(0xc6, 0x28, 0x28));
        p.drawEllipse(QRectF(3, 3, 18, 18));
        // The pen changes only after the disc is drawn, so the disc keeps its dark outline and the
        // cross is white.
        p.setPen(QPen(Qt::white, 2.5));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    } else if (key == QLatin1String("Refresh")) {
        p.setPen(QPen(QColor(0x15, 0x65, 0xc0), 2.5));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock:
        // this one runs from 30 to 310 degrees and leaves an 80 degree gap on the right for the
        // arrowhead.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
        p.setBrush(QColor(0x15, 0x65, 0xc0));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(14, 2), QPointF(21, 6), QPointF(14, 10)}));
    } else if (key == QLatin1String("Home")) {
        p.setBrush(QColor(0xf5, 0xd0, 0x8a));
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 12), QPointF(19, 12), QPointF(19, 21), QPointF(5, 21),
                                 QPointF(5, 12), QPointF(2, 12)}));
        p.setBrush(QColor(0x8d, 0x5a, 0x2b));
        p.drawRect(QRectF(10, 14, 4, 7));
    } else if (key == QLatin1String("Search")) {
        p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2.5));
        p.setBrush(QColor(0xe3, 0xf2, 0xfd));
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
    } else if (key == QLatin1String("Open")) {
        p.setBrush(QColor(0xf9, 0xc7, 0x4f));
        p.drawPolygon(
            QPolygonF({QPointF(2, 6), QPointF(9, 6), QPointF(11, 8), QPointF(21, 8), QPointF(21, 19), QPointF(2, 19)}));
    } else if (key == QLatin1String("Charset")) {
        QFont f = p.font();
        // A pixel size keeps the letters in proportion to the fixed square whatever the screen's
        // resolution; a point size would vary with it.
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawRect(QRectF(2, 4, 20, 16));
        p.drawText(QRectF(2, 4, 20, 16), Qt::AlignCenter, QStringLiteral("Aa"));
    } else if (key == QLatin1String("OffLine")) {
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
        p.drawLine(QPointF(3, 12), QPointF(9, 12));
        p.drawLine(QPointF(15, 12), QPointF(21, 12));
        p.setBrush(QColor(0x9e, 0x9e, 0x9e));
        p.drawRect(QRectF(8, 8, 3, 8));
        p.drawRect(QRectF(13, 8, 3, 8));
    } else if (key == QLatin1String("XmlDocument")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 16, 20));
        QFont f = p.font();
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0xd8, 0x43, 0x15));
        p.drawText(QRectF(4, 2, 16, 20), Qt::AlignCenter, QStringLiteral("</>"));
    } else if (key == QLatin1String("Script")) {
        p.setBrush(QColor(0xff, 0xf8, 0xe1));
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setPen(QPen(QColor(0x6a, 0x1b, 0x9a), 2));
        p.drawLine(QPointF(7, 9), QPointF(17, 9));
        p.drawLine(QPointF(7, 13), QPointF(17, 13));
        p.drawLine(QPointF(7, 17), QPointF(13, 17));
    } else if (key == QLatin1String("PrintPreview")) {
        p.setBrush(QColor(0xcf, 0xd8, 0xdc));
        p.drawRect(QRectF(2, 9, 20, 9));
        // The two white sheets come after the grey body, since the lower one overlaps it from y 15
        // to 18 and would otherwise be partly covered.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 3, 12, 6));
        p.drawRect(QRectF(6, 15, 12, 6));
    }
}

} // namespace

QIcon BrowserIcons::Icon(const QString& key)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    Draw(p, key);
    // Painting must have ended before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}
