#include "mainwindow/DialogPlacement.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "platform/ui/Twips.h"

#include <QWidget>

namespace {
constexpr int kDefault = 1000;
}

void DialogPlacement::Restore(QWidget* dialog, const QString& settingsObject)
{
    Manager* m = GlobalModule::gManager.get();
    if (!m || !dialog)
        return;
    const auto form = m->GetSettingsObject(settingsObject, true);
    const int left = m->GetParamLong(form, QStringLiteral("Left"), kDefault);
    const int top = m->GetParamLong(form, QStringLiteral("Top"), kDefault);
    dialog->move(Twips::ToPixels(left), Twips::ToPixels(top));
}

void DialogPlacement::Store(QWidget* dialog, const QString& settingsObject)
{
    Manager* m = GlobalModule::gManager.get();
    if (!m || !dialog || dialog->isMinimized() || dialog->isMaximized())
        return;
    const auto form = m->GetSettingsObject(settingsObject, true);
    const QPoint at = dialog->pos();
    const int left = m->GetParamLong(form, QStringLiteral("Left"), kDefault);
    const int top = m->GetParamLong(form, QStringLiteral("Top"), kDefault);
    m->SetParamLong(form, QStringLiteral("Left"), Twips::FromPixels(at.x(), left));
    m->SetParamLong(form, QStringLiteral("Top"), Twips::FromPixels(at.y(), top));
}
