/*
 * Turns key codes, colour texts, character codes, pasted data and number texts into values callers
 * can use directly. Input that fails a test leaves through an early return, before an out
 * parameter is written. Both mime-data readers share one list conversion, so they see the same
 * entries and differ only in which first entry they accept.
 */
#include "core/ManagerUtil.h"

#include "core/CommonGeneral.h"
#include "core/HelperLibraryError.h"
#include "core/OptionsDictionary.h"
#include "platform/html/HtmlHost.h"
#include "platform/shell/ShellPath.h"

#include <QLocale>
#include <QMimeData>
#include <QUrl>

namespace {

constexpr int kTabKey = 9;
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr qsizetype kMaxExtensionName = 215;

// The entries of a file list: local files as paths, anything else as its URL text.
QStringList fileList(const QMimeData* data)
{
    QStringList files;
    for (const QUrl& url : data->urls())
        files.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return files;
}

} // namespace

int ManagerUtil::CycleTabs(int tabCount, int selectedTab, int keyCode, int shift)
{
    if (keyCode != kTabKey || !(shift & kCtrlMask) || tabCount < 1)
        return selectedTab;
    // The clamps bring a stale selection back into range: with 3 tabs, going back from 7 gives
    // min(6, 3) = 3, and going forward from 3 wraps to 1.
    if (shift & kShiftMask)
        return selectedTab <= 1 ? tabCount : std::min(selectedTab - 1, tabCount);
    return selectedTab >= tabCount ? 1 : std::max(selectedTab + 1, 1);
}

int ManagerUtil::FilterDigitKey(int keyCode)
{
    if (keyCode < kTabKey || (keyCode >= '0' && keyCode <= '9'))
        return keyCode;
    return 0;
}

bool ManagerUtil::IsValidExtensionName(const QString& text)
{
    // size() counts UTF-16 units, so a character outside the basic plane uses two of the 215.
    if (text.isEmpty() || text.size() > kMaxExtensionName || text.startsWith(u' '))
        return false;
    return !FileNameCharRegExp.Test(text);
}

bool ManagerUtil::SetClipboardText(const QString& text)
{
    try {
        return ManagerUtil::CopyUnicodeTextToClipboard(text);
    } catch (const HelperLibraryError&) {
        // The helper library is the only way to the clipboard; without it the copy fails.
        return false;
    }
}

int ManagerUtil::SjisToEuc(int sjisCode)
{
    const int h = (sjisCode >> 8) & 0xFF;
    const int l = sjisCode & 0xFF;
    // Each lead byte covers two EUC rows, and a trail byte above 158 selects the second, so both
    // result bytes depend on it. For 0x82A0, h = 130 and l = 160: high = 260 - 224 = 36 and low =
    // 160 - 126 = 34, which with the top bits set is 0xA4A2.
    const bool a = l > 158;
    int high = 2 * h;
    if (h >= 160)
        high -= a ? 352 : 353;
    else
        high -= a ? 224 : 225;
    int low = l;
    // Shift_JIS has no trail byte 127, so the values after it subtract one more: 126 gives 95 and
    // 128 gives 96.
    if (l <= 126)
        low -= 31;
    else if (a)
        low -= 126;
    else
        low -= 32;
    return ((high | 0x80) & 0xFF) * 256 + ((low | 0x80) & 0xFF);
}

QString ManagerUtil::JoinNonEmpty(const QString& first, const QString& second, const QString& separator)
{
    if (first.isEmpty())
        return second;
    return first + separator + second;
}

bool ManagerUtil::ParseHtmlColor(const QString& text, int& red, int& green, int& blue)
{
    if (!text.startsWith(u'#') || text.size() != 7)
        return false;
    const QStringView v(text);
    // "#ff8000" gives 255, 128 and 0.
    red = CommonGeneral::ParseHex(v.mid(1, 2).toString());
    green = CommonGeneral::ParseHex(v.mid(3, 2).toString());
    blue = CommonGeneral::ParseHex(v.mid(5, 2).toString());
    return true;
}

bool ManagerUtil::FormatHtmlColor(QString& text, int red, int green, int blue)
{
    text = u'#' + CommonGeneral::Hex2Lower(red) + CommonGeneral::Hex2Lower(green) + CommonGeneral::Hex2Lower(blue);
    return true;
}

bool ManagerUtil::GetDroppedUrlOrText(const QMimeData* data, QString& text)
{
    if (!data)
        return false;
    if (data->hasUrls()) {
        const QStringList files = fileList(data);
        if (files.isEmpty())
            return false;
        const QString& first = files.first();
        // The shortcut test applies only to entries that IsUrl has not already accepted.
        const bool accepted =
            ShellPath::IsUrl(first) || (ShellPath::IsLocalPath(first) && ShellPath::ExtensionName(first) != u"url");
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

bool ManagerUtil::GetDataObjectFileOrText(const QMimeData* data, QString& text)
{
    if (!data)
        return false;
    if (data->hasUrls()) {
        const QStringList files = fileList(data);
        if (files.isEmpty())
            return false;
        // Unlike in GetDroppedUrlOrText, a shortcut's own path is accepted here.
        text = files.first();
        return true;
    }
    if (data->hasText()) {
        text = data->text();
        return true;
    }
    return false;
}

void ManagerUtil::SetBrowserTextSize(qrx::html::HtmlHost* browser, int size)
{
    if (!browser || size < 0 || size > 4)
        return;
    browser->execWB(qrx::html::BrowserCommand::Zoom, qrx::html::BrowserCommandOption::DoDefault, size);
}

bool ManagerUtil::ExplorerShowsExtensions()
{
    return true;
}

int ManagerUtil::ParseLong(const QString& text, int defaultValue)
{
    bool ok = false;
    // Reads with the system locale directly, so SetUserLocale has no effect here. Group separators
    // are accepted, which ParseNumber refuses: "1,500" is 1500 under an English system locale.
    const double v = QLocale::system().toDouble(text.trimmed(), &ok);
    qint32 rounded = defaultValue;
    return ok && OptionsDictionary::ToLong(v, &rounded) ? rounded : defaultValue;
}
