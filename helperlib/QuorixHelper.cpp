// libQuorixHelper.so: the twelve C exports and the registration of the web
// engine. Every export checks its pointers and lengths and answers a result
// code; no exception leaves the library. It links no layer of the editor: what
// it needs of the web engine, the editor lends it (QuorixHelperSetWebEngine).

#include "helperapi/QuorixHelperApi.h"
#include "helperlib/CfHtml.h"
#include "helperlib/Export.h"
#include "helperlib/HelperUtf8.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>

#include <atomic>
#include <type_traits>

#include <cstring>

namespace {

constexpr int32_t kFileNameLimit = 260;
constexpr int32_t kFilterLimit = 997;

// Length of a NUL-terminated UTF-16 text.
qsizetype length(const char16_t* s)
{
    qsizetype n = 0;
    while (s[n])
        ++n;
    return n;
}

QString text(const char16_t* s)
{
    // Not QString::fromUtf16, which would drop or act on a leading byte-order mark.
    return s ? QString(reinterpret_cast<const QChar*>(s), length(s)) : QString();
}

bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// "XML (*.xml;*.xsl)" with every letter of the globs made case-insensitive,
// since Linux globs are case-sensitive.
QString nameFilter(const QString& description, const QString& patterns)
{
    QString globs;
    // Named: a range-for over replace()'s reference to a temporary would read a dead string.
    const QString spaced = QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' '));
    for (const QChar c : spaced) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            globs += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            globs += c;
    }
    return description + QStringLiteral(" (") + globs + QLatin1Char(')');
}

QStringList nameFilters(const QString& filter)
{
    const QStringList parts = filter.left(kFilterLimit).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << nameFilter(parts[i], parts[i + 1]);
    return out;
}

std::atomic<const QrxHelperWebEngine*> g_engine{nullptr};

const QrxHelperWebEngine* engine()
{
    return g_engine.load();
}

} // namespace

QRX_HELPER_EXPORT void QuorixHelperSetWebEngine(const QrxHelperWebEngine* webEngine)
{
    g_engine.store(webEngine);
}

QRX_HELPER_EXPORT int32_t ClipboardCopyHtml(const char16_t* fragment)
{
    if (!fragment)
        return 1;
    try {
        const qsizetype n = length(fragment);
        if (n > (INT32_MAX - 1) / 4)
            return 2;
        QByteArray utf8(4 * n + 1, '\0');
        const int32_t m = n == 0 ? 0 : HelperUtf8::Encode(fragment, int32_t(n), utf8.data(), int32_t(4 * n + 1));
        if (n > 0 && m == 0)
            return 2;
        if (m < n)
            return 3;
        utf8.truncate(m);
        const QByteArray cf = CfHtml::Build(utf8);
        if (cf.isEmpty() || !haveGui())
            return 4;
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/html"), QByteArray("<meta charset=\"utf-8\">") + CfHtml::HtmlPart(cf));
        mime->setData(QStringLiteral("application/x-qt-windows-mime;value=\"HTML Format\""), cf);
        QGuiApplication::clipboard()->setMimeData(mime);
        return 0;
    } catch (...) {
        return 4;
    }
}

QRX_HELPER_EXPORT int32_t ClipboardCopyStringUnicode(const char16_t* s)
{
    if (!s || !haveGui())
        return 1;
    try {
        QGuiApplication::clipboard()->setText(text(s));
        return 0;
    } catch (...) {
        return 1;
    }
}

QRX_HELPER_EXPORT int32_t GetOpenFileNameWin2k(const char16_t* initialFolder, const char16_t* fileName,
                                               const char16_t* filter, int32_t filterIndex, int32_t defaultExtFlag,
                                               const char16_t* defaultExt, char16_t* result, int32_t* resultLength,
                                               QrxHelperWindow* owner, int32_t mode)
{
    if (!result || !resultLength || *resultLength < 0 || !haveWidgets())
        return 2;
    try {
        // The editor's windows are widgets of the one Qt in the process.
        QFileDialog dialog(reinterpret_cast<QWidget*>(owner));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        if (initialFolder && *initialFolder)
            dialog.setDirectory(text(initialFolder));
        const QStringList filters = nameFilters(text(filter));
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            const int32_t index = filterIndex < 1 ? 1 : filterIndex;
            if (index <= filters.size())
                dialog.selectNameFilter(filters.at(index - 1));
        }
        if (mode < 128) {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The caller decides about replacing an existing file.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        }
        if (defaultExtFlag && defaultExt)
            dialog.setDefaultSuffix(text(defaultExt));
        const QString initialName = text(fileName).left(kFileNameLimit);
        if (!initialName.isEmpty())
            dialog.selectFile(initialName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return 2;
        const QString path = dialog.selectedFiles().constFirst();
        const int32_t n = int32_t(path.size());
        const int32_t capacity = *resultLength;
        *resultLength = n;
        if (capacity > n + 1) {
            std::memcpy(result, path.utf16(), size_t(n) * sizeof(char16_t));
            result[n] = 0;
            return 0;
        }
        return 1;
    } catch (...) {
        return 2;
    }
}

QRX_HELPER_EXPORT int32_t HtmlCharacterSetGet(QrxHelperHtmlDocument* document, char16_t* buffer, int32_t capacity)
{
    const QrxHelperWebEngine* web = engine();
    if (!document || !buffer || capacity < 1 || !web || !web->GetPageCharset)
        return 1;
    try {
        int32_t length = -1;
        if (web->GetPageCharset(document, buffer, capacity, &length) != 0 || length < 0)
            return 1;
        // The name and its NUL as far as they fit; never past the capacity.
        if (length < capacity)
            buffer[length] = 0;
        return 0;
    } catch (...) {
        return 1;
    }
}

QRX_HELPER_EXPORT int32_t HtmlCharacterSetSet(QrxHelperHtmlDocument* document, const char16_t* charset,
                                              int32_t /*reserved*/)
{
    const QrxHelperWebEngine* web = engine();
    if (!document || !charset || !web || !web->SetPageCharset)
        return 1;
    try {
        return web->SetPageCharset(document, charset) == 0 ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

QRX_HELPER_EXPORT uint64_t IUnknownPtr1(const QrxHelperObject* object)
{
    if (!object || !object->functions || !object->functions->Identity)
        return 0;
    try {
        return object->functions->Identity(object);
    } catch (...) {
        return 0;
    }
}

QRX_HELPER_EXPORT int32_t ShowHTMLDialog(const char16_t* url, const char16_t* argument, char16_t* result,
                                         int32_t* resultLength, QrxHelperWindow* owner, const char16_t* options)
{
    // Without the editor's web engine there is no dialog to show, as when the
    // browser engine cannot be loaded.
    const QrxHelperWebEngine* web = engine();
    if (!url || !result || !resultLength || *resultLength < 0 || !haveWidgets() || !web || !web->RunHtmlDialog)
        return 2;
    try {
        // At most capacity units and no terminator; the length says how many
        // the whole text has.
        const int32_t capacity = *resultLength;
        int32_t length = -1;
        if (web->RunHtmlDialog(url, argument, options, owner, result, capacity, &length) != 0 || length < 0)
            return 2;
        *resultLength = length;
        return length > capacity ? 1 : 0;
    } catch (...) {
        return 2;
    }
}

QRX_HELPER_EXPORT int32_t StringCharCodeAt(const char16_t* s, int32_t index)
{
    if (!s || index < 1)
        return 0;
    // Never read past the terminator: an index beyond the text answers 0.
    for (int32_t i = 0; i < index - 1; ++i)
        if (!s[i])
            return 0;
    return int32_t(s[index - 1]);
}

QRX_HELPER_EXPORT int32_t StringCharCodeAtSet(char16_t* s, int32_t len, int32_t index, int32_t value)
{
    if (!s || index < 1 || index > len)
        return 1;
    s[index - 1] = char16_t(uint32_t(value) & 0xFFFFu);
    return 0;
}

QRX_HELPER_EXPORT int32_t StringWcschr(const char16_t* s, int32_t character)
{
    if (!s)
        return 0;
    const char16_t c = char16_t(uint32_t(character) & 0xFFFFu);
    for (int32_t i = 0;; ++i) {
        if (s[i] == c)
            return i + 1;
        if (!s[i])
            return 0;
    }
}

QRX_HELPER_EXPORT int32_t UTF8ToUnicode(const char16_t* source, int32_t count, char16_t* destination, int32_t capacity)
{
    try {
        return HelperUtf8::Decode(source, count, destination, capacity);
    } catch (...) {
        return 0;
    }
}

QRX_HELPER_EXPORT int32_t UnicodeToUTF8(const char16_t* source, int32_t count, char* destination, int32_t capacity)
{
    return HelperUtf8::Encode(source, count, destination, capacity);
}

// Each export has exactly the type the editor binds it by.
#define QRX_CHECK_EXPORT(Name) static_assert(std::is_same_v<decltype(&Name), Qrx##Name>, #Name)
QRX_CHECK_EXPORT(ClipboardCopyHtml);
QRX_CHECK_EXPORT(ClipboardCopyStringUnicode);
QRX_CHECK_EXPORT(GetOpenFileNameWin2k);
QRX_CHECK_EXPORT(HtmlCharacterSetGet);
QRX_CHECK_EXPORT(HtmlCharacterSetSet);
QRX_CHECK_EXPORT(IUnknownPtr1);
QRX_CHECK_EXPORT(ShowHTMLDialog);
QRX_CHECK_EXPORT(StringCharCodeAt);
QRX_CHECK_EXPORT(StringCharCodeAtSet);
QRX_CHECK_EXPORT(StringWcschr);
QRX_CHECK_EXPORT(UTF8ToUnicode);
QRX_CHECK_EXPORT(UnicodeToUTF8);
QRX_CHECK_EXPORT(QuorixHelperSetWebEngine);
