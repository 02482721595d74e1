// Documents the document-layer benchmarks load, so their figures describe
// the same kind of content.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

namespace qrx::bench {

// Mixed content: sections of items with attributes, text, CDATA, comments,
// processing instructions and namespaced children, four levels deep; about
// 5 KB per section. Indented, each section and item starts a line of its own, as files
// people open are written.
inline QString MixedDocument(int sections, bool indented = false)
{
    const QString sectionBreak = indented ? QStringLiteral("\n  ") : QString();
    const QString itemBreak = indented ? QStringLiteral("\n    ") : QString();
    QString s;
    s.reserve(sections * 5300);
    s += "<?xml version='1.0'?><root xmlns:p='urn:p'>";
    for (int i = 0; i < sections; ++i) {
        s += sectionBreak + QStringLiteral("<section n='%1'>").arg(i);
        for (int j = 0; j < 20; ++j) {
            s += itemBreak
                 + QStringLiteral("<item id='i%1_%2' p:kind='k%2'>text %2<![CDATA[cdata]]>more"
                                  "<!--note--><?pi data?><p:sub a='1'><leaf>x</leaf><leaf>y</leaf>"
                                  "</p:sub></item>")
                       .arg(i)
                       .arg(j);
        }
        s += sectionBreak + "</section>";
    }
    s += indented ? QStringLiteral("\n</root>\n") : QStringLiteral("</root>");
    return s;
}

// A script file as users write them: procedures of about ten lines with
// loops, string handling, regular expressions and comments.
inline QByteArray ScriptFile(int file, int lines)
{
    QString s;
    int n = 0;
    while (s.count(QLatin1Char('\n')) + 10 <= lines) {
        const QString id = QStringLiteral("%1_%2").arg(file).arg(n++);
        s += QStringLiteral("// Collects the texts of the items named %1.\n"
                            "function proc%1(doc, url) {\n"
                            "    var list = doc.selectNodes(\"//item[@id='%1']\"), out = [];\n"
                            "    for (var i = 0; i < list.length; ++i) {\n"
                            "        var t = list.item(i).text.replace(/\\s+/g, ' ');\n"
                            "        if (t.length > 10 && t.indexOf('x') < 0) out.push(t);\n"
                            "    }\n"
                            "    /* joined with commas */\n"
                            "    return out.join(', ') + (url ? ' ' + url : '');\n"
                            "}\n")
                 .arg(id);
    }
    while (s.count(QLatin1Char('\n')) < lines)
        s += QStringLiteral("var filler%1_%2 = %2;\n").arg(file).arg(n++);
    return s.toUtf8();
}

inline double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace qrx::bench
