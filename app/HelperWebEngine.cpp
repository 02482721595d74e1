/*
 * Lends the editor's web engine to the helper library through a table of C functions.
 * CompositionRoot passes the table on at start-up. Handles and UTF-16 text arrive as raw pointers,
 * are turned into Qt objects here, and results are copied into the caller's buffer. The three
 * entries return 0 for success and 1 for failure, exceptions included.
 */
#include "app/HelperWebEngine.h"

#include "platform/htmlview/HtmlDialog.h"
#include "platform/htmlview/WebBrowserControl.h"

#include <QUrl>

#include <cstring>

namespace {

// Not QString::fromUtf16, which would act on a leading byte-order mark.
QString plainText(const char16_t* s)
{
    // A null pointer gives a null string, while text that starts with its terminator gives an
    // empty one.
    if (!s)
        return QString();
    qsizetype n = 0;
    while (s[n])
        ++n;
    return QString(reinterpret_cast<const QChar*>(s), n);
}

// The text's first capacity units, no terminator; the length of the whole.
void copyOut(const QString& s, char16_t* buffer, int32_t capacity, int32_t* length)
{
    // The capacity counts 16-bit units, not bytes. For a text of 10 units and a capacity of 4, 4
    // units (8 bytes) are copied and length is set to 10, which tells the caller the text was cut.
    const qsizetype n = qMin<qsizetype>(s.size(), INT32_MAX);
    std::memcpy(buffer, s.utf16(), size_t(qMin<qsizetype>(n, capacity)) * sizeof(char16_t));
    *length = int32_t(n);
}

qrx::html::WebBrowserControl* control(QrxHelperHtmlDocument* document)
{
    // The handle must hold the address of the QObject itself. The cast gives null for a null
    // handle or another kind of object, which the callers report as 1.
    return qobject_cast<qrx::html::WebBrowserControl*>(reinterpret_cast<QObject*>(document));
}

// Nothing is thrown back across the C contract.
template <class Fn>
int32_t guarded(Fn fn)
{
    try {
        return fn();
    } catch (...) {
        return 1;
    }
}

int32_t runHtmlDialog(const char16_t* url, const char16_t* argument, const char16_t* options, QrxHelperWindow* owner,
                      char16_t* result, int32_t capacity, int32_t* length)
{
    return guarded([&] {
        // The address as given; an absolute path names a local file.
        const QString address = plainText(url);
        const QUrl page =
            address.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(address) : QUrl(address, QUrl::StrictMode);
        const QVariant value = qrx::html::HtmlDialog::run(page, plainText(argument), plainText(options),
                                                          reinterpret_cast<QWidget*>(owner));
        // An answer that is not a string counts as failure and leaves result and length untouched.
        if (value.typeId() != QMetaType::QString)
            return 1;
        const QString s = value.toString();
        // The text ends at its first NUL, as C text does: "ab", NUL, "cd" is returned as "ab" with
        // length 2.
        const qsizetype nul = s.indexOf(QChar(0));
        copyOut(nul < 0 ? s : s.left(nul), result, capacity, length);
        return 0;
    });
}

int32_t getPageCharset(QrxHelperHtmlDocument* document, char16_t* buffer, int32_t capacity, int32_t* length)
{
    return guarded([&] {
        qrx::html::WebBrowserControl* browser = control(document);
        if (!browser)
            return 1;
        const QString name = browser->pageCharset();
        // Null means failure; an empty but non-null name succeeds with length 0.
        if (name.isNull())
            return 1;
        copyOut(name, buffer, capacity, length);
        return 0;
    });
}

int32_t setPageCharset(QrxHelperHtmlDocument* document, const char16_t* name)
{
    return guarded([&] {
        qrx::html::WebBrowserControl* browser = control(document);
        return browser && browser->setPageCharset(plainText(name)) ? 0 : 1;
    });
}

// Filled by position, so the order must match the struct's fields. The table has static storage,
// so the pointer Functions returns stays valid after the call.
const QrxHelperWebEngine kFunctions = {&runHtmlDialog, &getPageCharset, &setPageCharset};

} // namespace

const QrxHelperWebEngine* HelperWebEngine::Functions()
{
    return &kFunctions;
}
