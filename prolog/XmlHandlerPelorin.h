#pragma once

#include "prolog/ParserHandler.h"
#include "prolog/XmlParserHandler.h"

namespace qrx::prolog {

// The handler of the DOCTYPE repair: it remembers a fatal error and, given a
// writer, writes the serialized result tree at the end of the document.
class XmlHandlerPelorin : public ParserHandler, public XmlParserHandler
{
public:
    void SetWriter(std::shared_ptr<Writer> writer) override { m_writer = std::move(writer); }
    void FatalError(const std::shared_ptr<ParseException>& e) override
    {
        Q_UNUSED(e);
        m_failed = true;
    }
    void endDocument(const LasNodePtr& resultTree) override
    {
        if (!m_failed && m_writer && resultTree)
            m_writer->WriteIt(resultTree->Serialize());
    }
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
    std::shared_ptr<Writer> m_writer;
};

} // namespace qrx::prolog
