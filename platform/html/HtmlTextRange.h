#pragma once

#include "platform/html/HtmlElement.h"

#include <QString>

namespace qrx::html {

class HtmlElement;

// A text range over a form control's text. The program only ever selects the
// whole text of an INPUT or TEXTAREA, so the range is the control itself.
class HtmlTextRange
{
public:
    explicit HtmlTextRange(HtmlElement* owner);
    void moveToElementText(HtmlElement* element);
    // "textedit" (and "character", "word", "sentence" within a control) cover its text.
    bool expand(const QString& unit);
    QString text() const;
    void select();
    HtmlElement* element() const;

private:
    HtmlRef<HtmlElement> m_element;
};

} // namespace qrx::html
