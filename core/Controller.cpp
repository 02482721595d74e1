/*
 * Reaches the running controller and words its texts, falling back to the built-in table so that
 * messages work without a controller.
 */
#include "core/Controller.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"

Manager* Controller()
{
    return GlobalModule::gManager.get();
}

QString TextNamingFile(const QString& text, const QString& path)
{
    // The line break is a lone carriage return.
    return text + QLatin1Char('\r') + UiText(UiTextId::File) + path;
}

QString UiText(UiTextId id)
{
    Manager* m = Controller();
    return m ? m->GetUiText(id) : ResourceStrings::LoadResText(id);
}
