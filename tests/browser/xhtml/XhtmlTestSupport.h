#pragma once

#include "browser/xhtml/XhtmlTools.h"
#include "document/XmlTools.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace xhtml_test {

using namespace qrx::xml;

inline const QString kXhtmlDeclaration = QStringLiteral(" xmlns=\"http://www.w3.org/1999/xhtml\"");

// The markup of the node's children, without the XHTML namespace declaration
// the serializer puts on each element of that namespace: the tables then read
// as the HTML they stand for.
inline QString InnerXml(const DomNode& node)
{
    QString xml;
    for (DomNode c = node.firstChild(); c; c = c.nextSibling())
        xml += c.xml();
    return xml.replace(kXhtmlDeclaration, QString());
}

inline DomDocument Parse(XmlTools& tools, const QString& text)
{
    DomDocument dom = tools.CreateDomDocument(false, false, true);
    EXPECT_TRUE(dom.loadXML(text)) << dom.parseError().reason.toStdString() << "\n" << text.toStdString();
    return dom;
}

// A page body as the filter and the helpers see it: an XHTML document.
inline DomDocument ParseXhtmlBody(XmlTools& tools, const QString& body)
{
    return Parse(tools, QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>") + body
                            + QStringLiteral("</body></html>"));
}

} // namespace xhtml_test
