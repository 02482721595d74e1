#include "platform/html/HtmlConsumedKeys.h"

#include <QString>

namespace qrx::html {
namespace {

QList<HtmlConsumedKeys::Key>& KeyList()
{
    static QList<HtmlConsumedKeys::Key> keys;
    return keys;
}

bool& AllKeys()
{
    static bool all = false;
    return all;
}

} // namespace

void HtmlConsumedKeys::Set(const QList<Key>& keys, bool all)
{
    KeyList() = keys;
    AllKeys() = all;
}

const QList<HtmlConsumedKeys::Key>& HtmlConsumedKeys::Keys()
{
    return KeyList();
}

bool HtmlConsumedKeys::All()
{
    return AllKeys();
}

bool HtmlConsumedKeys::Consumes(const QString& tag, int code, bool ctrl, bool shift, bool alt)
{
    // Form controls keep their keys.
    if (tag == QLatin1String("INPUT") || tag == QLatin1String("TEXTAREA") || tag == QLatin1String("SELECT"))
        return false;
    if (AllKeys())
        return code != 9 && code != 16 && code != 17 && code != 18;
    return KeyList().contains(Key{code, ctrl, shift, alt});
}

} // namespace qrx::html
