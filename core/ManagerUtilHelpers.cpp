#include "core/ManagerUtilHelpers.h"

#include "core/HelperLibraryError.h"
#include "core/ManagerUtil.h"
#include "platform/html/HtmlHost.h"
#include "platform/shell/ShellPath.h"

#include <QLocale>
#include <QMimeData>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

constexpr int kTabKey = 9;
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr qsizetype kMaxExtensionName = 215;

// Two hexadecimal digits, as the common services give them for 0 to 255.
// TODO(textutil): use CommonGeneral::ParseHex / Hex2Lower once they land.
int parseHexPair(QStringView pair)
{
    int v = 0;
    for (const QChar c : pair) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            return 0;
        v = v * 16 + d;
    }
    return v;
}

QString hex2Lower(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0'));
}

// The entries of a file list: local files as paths, anything else as its URL text.
QStringList fileList(const QMimeData* data)
{
    QStringList files;
    for (const QUrl& url : data->urls())
        files.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return files;
}

} // namespace

int ManagerUtilHelpers::CycleTabs(int tabCount, int selectedTab, int keyCode, int shift)
{
    if (keyCode != kTabKey || !(shift & kCtrlMask) || tabCount < 1)
        return selectedTab;
    if (shift & kShiftMask)
        return selectedTab <= 1 ? tabCount : std::min(selectedTab - 1, tabCount);
    return selectedTab >= tabCount ? 1 : std::max(selectedTab + 1, 1);
}

int ManagerUtilHelpers::FilterDigitKey(int keyCode)
{
    if (keyCode < kTabKey || (keyCode >= '0' && keyCode <= '9'))
        return keyCode;
    return 0;
}

bool ManagerUtilHelpers::IsValidExtensionName(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxExtensionName || text.startsWith(u' '))
        return false;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': case u'*': case u'/': case u':': case u'<':
        case u'>': case u'?': case u'\\': case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

bool ManagerUtilHelpers::SetClipboardText(const QString& text)
{
    try {
        return ManagerUtil::CopyUnicodeTextToClipboard(text);
    } catch (const HelperLibraryError&) {
        // The helper library is the only way to the clipboard; without it the copy fails.
        return false;
    }
}

int ManagerUtilHelpers::SjisToEuc(int sjisCode)
{
    const int h = (sjisCode >> 8) & 0xFF;
    const int l = sjisCode & 0xFF;
    const bool a = l > 158;
    int high = 2 * h;
    if (h >= 160)
        high -= a ? 352 : 353;
    else
        high -= a ? 224 : 225;
    int low = l;
    if (l <= 126)
        low -= 31;
    else if (a)
        low -= 126;
    else
        low -= 32;
    return ((high | 0x80) & 0xFF) * 256 + ((low | 0x80) & 0xFF);
}

QString ManagerUtilHelpers::JoinNonEmpty(const QString& first, const QString& second, const QString& separator)
{
    if (first.isEmpty())
        return second;
    return first + separator + second;
}

bool ManagerUtilHelpers::ParseHtmlColor(const QString& text, int& red, int& green, int& blue)
{
    if (!text.startsWith(u'#') || text.size() != 7)
        return false;
    const QStringView v(text);
    red = parseHexPair(v.mid(1, 2));
    green = parseHexPair(v.mid(3, 2));
    blue = parseHexPair(v.mid(5, 2));
    return true;
}

bool ManagerUtilHelpers::FormatHtmlColor(QString& text, int red, int green, int blue)
{
    text = u'#' + hex2Lower(red) + hex2Lower(green) + hex2Lower(blue);
    return true;
}

bool ManagerUtilHelpers::GetDroppedUrlOrText(const QMimeData* data, QString& text)
{
    if (!data)
        return false;
    if (data->hasUrls()) {
        const QStringList files = fileList(data);
        if (files.isEmpty())
            return false;
        const QString& first = files.first();
        const bool accepted = ShellPath::IsUrl(first)
            || (ShellPath::IsLocalPath(first) && ShellPath::ExtensionName(first) != u"url");
        if (!accepted)
            return false;
        text = first;
        return true;
    }
    if (data->hasText()) {
        text = data->text();
        return true;
    }
    return false;
}

bool ManagerUtilHelpers::GetDataObjectFileOrText(const QMimeData* data, QString& text)
{
    if (!data)
        return false;
    if (data->hasUrls()) {
        const QStringList files = fileList(data);
        if (files.isEmpty())
            return false;
        text = files.first();
        return true;
    }
    if (data->hasText()) {
        text = data->text();
        return true;
    }
    return false;
}

void ManagerUtilHelpers::SetBrowserTextSize(qrx::html::HtmlHost* browser, int size)
{
    if (!browser || size < 0 || size > 4)
        return;
    browser->execWB(qrx::html::BrowserCommand::Zoom, qrx::html::BrowserCommandOption::DoDefault, size);
}

bool ManagerUtilHelpers::ExplorerShowsExtensions()
{
    return true;
}

int ManagerUtilHelpers::ParseLong(const QString& text, int defaultValue)
{
    bool ok = false;
    const double v = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return defaultValue;
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(std::numeric_limits<int>::min())
        || r > static_cast<double>(std::numeric_limits<int>::max()))
        return defaultValue;
    return static_cast<int>(r);
}
