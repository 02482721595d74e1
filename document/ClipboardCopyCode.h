#pragma once

#include "platform/codes/CodeRange.h"

#include <QFlags>

#include <optional>

// What Edit > Clipboard and the automation member put on the clipboard. A
// code below 128 is one text of the view's selection, taken whole. From 128
// up the high bits choose the text (a path or address, the page title, an
// XHTML copy) and the low bits how it is written.
enum class ClipboardCopyFlag {
    // Whole codes below 128.
    XmlSource = 1,
    XPath = 2,
    NodeName = 3,
    NodeValue = 4,
    NodeNamespace = 5,
    XhtmlDialog = 10,
    // How a path or address is written.
    Format = 0x1, // through the path formatter, with the bits below
    DoubleQuote = 0x2,
    Quote = 0x4,
    DoubleBackslash = 0x8,
    PercentEncode = 0x10,
    PathMode = 0xE0, // a three-bit mode of the path formatter
    // The text, from 128 up.
    DocumentPath = 0x80, // 128 to 767 for a document view
    PageTitle = 0x100,   // 256 to 511 for a browser window
    PageAddress = 0x200, // 512 to 767 for a browser window
    Xhtml = 0x300,       // 768 up: an XHTML copy, the rest its option bits
};
Q_DECLARE_FLAGS(ClipboardCopyCode, ClipboardCopyFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ClipboardCopyCode)

// Every bit a code may carry: the highest text with all its option bits.
constexpr ClipboardCopyFlag kAllClipboardCopyBits = ClipboardCopyFlag(0x7FF);

// The code a number stands for; none outside 0 to 2047.
inline std::optional<ClipboardCopyCode> ClipboardCopyCodeOf(int number)
{
    if (!qrx::CodeInRange<ClipboardCopyFlag(0), kAllClipboardCopyBits>(number))
        return std::nullopt;
    return ClipboardCopyCode::fromInt(number);
}
