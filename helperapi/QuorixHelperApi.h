/* The contract between the editor and libQuorixHelper.so. Neither side owns
 * it: the library implements it, the editor binds it by name at first use
 * (core/HelperLibrary). C types only, so that it reads the same from either
 * side: UTF-16 text is char16_t, integers are 32-bit, identities 64-bit, and
 * editor objects travel as opaque handles or as structures that start with
 * their own table of functions. Results are codes (0 success) as listed per
 * function; no export throws. */
#ifndef QUORIX_HELPER_API_H
#define QUORIX_HELPER_API_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A window that owns a dialog; null for none. */
typedef struct QrxHelperWindow QrxHelperWindow;

/* An HTML page whose character set is read or set; only the web engine below
 * knows what it is. */
typedef struct QrxHelperHtmlDocument QrxHelperHtmlDocument;

/* An object whose identity IUnknownPtr1 reports. */
typedef struct QrxHelperObject QrxHelperObject;
typedef struct QrxHelperObjectFunctions
{
    /* The same number for every handle to one object, as long as the object lives. */
    uint64_t (*Identity)(const QrxHelperObject* self);
} QrxHelperObjectFunctions;
struct QrxHelperObject
{
    const QrxHelperObjectFunctions* functions;
};

/* The web engine the editor lends the library at start-up: the library has
 * none of its own, so that the process holds one copy of it. */
typedef struct QrxHelperWebEngine
{
    /* Runs the modal HTML dialog on the address (an absolute path names a
     * local file). Copies at most capacity units of its text result, up to the
     * result's first NUL and without a terminator, and stores that text's
     * length in *length. 0 done; nonzero when the dialog did not run or its
     * result is no text. */
    int32_t (*RunHtmlDialog)(const char16_t* url, const char16_t* argument, const char16_t* options,
                             QrxHelperWindow* owner, char16_t* result, int32_t capacity, int32_t* length);
    /* Copies at most capacity units of the page's character-set name, without
     * a terminator, and stores the name's length in *length. 0 done; nonzero
     * when the handle is no page or the page gives no name. */
    int32_t (*GetPageCharset)(QrxHelperHtmlDocument* document, char16_t* buffer, int32_t capacity, int32_t* length);
    /* 0 when the page took the name; nonzero when the handle is no page or the
     * page refused the name. */
    int32_t (*SetPageCharset)(QrxHelperHtmlDocument* document, const char16_t* name);
} QrxHelperWebEngine;

/* The exports, as function types for binding by name. */
typedef int32_t (*QrxClipboardCopyHtml)(const char16_t* fragment);
typedef int32_t (*QrxClipboardCopyStringUnicode)(const char16_t* text);
typedef int32_t (*QrxGetOpenFileNameWin2k)(const char16_t* initialFolder, const char16_t* fileName,
                                           const char16_t* filter, int32_t filterIndex, int32_t defaultExtFlag,
                                           const char16_t* defaultExt, char16_t* result, int32_t* resultLength,
                                           QrxHelperWindow* owner, int32_t mode);
typedef int32_t (*QrxHtmlCharacterSetGet)(QrxHelperHtmlDocument* document, char16_t* buffer, int32_t capacity);
typedef int32_t (*QrxHtmlCharacterSetSet)(QrxHelperHtmlDocument* document, const char16_t* charset, int32_t reserved);
typedef uint64_t (*QrxIUnknownPtr1)(const QrxHelperObject* object);
typedef int32_t (*QrxShowHTMLDialog)(const char16_t* url, const char16_t* argument, char16_t* result,
                                     int32_t* resultLength, QrxHelperWindow* owner, const char16_t* options);
typedef int32_t (*QrxStringCharCodeAt)(const char16_t* text, int32_t index);
typedef int32_t (*QrxStringCharCodeAtSet)(char16_t* text, int32_t length, int32_t index, int32_t value);
typedef int32_t (*QrxStringWcschr)(const char16_t* text, int32_t character);
typedef int32_t (*QrxUTF8ToUnicode)(const char16_t* source, int32_t count, char16_t* destination, int32_t capacity);
typedef int32_t (*QrxUnicodeToUTF8)(const char16_t* source, int32_t count, char* destination, int32_t capacity);
/* The engine stays the caller's and must outlive every later call; null
 * withdraws it. */
typedef void (*QrxQuorixHelperSetWebEngine)(const QrxHelperWebEngine* engine);

#ifdef __cplusplus
}
#endif

#endif
