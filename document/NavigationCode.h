#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// Where the selection of a document view moves. The toolbar, the Edit menu
// and the automation member pass these as numbers; the number becomes a code
// where it enters, so nothing inside branches on a bare number.
enum class NavigationCode {
    ShowSelection = 0, // no move: scroll the selection into view
    NextSibling = 1,
    PreviousSibling = 2,
    Parent = 3,
    FirstChild = 4,
    FirstAttribute = 5,
    FirstSibling = 6,
    LastSibling = 7,
    LastChild = 8,
    XPathFromDocument = 9,
    XPathFromSelection = 10,
};

// The code a number stands for; none for a number outside 0 to 10.
constexpr std::optional<NavigationCode> NavigationCodeOf(int number)
{
    return qrx::CodeInRange<NavigationCode::ShowSelection, NavigationCode::XPathFromSelection>(number);
}
