#include "mainwindow/DialogPlacement.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
constexpr int kDefault = 1000;
}

// The place stored is that of the window's inside, as the window system leaves it whatever frame
// it draws: a frame position read back after a move made before the frame was known crept up by
// a title bar at every reopening.
void DialogPlacement::Restore(QWidget* dialog, const QString& settingsObject)
{
    Manager* m = GlobalModule::gManager.get();
    if (!m || !dialog)
        return;
    const auto form = m->GetSettingsObject(settingsObject, true);
    const int left = m->GetParamLong(form, QStringLiteral("Left"), kDefault);
    const int top = m->GetParamLong(form, QStringLiteral("Top"), kDefault);
    // A place no screen shows (a screen gone since) is pulled onto the primary one.
    QList<QRect> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary)
            screens << s->availableGeometry();
    const QRect placed =
        frmMain::PullOntoScreen(QRect(QPoint(Twips::ToPixels(left), Twips::ToPixels(top)), dialog->size()), screens);
    dialog->setGeometry(QRect(placed.topLeft(), dialog->size()));
}

void DialogPlacement::Store(QWidget* dialog, const QString& settingsObject)
{
    Manager* m = GlobalModule::gManager.get();
    if (!m || !dialog || dialog->isMinimized() || dialog->isMaximized())
        return;
    const auto form = m->GetSettingsObject(settingsObject, true);
    const QPoint at = dialog->geometry().topLeft();
    const int left = m->GetParamLong(form, QStringLiteral("Left"), kDefault);
    const int top = m->GetParamLong(form, QStringLiteral("Top"), kDefault);
    m->SetParamLong(form, QStringLiteral("Left"), Twips::FromPixels(at.x(), left));
    m->SetParamLong(form, QStringLiteral("Top"), Twips::FromPixels(at.y(), top));
}
