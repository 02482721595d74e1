/*
 * Hands node creation requests on to the XmlTools object the factory was built with, passing
 * arguments and results through unchanged. It holds only a reference, so that object must outlive
 * the factory. The toolkit does the work, so its scratch document and last result are shared with
 * code that calls the toolkit directly.
 */
#include "document/XmlToolsLasFactory.h"

#include "document/XmlTools.h"

using namespace qrx::xml;

DomElement XmlToolsLasFactory::CreateElement(const QString& name, const QString& namespaceUri, bool inNamespace)
{
    return m_tools.CreateElement(name, namespaceUri, inNamespace);
}

bool XmlToolsLasFactory::SetAttribute(DomElement element, const QString& name, const QString& value)
{
    return m_tools.SetAttribute(element, name, value);
}

bool XmlToolsLasFactory::CreateTextNode(const QString& text, DomNode& node)
{
    return m_tools.CreateTextNode(text, node);
}

bool XmlToolsLasFactory::CreateCDataSection(const QString& text, DomNode& node)
{
    return m_tools.CreateCDataSection(text, node);
}

bool XmlToolsLasFactory::CreateEntityReference(const QString& name, DomNode& node)
{
    return m_tools.CreateEntityReference(name, node);
}

bool XmlToolsLasFactory::CreateProcessingInstruction(const QString& target, const QString& data, DomNode& node)
{
    return m_tools.CreateProcessingInstruction(target, data, node);
}

bool XmlToolsLasFactory::CreateComment(QString& text, DomNode& node, bool repair)
{
    // text goes through by reference: with repair set, the caller's string may come back changed.
    return m_tools.CreateComment(text, node, repair);
}

DomDocument XmlToolsLasFactory::CreateDomDocument(bool resolveExternals, bool validateOnParse, bool preserveWhiteSpace)
{
    return m_tools.CreateDomDocument(resolveExternals, validateOnParse, preserveWhiteSpace);
}

DomNode XmlToolsLasFactory::CreateDocumentFragment()
{
    return m_tools.CreateDocumentFragment();
}
