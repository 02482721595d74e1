#pragma once

#include "prolog/InputSourceFile.h"
#include "prolog/LasNode.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace qrx::prolog::test {

// The tree as one line: an element with one text child is name=text, any other
// element name(children); line feeds and tabs are shown escaped.
inline QString Compact(const LasNodePtr& node)
{
    if (!node)
        return QStringLiteral("<null>");
    auto kids = node->ChildNodes();
    if (node->nodeType == 3) {
        QString v = node->NodeValue();
        v.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\t'), QLatin1String("\\t"));
        return v;
    }
    QString inner;
    if (kids) {
        for (const LasNodePtr& k : *kids) {
            if (!inner.isEmpty())
                inner += QLatin1Char(' ');
            inner += Compact(k);
        }
    }
    if (node->nodeType == 9 || node->nodeType == 11)
        return inner;
    if (kids && kids->size() == 1 && kids->first()->nodeType == 3)
        return node->NodeName() + QLatin1Char('=') + inner;
    return node->NodeName() + QLatin1Char('(') + inner + QLatin1Char(')');
}

// An input source over a text, as if read from a file.
inline std::shared_ptr<InputSourceFile> SourceOver(const QString& text)
{
    auto s = std::make_shared<InputSourceFile>();
    s->LetInputSourceString(text);
    return s;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace qrx::prolog::test
