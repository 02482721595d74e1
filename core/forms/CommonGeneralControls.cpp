// The control-binding members of CommonGeneral live with the forms, so that the
// model libraries never link a widget.

#include "core/CommonGeneral.h"

#include "core/GlobalModule.h"
#include "core/forms/ControlBinding.h"

void CommonGeneral::SaveControlsToOptions(QWidget* form)
{
    ControlBinding::SaveControlsToOptions(form, GlobalModule::Options());
}

void CommonGeneral::LoadControlsFromOptions(QWidget* form)
{
    ControlBinding::LoadControlsFromOptions(form, GlobalModule::Options());
}
