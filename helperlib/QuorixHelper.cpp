// libQuorixHelper.so: the twelve C exports. Every export checks its pointers
// and lengths and answers a result code; no exception leaves the library.

#include "helperlib/CfHtml.h"
#include "helperlib/Export.h"
#include "helperlib/HelperUtf8.h"
#include "helperlib/QuorixHelperApi.h"
#include "platform/htmlview/HtmlDialog.h"
#include "platform/htmlview/WebBrowserControl.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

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

bool haveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// "XML (*.xml;*.xsl)" with every letter of the globs made case-insensitive,
// since Linux globs are case-sensitive.
QString nameFilter(const QString& description, const QString& patterns)
{
    QString globs;
    for (const QChar c : QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' '))) {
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

// The page whose character set is asked for: the browser control, handed over
// as its QObject. Checked by class name, since this library has its own copy
// of the class and its meta-object.
qrx::html::WebBrowserControl* browserControl(void* document)
{
    auto* object = static_cast<QObject*>(document);
    return object->inherits("qrx::html::WebBrowserControl")
        ? static_cast<qrx::html::WebBrowserControl*>(object)
        : nullptr;
}

} // namespace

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
        mime->setData(QStringLiteral("text/html"),
                      QByteArray("<meta charset=\"utf-8\">") + CfHtml::HtmlPart(cf));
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

QRX_HELPER_EXPORT int32_t GetOpenFileNameWin2k(const char16_t* initialFolder,
                                               const char16_t* fileName, const char16_t* filter,
                                               int32_t filterIndex, int32_t defaultExtFlag,
                                               const char16_t* defaultExt, char16_t* result,
                                               int32_t* resultLength, void* owner, int32_t mode)
{
    if (!result || !resultLength || *resultLength < 0 || !haveWidgets())
        return 2;
    try {
        QFileDialog dialog(static_cast<QWidget*>(owner));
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

QRX_HELPER_EXPORT int32_t HtmlCharacterSetGet(void* document, char16_t* buffer, int32_t capacity)
{
    if (!document || !buffer || capacity < 1)
        return 1;
    try {
        qrx::html::WebBrowserControl* control = browserControl(document);
        if (!control)
            return 1;
        const QString name = control->pageCharset();
        if (name.isNull())
            return 1;
        // The name and its NUL as far as they fit; never past the capacity.
        const qsizetype units = qMin<qsizetype>(name.size() + 1, capacity);
        const qsizetype chars = qMin<qsizetype>(name.size(), units);
        std::memcpy(buffer, name.utf16(), size_t(chars) * sizeof(char16_t));
        if (units > chars)
            buffer[chars] = 0;
        return 0;
    } catch (...) {
        return 1;
    }
}

QRX_HELPER_EXPORT int32_t HtmlCharacterSetSet(void* document, const char16_t* charset,
                                              int32_t /*reserved*/)
{
    if (!document)
        return 1;
    try {
        qrx::html::WebBrowserControl* control = browserControl(document);
        return control && charset && control->setPageCharset(text(charset)) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

QRX_HELPER_EXPORT uint64_t IUnknownPtr1(const HelperIdentified* object)
{
    if (!object)
        return 0;
    try {
        return object->HelperIdentity();
    } catch (...) {
        return 0;
    }
}

QRX_HELPER_EXPORT int32_t ShowHTMLDialog(const char16_t* url, const char16_t* argument,
                                         char16_t* result, int32_t* resultLength, void* owner,
                                         const char16_t* options)
{
    if (!url || !result || !resultLength || *resultLength < 0 || !haveWidgets())
        return 2;
    try {
        // The address as given; an absolute path names a local file.
        const QString address = text(url);
        const QUrl page = address.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(address)
                                                                : QUrl(address, QUrl::StrictMode);
        const QVariant value = qrx::html::HtmlDialog::run(page, text(argument), text(options),
                                                          static_cast<QWidget*>(owner));
        if (value.typeId() != QMetaType::QString)
            return 2;
        const QString s = value.toString();
        qsizetype c = s.indexOf(QChar(0));
        if (c < 0)
            c = s.size();
        // At most capacity units and no terminator; the length says how many
        // the whole text has.
        const int32_t capacity = *resultLength;
        std::memcpy(result, s.utf16(), size_t(qMin<qsizetype>(c, capacity)) * sizeof(char16_t));
        *resultLength = int32_t(qMin<qsizetype>(c, INT32_MAX));
        return c > capacity ? 1 : 0;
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

QRX_HELPER_EXPORT int32_t StringCharCodeAtSet(char16_t* s, int32_t len, int32_t index,
                                              int32_t value)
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

QRX_HELPER_EXPORT int32_t UTF8ToUnicode(const char16_t* source, int32_t count,
                                        char16_t* destination, int32_t capacity)
{
    try {
        return HelperUtf8::Decode(source, count, destination, capacity);
    } catch (...) {
        return 0;
    }
}

QRX_HELPER_EXPORT int32_t UnicodeToUTF8(const char16_t* source, int32_t count, char* destination,
                                        int32_t capacity)
{
    return HelperUtf8::Encode(source, count, destination, capacity);
}
