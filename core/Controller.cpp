#include "core/Controller.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"

Manager* Controller()
{
    return GlobalModule::gManager.get();
}

QString UiText(int number)
{
    Manager* m = Controller();
    return m ? m->GetUiText(number) : ResourceStrings::LoadResText(number);
}
