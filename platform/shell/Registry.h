#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

// The few registry values the program reads, answered from Linux:
//   HKLM\Software\Microsoft\Internet Explorer\Version  the embedded web engine's version
//   HKCR\http\shell\open\command\                      the URL opener (xdg-open)
// Every other read fails. Tests may set or remove answers. Key names compare
// without regard to case, as registry paths do.
class Registry
{
public:
    static const QString BrowserVersionKey;
    static const QString BrowserCommandKey;

    // The value under a key, or nullopt when there is none.
    static std::optional<QVariant> RegRead(const QString& key);

    static void SetValueForTesting(const QString& key, std::optional<QVariant> value);
    static void ResetForTesting();
};
