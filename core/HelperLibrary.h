#pragma once

#include "core/HelperLibraryError.h"
#include "helperlib/QuorixHelperApi.h"

#include <QString>

// Binds libQuorixHelper.so lazily: the library is loaded at the first call of
// any of its functions, from the program folder only (never through a search
// path), and stays loaded; each function is resolved by name at its own first
// call and remembered. A missing library or function throws
// HelperLibraryError from the call that needed it.
class HelperLibrary
{
public:
    static QString FilePath();
    // The folder the library is loaded from; the program folder unless a test
    // points it elsewhere (before the first call).
    static void SetProgramFolderForTesting(const QString& folder);

    // Resolves an export; throws HelperLibraryError when it cannot.
    static void* Resolve(const char* name);

    static int32_t ClipboardCopyHtml(const char16_t* fragment);
    static int32_t ClipboardCopyStringUnicode(const char16_t* text);
    static int32_t GetOpenFileNameWin2k(const char16_t* initialFolder, const char16_t* fileName,
                                        const char16_t* filter, int32_t filterIndex,
                                        int32_t defaultExtFlag, const char16_t* defaultExt,
                                        char16_t* result, int32_t* resultLength, void* owner,
                                        int32_t mode);
    static int32_t HtmlCharacterSetGet(void* document, char16_t* buffer, int32_t capacity);
    static int32_t HtmlCharacterSetSet(void* document, const char16_t* charset, int32_t reserved);
    static int32_t ShowHTMLDialog(const char16_t* url, const char16_t* argument, char16_t* result,
                                  int32_t* resultLength, void* owner, const char16_t* options);
    static int32_t StringCharCodeAt(const char16_t* text, int32_t index);
    static int32_t StringCharCodeAtSet(char16_t* text, int32_t length, int32_t index,
                                       int32_t value);
    static int32_t StringWcschr(const char16_t* text, int32_t character);
    static int32_t UTF8ToUnicode(const char16_t* source, int32_t count, char16_t* destination,
                                 int32_t capacity);
    static int32_t UnicodeToUTF8(const char16_t* source, int32_t count, char* destination,
                                 int32_t capacity);

    // The identity number of a node (anything with identity()), through the
    // library's IUnknownPtr1.
    template<class Node>
    static quint64 IUnknownPtr1(const Node& node)
    {
        struct Adapter final : HelperIdentified
        {
            const Node& n;
            explicit Adapter(const Node& node)
                : n(node)
            {
            }
            quint64 HelperIdentity() const override { return quint64(n.identity()); }
        } adapter(node);
        return identity(&adapter);
    }

private:
    static quint64 identity(const HelperIdentified* object);
};
