#pragma once

// The contract of libQuorixHelper.so: its twelve C exports, as function types
// for the editor's lazy binding (core/HelperLibrary) and as declarations for the
// library itself. UTF-16 text is char16_t, integers are 32-bit, identities
// 64-bit, owner windows are QWidget pointers passed as void*. Results are codes
// (0 success) as listed per function; no export throws.

#include <cstdint>

#include <QtGlobal>

// An object whose identity IUnknownPtr1 reports: DOM and HTML nodes are passed
// through a small adapter (core/HelperLibrary) that answers their identity().
class HelperIdentified
{
public:
    virtual quint64 HelperIdentity() const = 0;

protected:
    ~HelperIdentified() = default;
};

namespace QuorixHelperApi {
using ClipboardCopyHtml = int32_t (*)(const char16_t* fragment);
using ClipboardCopyStringUnicode = int32_t (*)(const char16_t* text);
using GetOpenFileNameWin2k = int32_t (*)(const char16_t* initialFolder, const char16_t* fileName,
                                         const char16_t* filter, int32_t filterIndex,
                                         int32_t defaultExtFlag, const char16_t* defaultExt,
                                         char16_t* result, int32_t* resultLength, void* owner,
                                         int32_t mode);
// document: the browser control (qrx::html::WebBrowserControl) as a QObject*;
// any other object is refused with 1.
using HtmlCharacterSetGet = int32_t (*)(void* document, char16_t* buffer, int32_t capacity);
using HtmlCharacterSetSet = int32_t (*)(void* document, const char16_t* charset, int32_t reserved);
using IUnknownPtr1 = uint64_t (*)(const HelperIdentified* object);
using ShowHTMLDialog = int32_t (*)(const char16_t* url, const char16_t* argument, char16_t* result,
                                   int32_t* resultLength, void* owner, const char16_t* options);
using StringCharCodeAt = int32_t (*)(const char16_t* text, int32_t index);
using StringCharCodeAtSet = int32_t (*)(char16_t* text, int32_t length, int32_t index,
                                        int32_t value);
using StringWcschr = int32_t (*)(const char16_t* text, int32_t character);
using UTF8ToUnicode = int32_t (*)(const char16_t* source, int32_t count, char16_t* destination,
                                  int32_t capacity);
using UnicodeToUTF8 = int32_t (*)(const char16_t* source, int32_t count, char* destination,
                                  int32_t capacity);
} // namespace QuorixHelperApi
