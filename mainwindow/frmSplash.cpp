/*
 * Shows a fixed-size start-up window whose look is part child labels, part painting. The
 * constructor sets the size and places the labels for version, maker and note once; paintEvent
 * draws the background, icon, logo and frame behind them. ShowNow centres the window and paints it
 * without waiting for the event loop.
 */
#include "mainwindow/frmSplash.h"

#include "core/ResourceStrings.h"
#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVersionNumber>

namespace {

// The sizes here are in twips and go through Twips::ToPixels before use.
constexpr int kWidth = 5955;
constexpr int kHeight = 4065;
constexpr int kFrameLine = 20;
const QColor kBackground(160, 208, 216);
const QColor kFrame(64, 128, 216);

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Keeps QLabel from guessing at rich text, so the text appears exactly as given.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool)
    , m_version(Label(this, "lblVersion", QString()))
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(Twips::ToPixels(kWidth), Twips::ToPixels(kHeight));
    // Only the first two parts are shown: 3.2.1 becomes "Version 3.2". An empty application
    // version gives "Version 0.0".
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    m_version->setText(QStringLiteral("Version %1.%2").arg(v.majorVersion()).arg(v.minorVersion()));
    QFont versionFont(QStringLiteral("Times New Roman"));
    versionFont.setPointSizeF(13.5);
    versionFont.setBold(true);
    m_version->setFont(versionFont);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label must have its final size before the move, because its left edge is worked out from
    // its width.
    m_version->adjustSize();
    m_version->move(width() - m_version->width() - Twips::ToPixels(360), Twips::ToPixels(2280));

    QLabel* maker = Label(this, "lblMaker", QStringLiteral("Talvesk"));
    maker->move(Twips::ToPixels(360), Twips::ToPixels(3120));
    QLabel* note = Label(this, "lblNote", QStringLiteral("An XML editor that edits documents as node trees."));
    note->move(Twips::ToPixels(360), Twips::ToPixels(3480));
}

QString frmSplash::VersionText() const
{
    return m_version->text();
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon: a small node tree.
    const QRectF icon(Twips::ToPixels(360), Twips::ToPixels(480), Twips::ToPixels(720), Twips::ToPixels(720));
    p.setPen(QPen(kFrame, 2));
    // The trunk stands a quarter of the way in; the two branches leave it at 45 and 80 percent of
    // the height.
    const double x = icon.left() + icon.width() * 0.25;
    p.drawLine(QPointF(x, icon.top() + 8), QPointF(x, icon.bottom() - 4));
    for (double f : {0.45, 0.8}) {
        const double y = icon.top() + icon.height() * f;
        p.drawLine(QPointF(x, y), QPointF(icon.right() - 10, y));
        p.setBrush(Qt::white);
        // Drawn after the branch, whose end reaches two pixels under the box and is covered by it.
        p.drawRect(QRectF(icon.right() - 12, y - 5, 10, 10));
    }
    p.setBrush(kFrame);
    p.drawRect(QRectF(x - 6, icon.top(), 12, 12));
    // The logo: the product's name.
    QFont logo(QStringLiteral("DejaVu Serif"));
    logo.setPixelSize(Twips::ToPixels(720));
    logo.setBold(true);
    p.setFont(logo);
    p.setPen(QColor(24, 56, 96));
    p.drawText(QRect(Twips::ToPixels(1320), Twips::ToPixels(360), width(), Twips::ToPixels(960)),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorix"));
    // A frame of four lines along the edges.
    const int line = qMax(1, Twips::ToPixels(kFrameLine));
    p.fillRect(0, 0, width(), line, kFrame);
    p.fillRect(0, height() - line, width(), line, kFrame);
    p.fillRect(0, 0, line, height(), kFrame);
    p.fillRect(width() - line, 0, line, height(), kFrame);
}

void frmSplash::ShowNow()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        // With an available area of 1920 by 1040 at the origin and a window of 400 by 300, this is
        // (959, 519) minus (199, 149), so the window goes to (760, 370).
        move(r.center() - rect().center());
    }
    show();
    // Paints immediately, since the program may be busy loading and not return to the event loop
    // for a while.
    repaint();
}
