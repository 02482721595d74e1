#pragma once

#include "browser/xhtml/XmlSerializerCompact.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace sertest {

using qrx::xml::DomDocument;
using qrx::xml::DomElement;
using qrx::xml::DomNode;

// The markup as a document, white space kept; a failed parse fails the test.
inline DomDocument Parse(const QString& xml)
{
    DomDocument doc = DomDocument::create();
    doc.setPreserveWhiteSpace(true);
    if (!doc.loadXML(xml))
        ADD_FAILURE() << "fixture does not parse: " << xml.toStdString();
    return doc;
}

// The serializer's string output for the node, options set by `setup`.
inline QString Write(const DomNode& node, const std::function<void(XmlSerializerCompact&)>& setup)
{
    XmlSerializerCompact s;
    s.SetNode(node);
    setup(s);
    EXPECT_TRUE(s.SerializeToString());
    return s.Result();
}

inline QString Folder()
{
    const QString f = qrx::test::TempRoot() + QStringLiteral("/serializer");
    QDir().mkpath(f);
    return f;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace sertest
