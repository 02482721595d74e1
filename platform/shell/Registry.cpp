#include "platform/shell/Registry.h"

#include <QStandardPaths>

#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <dlfcn.h>

const QString Registry::BrowserVersionKey = QStringLiteral("HKLM\\Software\\Microsoft\\Internet Explorer\\Version");
const QString Registry::BrowserCommandKey = QStringLiteral("HKCR\\http\\shell\\open\\command\\");

namespace {

// Injected answers; a null optional stands for a removed value.
QHash<QString, std::optional<QVariant>>& overrides()
{
    static QHash<QString, std::optional<QVariant>> o;
    return o;
}

QString norm(const QString& key)
{
    return key.toCaseFolded();
}

// The web engine's version at run time when the program links the engine, else
// the version it was built against (programs without the engine, tests).
QString webEngineVersion()
{
    using Fn = const char* (*)();
    if (auto fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "_Z17qWebEngineVersionv")))
        return QString::fromLatin1(fn());
    return QStringLiteral(QTWEBENGINECORE_VERSION_STR);
}

} // namespace

std::optional<QVariant> Registry::RegRead(const QString& key)
{
    const auto it = overrides().constFind(norm(key));
    if (it != overrides().cend())
        return *it;
    if (norm(key) == norm(BrowserVersionKey))
        return QVariant(webEngineVersion());
    if (norm(key) == norm(BrowserCommandKey)) {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return std::nullopt;
        return QVariant(opener);
    }
    return std::nullopt;
}

void Registry::SetValueForTesting(const QString& key, std::optional<QVariant> value)
{
    overrides().insert(norm(key), std::move(value));
}

void Registry::ResetForTesting()
{
    overrides().clear();
}
