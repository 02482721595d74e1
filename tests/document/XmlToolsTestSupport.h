#pragma once

#include "document/XmlTools.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace xmltools_test {

using namespace qrx::xml;

// A document parsed from text, the way the toolkit makes its documents.
inline DomDocument Parse(XmlTools& tools, const QString& text, bool preserveWhiteSpace = false)
{
    DomDocument dom = tools.CreateDomDocument(false, false, preserveWhiteSpace);
    EXPECT_TRUE(dom.loadXML(text)) << dom.parseError().reason.toStdString();
    return dom;
}

inline std::string S(const QString& text)
{
    return text.toStdString();
}

// The first element the XPath finds from the context.
inline DomElement FindElement(const DomNode& context, const QString& xpath)
{
    const DomNode node = context.selectSingleNode(xpath);
    EXPECT_FALSE(node.isNull()) << S(xpath);
    return node.toElement();
}

} // namespace xmltools_test
