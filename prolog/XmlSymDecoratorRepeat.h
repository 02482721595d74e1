/*
 * Runs one symbol repeatedly in two phases. The required passes collect into a fragment that is
 * handed over only when all of them have read. The further passes write straight into the caller's
 * node and end quietly at the first one that does not read, unless that one answers Failed.
 */
#pragma once

#include "prolog/XmlMonoParser.h"
#include "prolog/XmlSymbol.h"

#include <memory>

namespace qrx::prolog {

// A repetition: the minimum number of passes, then as many more as read.
class XmlSymDecoratorRepeat : public XmlSymbol
{
public:
    void SetSymbol(std::unique_ptr<XmlSymbol> XmlSymbol1) { m_symbol = std::move(XmlSymbol1); }
    void SetMinOccurs(qint32 lngMinOccurs) { m_minOccurs = lngMinOccurs; }
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override
    {
        if (!m_symbol)
            return Read;
        const LasNodePtr fragment = LasDOMNode1->CreateFragment();
        // Matters only from a minimum of 2 upwards: a first pass that does not read returns its
        // code unchanged.
        bool determinantRead = false;
        for (qint32 i = 0; i < m_minOccurs; ++i) {
            const int code = m_symbol->ReadIt(XmlParser1, fragment);
            if (code != Read)
                return determinantRead ? Failed : code;
            if (m_symbol->Determinant())
                determinantRead = true;
        }
        if (m_minOccurs >= 1)
            LasDOMNode1->AppendChild(fragment);
        for (;;) {
            const qint32 before = XmlParser1.CurrentIndex();
            const int code = m_symbol->ReadIt(XmlParser1, LasDOMNode1);
            if (code == Failed)
                return Failed;
            // NoMatch (2) and ReadBreakLoop (1) both land here as the normal end of the loop.
            if (code != Read)
                return Read;
            // A pass that read without consuming anything would repeat for ever.
            if (XmlParser1.CurrentIndex() == before)
                return Read;
        }
    }

private:
    std::unique_ptr<XmlSymbol> m_symbol;
    qint32 m_minOccurs = 0;
};

} // namespace qrx::prolog
