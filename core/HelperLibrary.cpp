/*
 * Forwards each call to a function of the same signature in a shared library that is loaded on
 * demand. A wrapper expands the call macro, which asks Resolve for the address when it has none or
 * the folder has changed; Resolve loads the library first if need be and lends it the web engine.
 * The folder, the library handle, the folder count and the engine pointer are process-wide state
 * behind accessor functions. Failures to load or resolve leave as HelperLibraryError before the
 * foreign function is called.
 */
#include "core/HelperLibrary.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

// One handle for the whole process, so a load made for one wrapper serves the others.
QLibrary& library()
{
    static QLibrary lib;
    return lib;
}

// Counts the changes of the program folder: a function bound from the library of another
// folder is bound again (and fails when that folder has none).
quint64& folderGeneration()
{
    static quint64 generation = 0;
    return generation;
}

// Returned by reference so that SetWebEngine can assign through it. The pointer is only borrowed:
// nothing here deletes the engine.
const QrxHelperWebEngine*& webEngine()
{
    static const QrxHelperWebEngine* engine = nullptr;
    return engine;
}

// The library's registration of the web engine.
void lendWebEngine(QLibrary& lib)
{
    // Null is handed over when no engine has been set yet; a later SetWebEngine then passes the
    // real one.
    auto set = reinterpret_cast<QrxQuorixHelperSetWebEngine>(lib.resolve("QuorixHelperSetWebEngine"));
    if (!set)
        throw HelperLibraryError(QStringLiteral("The helper library has no function QuorixHelperSetWebEngine"));
    set(webEngine());
}

// Each export's address, cached at its first call.
template <class Fn>
Fn bind(const char* name)
{
    return reinterpret_cast<Fn>(HelperLibrary::Resolve(name));
}

// The statics belong to the function the macro expands in, so each wrapper keeps its own address.
// Name yields both the pointer type and the export's string, so the two must agree. Example: bound
// at count 0, then the folder changes and the count is 1; 0 != 1 binds again. If bind throws,
// boundIn stays 0 and the next call tries once more.
#define QRX_HELPER_CALL(Name, ...)                                                                                     \
    static Qrx##Name fn = nullptr;                                                                                     \
    static quint64 boundIn = 0;                                                                                        \
    if (!fn || boundIn != folderGeneration()) {                                                                        \
        fn = bind<Qrx##Name>(#Name);                                                                                   \
        boundIn = folderGeneration();                                                                                  \
    }                                                                                                                  \
    return fn(__VA_ARGS__)

} // namespace

QString HelperLibrary::FilePath()
{
    // Worked out afresh at each call, so a changed folder counts at the next Resolve. An empty
    // override means the application's own folder.
    const QString folder = folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
    return folder + QStringLiteral("/libQuorixHelper.so");
}

void HelperLibrary::SetProgramFolderForTesting(const QString& folder)
{
    // Compared before the assignment; setting the same folder again keeps the addresses already
    // bound.
    if (folder != folderOverride())
        ++folderGeneration();
    folderOverride() = folder;
}

void HelperLibrary::SetWebEngine(const QrxHelperWebEngine* engine)
{
    // Stored first, because lendWebEngine reads the stored pointer.
    webEngine() = engine;
    if (library().isLoaded())
        lendWebEngine(library());
}

const QrxHelperWebEngine* HelperLibrary::WebEngine()
{
    return webEngine();
}

void* HelperLibrary::Resolve(const char* name)
{
    QLibrary& lib = library();
    // The library stays loaded once it is; one of another folder than the program's is not the
    // program's library.
    if (lib.isLoaded() && lib.fileName() != FilePath())
        throw HelperLibraryError(QStringLiteral("Cannot load the helper library: ") + FilePath()
                                 + QStringLiteral(" is not the one in use"));
    if (!lib.isLoaded()) {
        // An absolute file name: QLibrary then never consults a search path.
        lib.setFileName(FilePath());
        // After a failed load the handle stays unloaded, so the next call tries again with the
        // path of that moment.
        if (!lib.load())
            throw HelperLibraryError(QStringLiteral("Cannot load the helper library: ") + lib.errorString());
        try {
            lendWebEngine(lib);
        } catch (...) {
            // Without the unload, the next call would find the library loaded and skip lending the
            // engine.
            lib.unload();
            throw;
        }
    }
    QFunctionPointer fn = lib.resolve(name);
    if (!fn)
        throw HelperLibraryError(QStringLiteral("The helper library has no function ") + QString::fromLatin1(name));
    return reinterpret_cast<void*>(fn);
}

int32_t HelperLibrary::ClipboardCopyHtml(const char16_t* fragment)
{
    QRX_HELPER_CALL(ClipboardCopyHtml, fragment);
}

int32_t HelperLibrary::ClipboardCopyStringUnicode(const char16_t* text)
{
    QRX_HELPER_CALL(ClipboardCopyStringUnicode, text);
}

int32_t HelperLibrary::GetOpenFileNameWin2k(const char16_t* initialFolder, const char16_t* fileName,
                                            const char16_t* filter, int32_t filterIndex, int32_t defaultExtFlag,
                                            const char16_t* defaultExt, char16_t* result, int32_t* resultLength,
                                            QrxHelperWindow* owner, int32_t mode)
{
    QRX_HELPER_CALL(GetOpenFileNameWin2k, initialFolder, fileName, filter, filterIndex, defaultExtFlag, defaultExt,
                    result, resultLength, owner, mode);
}

int32_t HelperLibrary::HtmlCharacterSetGet(QrxHelperHtmlDocument* document, char16_t* buffer, int32_t capacity)
{
    QRX_HELPER_CALL(HtmlCharacterSetGet, document, buffer, capacity);
}

int32_t HelperLibrary::HtmlCharacterSetSet(QrxHelperHtmlDocument* document, const char16_t* charset, int32_t reserved)
{
    QRX_HELPER_CALL(HtmlCharacterSetSet, document, charset, reserved);
}

int32_t HelperLibrary::ShowHTMLDialog(const char16_t* url, const char16_t* argument, char16_t* result,
                                      int32_t* resultLength, QrxHelperWindow* owner, const char16_t* options)
{
    QRX_HELPER_CALL(ShowHTMLDialog, url, argument, result, resultLength, owner, options);
}

int32_t HelperLibrary::StringCharCodeAt(const char16_t* text, int32_t index)
{
    QRX_HELPER_CALL(StringCharCodeAt, text, index);
}

// Unlike StringCharCodeAt, this takes the text as a mutable buffer, so the caller must own
// writable storage.
int32_t HelperLibrary::StringCharCodeAtSet(char16_t* text, int32_t length, int32_t index, int32_t value)
{
    QRX_HELPER_CALL(StringCharCodeAtSet, text, length, index, value);
}

int32_t HelperLibrary::StringWcschr(const char16_t* text, int32_t character)
{
    QRX_HELPER_CALL(StringWcschr, text, character);
}

int32_t HelperLibrary::UTF8ToUnicode(const char16_t* source, int32_t count, char16_t* destination, int32_t capacity)
{
    QRX_HELPER_CALL(UTF8ToUnicode, source, count, destination, capacity);
}

int32_t HelperLibrary::UnicodeToUTF8(const char16_t* source, int32_t count, char* destination, int32_t capacity)
{
    QRX_HELPER_CALL(UnicodeToUTF8, source, count, destination, capacity);
}

// The object is the first member of a Handle on the stack of IUnknownPtr1, so its address holds
// only for the duration of this call.
quint64 HelperLibrary::identity(const QrxHelperObject* object)
{
    QRX_HELPER_CALL(IUnknownPtr1, object);
}
