/*
 * Keeps one process-wide hook and hands back its answer as the errno for a step.
 */
#include "platform/fs/FsFaults.h"

#include <unistd.h>

#include <cerrno>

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

int FsFaults::Sync(int fd, const QString& path)
{
    // A real sync failure comes first; the hook is asked only after success.
    if (::fsync(fd) != 0)
        return errno;
    return At(Step::Synced, path);
}
