/*
 * Reports the operating system version and a volume's free space, with an injected answer taking
 * precedence until an empty optional clears it.
 */
#include "platform/shell/SystemInfo.h"

#include <QStorageInfo>
#include <QSysInfo>

namespace {
std::optional<SystemInfo::OsVersion>& injectedVersion()
{
    static std::optional<SystemInfo::OsVersion> v;
    return v;
}
std::optional<qint64 (*)(const QString&)>& injectedBytes()
{
    static std::optional<qint64 (*)(const QString&)> f;
    return f;
}
} // namespace

SystemInfo::OsVersion SystemInfo::QueryOsVersion()
{
    if (injectedVersion())
        return *injectedVersion();
    // The numbers are fixed; only the name comes from the running system.
    return OsVersion{true, 2, 10, 0, QSysInfo::prettyProductName()};
}

void SystemInfo::SetOsVersionForTesting(std::optional<OsVersion> version)
{
    injectedVersion() = std::move(version);
}

qint64 SystemInfo::BytesAvailable(const QString& path)
{
    if (injectedBytes())
        return (**injectedBytes())(path);
    const QStorageInfo info(path);
    // -1 tells an unusable path from a full volume, which gives 0.
    return info.isValid() ? info.bytesAvailable() : -1;
}

void SystemInfo::SetBytesAvailableForTesting(std::optional<qint64 (*)(const QString&)> source)
{
    injectedBytes() = source;
}
