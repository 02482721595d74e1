#include "platform/fs/FsFaults.h"

namespace {

FsFaults::Hook& hook()
{
    static FsFaults::Hook h;
    return h;
}

} // namespace

void FsFaults::SetHook(Hook h)
{
    hook() = std::move(h);
}

int FsFaults::At(Step step, const QString& path)
{
    return hook() ? hook()(step, path) : 0;
}
