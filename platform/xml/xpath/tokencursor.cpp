/*
 * Moves an index over the token list and stays on the last token once there, so lookahead and
 * repeated reads stay in range.
 */
#include "platform/xml/xpath/tokencursor.h"

#include "platform/xml/xpath/error.h"

namespace qrx::xml::xpath {

TokenCursor::TokenCursor(const QString& src, const NamespaceMap& ns, std::vector<Token> tokens)
    : m_src(src)
    , m_ns(ns)
    , m_toks(std::move(tokens))
{ }

// Clamps to the last token; the list must not be empty, or size() - 1 would wrap.
const Token& TokenCursor::peek(int ahead) const
{
    return m_toks[std::min(m_i + size_t(ahead), m_toks.size() - 1)];
}

const Token& TokenCursor::next()
{
    const Token& t = m_toks[m_i];
    if (m_i + 1 < m_toks.size())
        ++m_i;
    return t;
}

bool TokenCursor::atName(const char* word) const
{
    const Token& t = peek();
    return t.type == Tok::Name && t.prefix.isEmpty() && t.local == QLatin1StringView(word);
}

void TokenCursor::fail(const QString& message, int pos) const
{
    throw XPathError(message, pos, m_src);
}

} // namespace qrx::xml::xpath
