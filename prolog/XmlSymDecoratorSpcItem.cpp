/*
 * Reads white space and items in turn until the end keyword, collecting their nodes in a fragment.
 * A round tries the end keyword both before and after the white space, so "?>" closes the run with
 * or without a space in front. An item is tried only after white space has been read.
 */
#include "prolog/XmlSymDecoratorSpcItem.h"

#include "prolog/XmlMonoParser.h"
#include "prolog/XmlSymTerminal.h"
#include "prolog/XmlSymWhiteSpace.h"
#include "prolog/XmlTokenKeyword.h"

namespace qrx::prolog {

// Defined here because m_end points to a type the header only declares; destroying it needs the
// full XmlSymTerminal.
XmlSymDecoratorSpcItem::XmlSymDecoratorSpcItem() = default;
XmlSymDecoratorSpcItem::~XmlSymDecoratorSpcItem() = default;

void XmlSymDecoratorSpcItem::SetEndKeyword(const QString& strKeyword)
{
    m_end = std::make_unique<XmlSymTerminal>();
    m_end->SetToken(std::make_unique<XmlTokenKeyword>(strKeyword));
}

int XmlSymDecoratorSpcItem::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    if (!m_end)
        return Read;
    const LasNodePtr fragment = LasDOMNode1->CreateFragment();
    XmlSymWhiteSpace whiteSpace;
    bool complete = true;
    int code = Read;
    for (;;) {
        code = m_end->ReadIt(XmlParser1, fragment);
        if (code == Read)
            break;
        code = whiteSpace.ReadIt(XmlParser1, fragment);
        if (code != Read)
            break;
        code = m_end->ReadIt(XmlParser1, fragment);
        if (code == Read)
            break;
        bool itemRead = false;
        for (const auto& item : m_items) {
            const int c = item->ReadIt(XmlParser1, fragment);
            if (c == Read) {
                itemRead = true;
                break;
            }
            if (c != NoMatch)
                break;
        }
        // White space was read, but neither the end keyword nor an item followed it, so the whole
        // run counts as broken off.
        if (!itemRead) {
            complete = false;
            break;
        }
    }
    if (!complete)
        return Failed;
    LasDOMNode1->AppendChild(fragment);
    return code;
}

} // namespace qrx::prolog
