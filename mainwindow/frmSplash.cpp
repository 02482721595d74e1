#include "mainwindow/frmSplash.h"

#include "core/ResourceStrings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QVersionNumber>

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool)
    , m_version(new QLabel(this))
{
    setObjectName(QStringLiteral("frmSplash"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(ResourceStrings::LoadResText(11), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    m_version->setText(QStringLiteral("Version %1.%2").arg(v.majorVersion()).arg(v.minorVersion()));
    m_version->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(m_version);
    setFixedSize(420, 180);
}

QString frmSplash::VersionText() const { return m_version->text(); }

void frmSplash::ShowNow()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
    show();
    repaint();
}
