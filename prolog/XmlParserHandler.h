/*
 * Gives a parse a set of callbacks with default bodies, so that a handler overrides just the
 * events it needs. XmlMonoParser accepts a handler only if it can be cast to this type, then calls
 * startDocument before the grammar runs and FatalError when the start symbol fails.
 */
#pragma once

#include "prolog/LasNode.h"
#include "prolog/ParseException.h"

#include <QString>

#include <memory>

namespace qrx::prolog {

// The parse events. The interface's own members do nothing.
class XmlParserHandler
{
public:
    virtual ~XmlParserHandler() = default;
    // The source is already current and the result tree exists, still empty, when Parse calls
    // this.
    virtual void startDocument() { }
    virtual void endDocument(const LasNodePtr& resultTree) { Q_UNUSED(resultTree); }
    // The answer is untyped, so the receiver must know which type to cast it to; the default gives
    // no object.
    virtual std::shared_ptr<void> ResolveEntity(const QString& publicId, const QString& systemId)
    {
        Q_UNUSED(publicId);
        Q_UNUSED(systemId);
        return {};
    }
    virtual void ExternalEntity(const QString& systemId) { Q_UNUSED(systemId); }
    virtual void ExternalEntityEnd(const QString& systemId) { Q_UNUSED(systemId); }
    virtual void DocTypeDecl(const QString& name, const QString& publicId, const QString& systemId)
    {
        Q_UNUSED(name);
        Q_UNUSED(publicId);
        Q_UNUSED(systemId);
    }
    virtual void AttributeHandler(const QString& nodeName, const QString& nodeValue, bool isSpecified)
    {
        Q_UNUSED(nodeName);
        Q_UNUSED(nodeValue);
        Q_UNUSED(isSpecified);
    }
    virtual void startElement(const QString& nodeName) { Q_UNUSED(nodeName); }
    virtual void endElement(const QString& nodeName) { Q_UNUSED(nodeName); }
    virtual void CharData(const QString& text, qint32 start, qint32 length)
    {
        Q_UNUSED(text);
        Q_UNUSED(start);
        Q_UNUSED(length);
    }
    virtual void IgnorableWhitespace(const QString& text, qint32 start, qint32 length)
    {
        Q_UNUSED(text);
        Q_UNUSED(start);
        Q_UNUSED(length);
    }
    virtual void ProcessingInstruction(const QString& target, const QString& data)
    {
        Q_UNUSED(target);
        Q_UNUSED(data);
    }
    virtual void Comment(const QString& text) { Q_UNUSED(text); }
    virtual void ParseError(const std::shared_ptr<ParseException>& e) { Q_UNUSED(e); }
    // The exception can be an empty pointer when none was stored, so an override must test it
    // before use.
    virtual void FatalError(const std::shared_ptr<ParseException>& e) { Q_UNUSED(e); }
    virtual void Warning(const std::shared_ptr<ParseException>& e) { Q_UNUSED(e); }
};

} // namespace qrx::prolog
