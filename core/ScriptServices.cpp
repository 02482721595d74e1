/*
 * Keeps the one installed scripting implementation in a function-local static that owns it;
 * installing another destroys the one before.
 */
#include "core/ScriptServices.h"

namespace {

std::unique_ptr<ScriptServices>& Slot()
{
    static std::unique_ptr<ScriptServices> services;
    return services;
}

} // namespace

void ScriptServices::Install(std::unique_ptr<ScriptServices> services)
{
    Slot() = std::move(services);
}

ScriptServices* ScriptServices::Installed()
{
    return Slot().get();
}

void ScriptServices::Uninstall()
{
    Slot().reset();
}
