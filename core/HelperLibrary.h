#pragma once

#include "core/HelperLibraryError.h"
#include "helperapi/QuorixHelperApi.h"

#include <QString>

// Binds libQuorixHelper.so lazily: the library is loaded at the first call of
// any of its functions, from the program folder only (never through a search
// path), and stays loaded; each function is resolved by name at its own first
// call and remembered. A missing library or function throws
// HelperLibraryError from the call that needed it.
class HelperLibrary
{
public:
    // The web engine lent to the library for its HTML dialog and page
    // character sets; handed over when the library loads, or at once when it
    // is loaded already. The engine must outlive the process's calls.
    static void SetWebEngine(const QrxHelperWebEngine* engine);
    static const QrxHelperWebEngine* WebEngine();

    static QString FilePath();
    // The folder the library is loaded from; the program folder unless a test
    // points it elsewhere (before the first call).
    static void SetProgramFolderForTesting(const QString& folder);

    // Resolves an export; throws HelperLibraryError when it cannot.
    static void* Resolve(const char* name);

    static int32_t ClipboardCopyHtml(const char16_t* fragment);
    static int32_t ClipboardCopyStringUnicode(const char16_t* text);
    static int32_t GetOpenFileNameWin2k(const char16_t* initialFolder, const char16_t* fileName, const char16_t* filter,
                                        int32_t filterIndex, int32_t defaultExtFlag, const char16_t* defaultExt,
                                        char16_t* result, int32_t* resultLength, QrxHelperWindow* owner, int32_t mode);
    static int32_t HtmlCharacterSetGet(QrxHelperHtmlDocument* document, char16_t* buffer, int32_t capacity);
    static int32_t HtmlCharacterSetSet(QrxHelperHtmlDocument* document, const char16_t* charset, int32_t reserved);
    static int32_t ShowHTMLDialog(const char16_t* url, const char16_t* argument, char16_t* result,
                                  int32_t* resultLength, QrxHelperWindow* owner, const char16_t* options);
    static int32_t StringCharCodeAt(const char16_t* text, int32_t index);
    static int32_t StringCharCodeAtSet(char16_t* text, int32_t length, int32_t index, int32_t value);
    static int32_t StringWcschr(const char16_t* text, int32_t character);
    static int32_t UTF8ToUnicode(const char16_t* source, int32_t count, char16_t* destination, int32_t capacity);
    static int32_t UnicodeToUTF8(const char16_t* source, int32_t count, char* destination, int32_t capacity);

    // The identity number of a node (anything with identity()), through the
    // library's IUnknownPtr1.
    template <class Node>
    static quint64 IUnknownPtr1(const Node& node)
    {
        // The node as the library sees an object: its table of functions first.
        struct Handle
        {
            QrxHelperObject object;
            const Node* node;
        };
        static const QrxHelperObjectFunctions functions = {[](const QrxHelperObject* self) {
            return uint64_t(reinterpret_cast<const Handle*>(self)->node->identity());
        }};
        const Handle handle{{&functions}, &node};
        return identity(&handle.object);
    }

private:
    static quint64 identity(const QrxHelperObject* object);
};
