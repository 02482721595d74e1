#pragma once

#include <QString>

namespace qrx::xml {

inline const QString& xmlNamespaceUri()
{
    static const QString s = QStringLiteral("http://www.w3.org/XML/1998/namespace");
    return s;
}
inline const QString& xmlnsNamespaceUri()
{
    static const QString s = QStringLiteral("http://www.w3.org/2000/xmlns/");
    return s;
}

// An interned name: one instance per (qualified name, namespace URI) for the whole run,
// never freed, so nodes compare names by pointer.
struct QualifiedName
{
    QString qname;
    QString prefix;
    QString local;
    QString uri;
    bool xmlnsDecl = false; // in the xmlns namespace: a namespace declaration, asked per node by walks

    static const QualifiedName* intern(const QString& qname, const QString& uri);
};

// Character classes of XML 1.0 names as the editor has always used them: the coarse
// Letter/CombiningChar ranges and the exact Digit/Extender ranges of the first four
// editions, tested per UTF-16 unit (surrogates belong to no class).
namespace names {
bool isLetter(uint c);
bool isCombiningChar(uint c);
bool isDigit(uint c);
bool isExtender(uint c);
bool isNCNameFirstChar(uint c);
bool isNCNameChar(uint c);
bool isNameFirstChar(uint c);
bool isNameChar(uint c);
// XML 1.0 Char: TAB, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD and paired surrogates.
bool isXmlText(const QString& text);
bool isWhitespace(QChar c);
bool isWhitespaceOnly(const QString& text);

bool isName(const QString& text);
bool isNCName(const QString& text);
// An NCName, or NCName ":" NCName. hasPrefix reports whether a colon was reached.
bool parseQName(const QString& text, bool* hasPrefix = nullptr);
} // namespace names

} // namespace qrx::xml
