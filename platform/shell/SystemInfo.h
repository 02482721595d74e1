#pragma once

#include <QString>

#include <optional>

// The operating-system version as the program's platform checks see it. On
// Linux it reports the NT family with major version 10, so every modern branch
// is taken, and the distribution's name. Tests inject other versions to reach
// the older branches.
class SystemInfo
{
public:
    struct OsVersion
    {
        bool ok = false;    // false when the query failed
        int platformId = 0; // 0 Win32s, 1 Windows 9x, 2 NT family
        int major = 0;
        int minor = 0;
        QString productName; // the system's own name; empty when unknown
    };

    static OsVersion QueryOsVersion();
    static void SetOsVersionForTesting(std::optional<OsVersion> version);

    // Free bytes on the volume that holds path; -1 when unknown. Injectable.
    static qint64 BytesAvailable(const QString& path);
    static void SetBytesAvailableForTesting(std::optional<qint64 (*)(const QString&)> source);
};
